// The vector stand-in for the front panel, drawn when the background art is missing:
// the plate with its titles, captions and knob scales, then every control from its
// parameter value. Positions come from the layout, as for the bitmap panel.

#include "KalvexPanel.h"

#include "Fonts.h"
#include "LampCaptions.h"
#include "PanelLayout.h"
#include "Theme.h"

#include <cmath>

namespace vindral::ui
{
namespace
{
namespace colours
{
const juce::Colour ink { velk::theme::pine };
const juce::Colour lampOn { velk::theme::lamplight };
const juce::Colour lampOff { velk::theme::graphite };
const juce::Colour darkKnob { velk::theme::ebony };
const juce::Colour lampRing { velk::theme::brass };
const juce::Colour captionOn { velk::theme::coal };
const juce::Colour captionOff { velk::theme::frost };
// Both groove colours are mostly transparent (alpha 0x22 = 34 and 0x18 = 24 out of 255), so the
// plate gradient shows through the two lines.
const juce::Colour grooveDark { 0x22000000u };
const juce::Colour grooveLight { 0x18FFFFFFu };
const juce::Colour knobShadow { 0x40000000u };
const juce::Colour lampOutline { 0x55000000u };
} // namespace colours

// The reference points into the tree that layout() returns, so that tree must outlive the use. A
// name with no entry gives JUCE's void var, which reads as 0 when cast to a number.
const juce::var& part (const juce::String& name)
{
    return layout()["parts"][juce::Identifier (name)];
}

/** The point at angle `degrees` (clockwise from straight up) and distance d from the centre. */
juce::Point<float> onDial (juce::Point<float> centre, float degrees, float d)
{
    // Screen y grows downwards, hence the minus before the cosine: with d = 10, 0 degrees lands 10
    // above the centre, 90 lands 10 to its right, and -135 lands about 7.07 left and 7.07 below.
    const auto t = juce::degreesToRadians (degrees);
    return { centre.x + d * std::sin (t), centre.y - d * std::cos (t) };
}

// A toggle is lit from 0.5 upwards. Other lamps compare their own index with the parameter's
// value, so lamps that share a parameter but differ in index are never lit together.
bool isLit (const KalvexPanel::Control& control)
{
    auto& parameter = control.getParameter();
    const auto value = parameter.getValue();

    if (control.getKind() == KalvexPanel::Control::toggle)
        return value >= 0.5f;

    // The normalised value is clamped before conversion, then snapped to a legal step and rounded.
    // On a linear 0 to 3 range with step 1, 0.34 becomes 1.02, snaps to 1 and lights the lamp with
    // index 1.
    const auto& range = parameter.getNormalisableRange();
    return juce::roundToInt (range.snapToLegalValue (parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value))))
           == control.getLampIndex();
}
} // namespace

// Paints what doesn't depend on parameter values. It fills the whole component, so it has to run
// before paintFallbackControls or it would cover the controls.
void KalvexPanel::paintFallbackPanel (juce::Graphics& g)
{
    // The gradient runs diagonally between fixed points, (0, 0) and (1000, 500), and the groove
    // below is 1000 wide too, so this drawing is laid out for that size and does not scale itself.
    g.setGradientFill (juce::ColourGradient (velk::theme::sage.brighter (0.08f), 0.0f, 0.0f,
                                             velk::theme::sage.darker (0.12f), 1000.0f, 500.0f, false));
    g.fillRect (getLocalBounds());

    // Rounding puts the two one-pixel lines on whole pixels, which keeps them sharp. The light
    // line sits directly under the dark one, so the pair reads as a cut in the plate.
    const auto door = juce::roundToInt (layoutBox (layout()["door"]).getBottom());
    g.setColour (colours::grooveDark);
    g.fillRect (0, door + 4, 1000, 1);
    g.setColour (colours::grooveLight);
    g.fillRect (0, door + 5, 1000, 1);

    const auto text = [&g] (const juce::String& s, juce::Colour colour, const juce::Font& font,
                            juce::Rectangle<float> area, juce::Justification justification)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (s, area, justification, true);
    };

    const auto title = velk::fonts::font (2, 24.0f, 0.04f);
    text ("KALVEX", colours::ink, title, { 104, 20, 80, 30 }, juce::Justification::centredLeft);
    text ("EQ", velk::theme::brick, title, { 183, 20, 40, 30 }, juce::Justification::centredLeft);
    // The cast picks the withAlpha overload that takes 0 to 255, so 204 means 80 % opacity; the
    // float overload expects 0 to 1.
    text ("SEVEN BAND PASSIVE EQUALIZER", colours::ink.withAlpha ((juce::uint8) 204), velk::fonts::font (1, 7.0f, 0.2f),
          { 104, 50, 200, 10 }, juce::Justification::centredLeft);
    text ("VELK DSP", colours::ink, velk::fonts::font (2, 13.0f, 0.12f), { 800, 24, 110, 20 },
          juce::Justification::centredRight);

    // Each caption is paired with the layout part it stands beside, so moving that part in the
    // layout moves the caption with it.
    const std::pair<const char*, const char*> captions[] {
        { "PREAMP", "preamp0" }, { "CHANNEL", "stereo0" }, { "EQ IN", "eqin" }, { "AUTO GAIN", "autogain" },
        { "HPF", "hpf0" }, { "STEP", "step" }, { "RANGE", "range0" }, { "LPF", "lpf0" }, { "DELTA", "delta" },
    };

    for (const auto& [caption, partName] : captions)
    {
        // The caption box starts 76 left of the part and is 70 wide, which leaves a gap of 6: for
        // a part at x = 200 the text ends at 194.
        const auto box = layoutBox (part (partName)["box"]);
        text (caption, colours::ink, velk::fonts::font (2, 8.5f, 0.12f),
              { box.getX() - 76.0f, box.getY(), 70.0f, box.getHeight() }, juce::Justification::centredRight);
    }

    const std::tuple<const char*, const char*, float> dials[] {
        { "input", "INPUT", 10.0f }, { "output", "OUTPUT", 10.0f }, { "drive", "DRIVE", 10.0f }, { "focus", "FOCUS", 10.0f },
        { "band0", "50", 11.0f }, { "band1", "130", 11.0f }, { "band2", "320", 11.0f }, { "band3", "800", 11.0f },
        { "band4", "2K", 11.0f }, { "band5", "5K", 11.0f }, { "band6", "12.5K", 11.0f },
    };

    for (const auto& [partName, name, size] : dials)
    {
        const auto centre = layoutPoint (part (partName)["centre"]);
        const auto r = (float) part (partName)["radius"];

        g.setColour (colours::ink.withAlpha ((juce::uint8) 217));

        // Seventeen ticks span 270 degrees in steps of 16.875. Every fourth is 6 long instead of
        // 3, at -135, -67.5, 0, 67.5 and 135. The pointer in paintFallbackControls uses the same
        // sweep, so change both together.
        for (int i = 0; i <= 16; ++i)
        {
            const auto angle = -135.0f + 270.0f * (float) i / 16.0f;
            const auto outer = r + (i % 4 == 0 ? 11.0f : 8.0f);
            g.drawLine ({ onDial (centre, angle, r + 5.0f), onDial (centre, angle, outer) }, 1.0f);
        }

        // The label starts 18 below the knob's rim, clear of the long ticks, which reach 11 beyond
        // it.
        text (name, colours::ink, velk::fonts::font (2, size, 0.12f),
              { centre.x - 40.0f, centre.y + r + 18.0f, 80.0f, 16.0f }, juce::Justification::centred);
    }
}

