// The response curve on the lower plate's screen: the edited band set as a glowing
// amber line, the other set faintly in the L/R and M/S modes. The values come from
// the processor's own message-thread response designs; nothing is kept between paints.

#include "KalvexPanel.h"

#include "Fonts.h"
#include "PanelLayout.h"
#include "Theme.h"

#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"

#include <cmath>

namespace vindral::ui
{
namespace
{
// Ties the plot's two scales to the screen: x0 and x1 are the horizontal positions of the
// frequencies f0 and f1, mid is the height of 0 dB, and a change of db decibels moves a point by
// dbPx. rect is the visible screen area, which the plot limits need not match.
struct ScreenGeometry
{
    juce::Rectangle<float> rect;
    double x0, x1, f0, f1, db, dbPx, mid;
};

// Read from the layout again on each call, so the grid, the curve and the clip all follow one
// source. Both f values must be positive and different, as they go into logarithms and a division.
ScreenGeometry screenGeometry()
{
    const auto& screen = layout()["screen"];
    return { layoutBox (screen["rect"]),
             (double) screen["plot"][0], (double) screen["plot"][1],
             (double) screen["f"][0], (double) screen["f"][1],
             (double) screen["db"], (double) screen["dbPx"], (double) screen["mid"] };
}

// 241 points make 240 equal steps, with a point on each end of the plot.
constexpr int curvePoints = 241;

const juce::Colour gridColour { velk::theme::celadon.withAlpha ((juce::uint8) 0x33) };
const juce::Colour labelColour { velk::theme::pine.withAlpha ((juce::uint8) 0xB2) };
const juce::Colour titleColour { velk::theme::celadon.withAlpha ((juce::uint8) 0x99) };

// The clamp keeps products of stroke alpha and brightness inside the 0 to 1 range that withAlpha
// expects.
juce::Colour amberAt (float alpha)
{
    return velk::theme::amber.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

// Paints what does not depend on the response: frame, grid, scales and title. toX is the panel's
// own frequency mapping, so the grid lines stand where the curve has the same frequencies.
void paintScreenFace (juce::Graphics& g, const ScreenGeometry& s, const std::function<float (double)>& toX)
{
    const auto& r = s.rect;

    g.setColour (velk::theme::onyx);
    g.fillRoundedRectangle (r.getX() - 6.0f, r.getY() - 6.0f, juce::jmax (r.getWidth() + 12.0f, 0.0f),
                            juce::jmax (r.getHeight() + 12.0f, 0.0f), 4.0f);
    g.setColour (velk::theme::basalt);
    g.fillRect (r);

    g.setFont (velk::fonts::font (1, 8.0f, 0.06f));

    for (const auto hz : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
    {
        const auto x = toX ((double) hz);

        if (r.getHeight() - 12.0f > 0.0f)
        {
            g.setColour (gridColour);
            // The line is rounded to a whole coordinate so that it does not smear over two columns
            // at scale 1; its label stays centred on the exact x.
            g.fillRect ((float) juce::roundToInt (x), r.getY() + 6.0f, 1.0f, r.getHeight() - 12.0f);
        }

        g.setColour (labelColour);
        // From 1000 Hz up the label is shortened: 500 stays "500", 2000 becomes "2k".
        g.drawText (hz >= 1000 ? juce::String (hz / 1000) + "k" : juce::String (hz),
                    juce::Rectangle<float> (x - 16.0f, r.getBottom() + 7.0f, 32.0f, 10.0f),
                    juce::Justification::centred, true);
    }

    for (const auto level : { -8, -4, 0, 4, 8 })
    {
        // Same formula as levelToY, without its limits. If db were 12 and dbPx 60, +4 dB would lie
        // 20 above mid.
        const auto y = (float) (s.mid - s.dbPx * level / s.db);

        if (r.getWidth() - 12.0f > 0.0f)
        {
            g.setColour (level == 0 ? gridColour.withAlpha ((juce::uint8) 92) : gridColour);
            g.fillRect (r.getX() + 6.0f, (float) juce::roundToInt (y), r.getWidth() - 12.0f, 1.0f);
        }

        g.setColour (labelColour);
        g.drawText (level > 0 ? "+" + juce::String (level) : juce::String (level),
                    juce::Rectangle<float> (r.getX() - 28.0f, y - 5.0f, 20.0f, 10.0f),
                    juce::Justification::centredRight, true);
    }

    g.setColour (titleColour);
    g.drawText ("CURVE", juce::Rectangle<float> (r.getX() + 12.0f, r.getY() + 8.0f, 60.0f, 10.0f),
                juce::Justification::topLeft, true);
}
} // namespace

// Logarithmic axis: equal frequency ratios take equal widths. f0 lands on x0, f1 on x1 and their
// geometric mean halfway between. Nothing is clamped, and hz must be above zero.
float KalvexPanel::frequencyToX (double hz) const
{
    const auto s = screenGeometry();
    return (float) (s.x0 + std::log (hz / s.f0) / std::log (s.f1 / s.f0) * (s.x1 - s.x0));
}

float KalvexPanel::curveY (double hz, int bandSet)
{
    return levelToY ((double) processor.getMagnitudeDb (bandSet, hz));
}

// Turns decibels into a height, kept 2 inside the screen's top and bottom so that a level beyond
// the scale runs along the edge instead of leaving the screen.
float KalvexPanel::levelToY (double decibels) const
{
    const auto s = screenGeometry();
    const auto top = s.rect.getY() + 2.0f;
    const auto bottom = s.rect.getBottom() - 2.0f;

    // A broken response must never reach the path: JUCE paths with NaN or infinite
    // points corrupt the whole drawing. +inf sits at the top, anything else at the bottom.
    if (! std::isfinite (decibels))
        return decibels > 0.0 ? top : bottom;

    // y grows downwards, so a boost is subtracted from mid.
    const auto y = (float) (s.mid - decibels * s.dbPx / s.db);

    if (y < top)
        return top;

    return juce::jmin (y, bottom);
}

// Walks the plot from left to right in equal steps of x. The frequency f0 * (f1 / f0)^t is the
// inverse of frequencyToX, so each value is drawn at its own frequency: for 20 Hz to 20 kHz, t =
// 0.5 asks for about 632 Hz.
juce::Path KalvexPanel::buildCurvePath (int bandSet)
{
    const auto s = screenGeometry();
    juce::Path path;

    for (int i = 0; i < curvePoints; ++i)
    {
        const auto t = (double) i / (double) (curvePoints - 1);
        const auto x = (float) (s.x0 + t * (s.x1 - s.x0));
        const auto y = curveY (s.f0 * std::pow (s.f1 / s.f0, t), bandSet);

        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    return path;
}

void KalvexPanel::paintCurveScreen (juce::Graphics& g, bool backgroundPresent)
{
    const auto s = screenGeometry();
    const auto stereo = channelMode();

    if (! backgroundPresent)
        paintScreenFace (g, s, [this] (double hz) { return frequencyToX (hz); });

    // Keeps the wide glow strokes from spilling over the frame; the caller's clip comes back when
    // this goes out of scope.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::roundToInt (s.rect.getX() + 1.0f), juce::roundToInt (s.rect.getY() + 1.0f),
                        juce::roundToInt (juce::jmax (s.rect.getWidth() - 2.0f, 0.0f)),
                        juce::roundToInt (juce::jmax (s.rect.getHeight() - 2.0f, 0.0f)));

    // Even at dimLevel 0 the curve keeps a quarter of its brightness; 0.5 gives 0.625 and 1 gives
    // full.
    const auto brightness = juce::jlimit (0.0f, 1.0f, dimLevel * 0.75f + 0.25f);

    // The set not being edited goes first, so the edited curve and its glow lie on top where they
    // cross.
    if (stereo != 0)
    {
        g.setColour (amberAt (0.3f * brightness));
        g.strokePath (buildCurvePath (editingSecondSet ? 0 : 1),
                      juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // With channel mode 0 set 0 is drawn even if editingSecondSet is still true.
    const auto edited = buildCurvePath (stereo != 0 && editingSecondSet ? 1 : 0);
    // Width and alpha, widest and faintest first. The layers add up towards the centre: at full
    // brightness 0.05, then about 0.15, then about 0.32, and last the opaque 2 wide core.
    const std::pair<float, float> strokes[] { { 10.0f, 0.05f }, { 6.0f, 0.1f }, { 3.5f, 0.2f }, { 2.0f, 1.0f } };

    for (const auto& [width, alpha] : strokes)
    {
        g.setColour (amberAt (alpha * brightness));
        g.strokePath (edited, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (stereo != 0)
    {
        const auto caption = stereo == 2 ? (editingSecondSet ? "SIDE" : "MID") : (editingSecondSet ? "RIGHT" : "LEFT");
        g.setColour (amberAt (0.8f * brightness));
        g.setFont (velk::fonts::font (1, 8.0f, 0.06f));
        g.drawText (caption, juce::Rectangle<float> (s.rect.getRight() - 72.0f, s.rect.getY() + 8.0f, 60.0f, 10.0f),
                    juce::Justification::topRight, true);
    }
}
} // namespace vindral::ui