void KalvexPanel::paintFallbackControls (juce::Graphics& g)
{
    for (const auto& control : controls)
    {
        const auto& name = control->getPartName();

        // Knobs are described in the layout by a centre and a radius, the other controls by a box,
        // so this branch must finish with its own continue.
        if (control->getKind() == Control::knob)
        {
            const auto centre = layoutPoint (part (name)["centre"]);
            const auto r = (float) part (name)["radius"];
            const auto light = name == "input" || name == "output";
            const auto body = light ? velk::theme::bone : colours::darkKnob;
            const auto v = control->getParameter().getValue();

            // The shadow goes down first, shifted 2 right and 3 down; the body then covers all but
            // a sliver at the lower right.
            g.setColour (colours::knobShadow);
            g.fillEllipse (centre.x - r + 2.0f, centre.y - r + 3.0f, 2.0f * r, 2.0f * r);

            g.setGradientFill (juce::ColourGradient (body.brighter (0.25f), centre.x - r, centre.y - r,
                                                     body.darker (0.3f), centre.x + r, centre.y + r, false));
            g.fillEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);

            // Maps 0 to -135 degrees, 0.5 to straight up and 1 to 135. A value of 0.25 gives
            // -67.5, exactly on a long tick.
            const auto angle = 270.0f * v - 135.0f;
            g.setColour (light ? colours::ink : velk::theme::bone);
            g.drawLine ({ onDial (centre, angle, 0.2f * r), onDial (centre, angle, 0.92f * r) }, 2.2f);
            continue;
        }

        const auto box = layoutBox (part (name)["box"]);
        const auto inner = box.reduced (1.0f);
        const auto on = isLit (*control);
        // dimLevel 1 shows the full lit colour and 0 the unlit one. Only the fill fades: the
        // caption below still takes its colour from the on state.
        const auto fill = on ? colours::lampOn.interpolatedWith (colours::lampOff, 1.0f - dimLevel) : colours::lampOff;

        if (name == "eqin")
        {
            // The lamp, 18 across, is painted over a disc 22 across, leaving a ring 2 wide. Both
            // sizes are fixed; the box only supplies the centre.
            const auto c = inner.getCentre();
            g.setColour (colours::lampRing);
            g.fillEllipse (c.x - 11.0f, c.y - 11.0f, 22.0f, 22.0f);
            g.setColour (fill);
            g.fillEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f);
            continue;
        }

        g.setColour (fill);
        g.fillRect (inner);
        g.setColour (colours::lampOutline);
        g.drawRect (inner, 1.0f);

        if (const auto caption = lampCaption (name); caption.isNotEmpty())
        {
            g.setColour (on ? colours::captionOn : colours::captionOff);
            g.setFont (velk::fonts::font (2, 8.0f, 0.06f));
            g.drawText (caption, inner, juce::Justification::centred, true);
        }
    }
}
} // namespace vindral::ui
