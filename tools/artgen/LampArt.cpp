// Lamp buttons and switches: smoked-glass caps that glow warm when lit, and the
// round EQ IN jewel in its brass bezel. The same painting makes the unlit caps of
// the background and the two frames of each lamp image.

#include "ArtCommon.h"

#include "ui/look/LampCaptions.h"

#include <iostream>

namespace artgen
{
namespace
{
void paintJewel (juce::Graphics& g, juce::Point<float> c, bool lit)
{
    // Brass bezel, lit from the upper right.
    const auto outer = 12.6f, inner = 9.4f;
    juce::ColourGradient brass (juce::Colour (0xFFE9CF94), c.x + outer * 0.7f, c.y - outer * 0.7f,
                                juce::Colour (0xFF4E3A1C), c.x - outer * 0.7f, c.y + outer * 0.7f, false);
    brass.addColour (0.45, ink::brass);
    g.setGradientFill (brass);
    g.fillEllipse (c.x - outer, c.y - outer, 2 * outer, 2 * outer);

    // a polished inner lip, lit the other way round
    juce::ColourGradient lip (juce::Colour (0xFF3E2E16), c.x + inner, c.y - inner,
                              juce::Colour (0xFFD8B878), c.x - inner, c.y + inner, false);
    g.setGradientFill (lip);
    g.fillEllipse (c.x - inner - 1.1f, c.y - inner - 1.1f, 2 * inner + 2.2f, 2 * inner + 2.2f);

    // The glass dome.
    if (lit)
    {
        juce::ColourGradient glow (juce::Colour (0xFFFFFBE6), c.x + 1.2f, c.y - 1.4f,
                                   juce::Colour (0xFFF08A2A), c.x + inner, c.y + inner * 0.4f, true);
        glow.addColour (0.35, juce::Colour (0xFFFFEA9A));
        glow.addColour (0.75, juce::Colour (0xFFFFB347));
        g.setGradientFill (glow);
    }
    else
    {
        juce::ColourGradient glass (juce::Colour (0xFF6A3A1E), c.x + 1.5f, c.y - 1.5f,
                                    juce::Colour (0xFF1E0F08), c.x + inner, c.y + inner * 0.4f, true);
        glass.addColour (0.5, juce::Colour (0xFF43220F));
        g.setGradientFill (glass);
    }

    g.fillEllipse (c.x - inner, c.y - inner, 2 * inner, 2 * inner);

    // facets of the jewel: a few faint radial strokes
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.16f : 0.07f));
    for (int i = 0; i < 8; ++i)
    {
        const auto a = juce::MathConstants<float>::twoPi * (float) i / 8.0f + 0.2f;
        g.drawLine (c.x + std::cos (a) * 3.0f, c.y + std::sin (a) * 3.0f, c.x + std::cos (a) * (inner - 0.8f),
                    c.y + std::sin (a) * (inner - 0.8f), 0.6f);
    }

    // specular highlight toward the light, and its faint counterpart
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.85f : 0.55f), c.x + 3.3f, c.y - 3.6f,
                                             juce::Colours::white.withAlpha (0.0f), c.x + 3.3f + 3.2f, c.y - 3.6f, true));
    g.fillEllipse (c.x + 0.2f, c.y - 6.6f, 6.2f, 5.2f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.22f : 0.1f));
    g.fillEllipse (c.x - 6.0f, c.y + 2.6f, 3.6f, 2.6f);
}

/** The type a caption is set in. */
struct CaptionType
{
    float size, tracking;
    bool reachesFloor; ///< false when the cap is too narrow for the size asked for
};

/** Caption letters are Barlow Condensed Bold with a little tracking. */
constexpr float captionTracking = 0.06f;

/** What a caption clears of the cap's glass on either side when its size is raised. */
constexpr float captionSideMargin = 1.5f;

/** The caption's size and tracking on a cap whose glass is `cap`: the art's own size,
    raised to `floor` (in units) where the caption still fits between the side margins,
    with tighter tracking first and a smaller size (never below the art's own) last. */
CaptionType captionType (const juce::String& caption, juce::Rectangle<float> cap, float size, float floor)
{
    if (floor <= size)
        return { size, captionTracking, true };

    const auto room = cap.getWidth() - 2.0f * captionSideMargin;

    // The ink's width, and the advance drawText lays the letters out in (it drops
    // letters that run more than a unit past the box).
    const auto fits = [&] (float s, float tracking)
    {
        const auto font = fonts().font (2, s, tracking);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, caption, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, false).getWidth() <= room && font.getStringWidthFloat (caption) <= cap.getWidth();
    };

    for (const auto tracking : { captionTracking, 0.03f, 0.0f })
        if (fits (floor, tracking))
            return { floor, tracking, true };

    // Too wide even untracked: the largest size that fits, in quarter units.
    for (auto s = floor - 0.25f; s > size; s -= 0.25f)
        if (fits (s, 0.0f))
            return { s, 0.0f, false };

    return { size, captionTracking, false };
}

void paintCap (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& caption, bool lit, float captionSize,
               float captionFloor)
{
    const auto cap = box.reduced (1.5f);
    const auto corner = 2.4f;

    if (lit)
    {
        juce::ColourGradient glow (juce::Colour (0xFFFFFCEB), cap.getCentreX() + cap.getWidth() * 0.08f, cap.getY() + cap.getHeight() * 0.42f,
                                   juce::Colour (0xFFF39A35), cap.getRight() + 1.0f, cap.getBottom() + 1.0f, true);
        glow.addColour (0.3, juce::Colour (0xFFFFF0B0));
        glow.addColour (0.7, juce::Colour (0xFFFFC35A));
        g.setGradientFill (glow);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF33403F), 0, cap.getY(),
                                                 juce::Colour (0xFF1B2423), 0, cap.getBottom(), false));
    }

    g.fillRoundedRectangle (cap, corner);

    // gloss: a soft reflection over the upper part of the glass
    {
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (cap, corner);
        g.reduceClipRegion (clip);

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.34f : 0.11f), 0, cap.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), 0, cap.getY() + cap.getHeight() * 0.5f, false));
        g.fillRect (cap.withHeight (cap.getHeight() * 0.5f));

        // edges: lit from the upper right
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.5f : 0.22f), cap.getRight(), cap.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), cap.getX() + cap.getWidth() * 0.4f, cap.getBottom(), false));
        g.drawRoundedRectangle (cap.reduced (0.5f), corner - 0.5f, 0.8f);

        g.setColour (lit ? juce::Colour (0x66B0601Au) : juce::Colour (0x66000000u));
        g.drawRoundedRectangle (cap.reduced (0.25f), corner - 0.25f, 0.5f);
    }

    if (caption.isNotEmpty())
    {
        const auto type = captionType (caption, cap, captionSize, captionFloor);
        g.setFont (fonts().font (2, type.size, type.tracking));
        g.setColour (lit ? ink::captionOn.withAlpha (0.92f) : ink::captionOff.withAlpha (0.86f));
        g.drawText (caption, cap.translated (0.0f, 0.3f), juce::Justification::centred, false);
    }
}

const juce::StringArray& lampParts()
{
    static const juce::StringArray names { "preamp0", "preamp1", "preamp2", "stereo0", "stereo1", "stereo2", "eqin",
                                           "autogain", "hpf0", "hpf1", "hpf2", "hpf3", "hpf4", "step", "range0",
                                           "range1", "lpf0", "lpf1", "lpf2", "lpf3", "lpf4", "delta" };
    return names;
}

float captionSizeOf (const juce::String& part)
{
    return partBox (part).getHeight() >= 22.0f ? 9.5f : 9.0f;
}

/** The lamp strip for 75 %: its frames cover the device pixels the part's box
    touches at 0.75 pixels per unit, so at 75 % they land on them one to one. */
juce::Image renderThreeQuarterStrip (const juce::String& part)
{
    const auto box = partBox (part);
    const auto pixels = (box * threeQuarterScale).getSmallestIntegerContainer();
    const int oversample = 4;
    juce::Image strip (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight() * 2, true);

    for (int frame = 0; frame < 2; ++frame)
    {
        juce::Image big (juce::Image::ARGB, pixels.getWidth() * oversample, pixels.getHeight() * oversample, true);
        {
            juce::Graphics g (big);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.addTransform (juce::AffineTransform::translation ((float) -pixels.getX() / threeQuarterScale,
                                                                (float) -pixels.getY() / threeQuarterScale)
                                .scaled (threeQuarterScale * (float) oversample));
            paintLamp (g, part, frame == 1, threeQuarterCaptionFloor);
        }

        juce::Graphics g (strip);
        g.drawImageAt (downsample (big, oversample), 0, frame * pixels.getHeight());
    }

    return strip;
}
} // namespace

void paintLamp (juce::Graphics& g, const juce::String& part, bool lit, float captionFloor)
{
    const auto box = partBox (part);

    if (part == "eqin")
        paintJewel (g, partCentre (part), lit);
    else
        paintCap (g, box, vindral::ui::lampCaption (part), lit, captionSizeOf (part), captionFloor);
}

void writeLamps (const juce::File& folder)
{
    for (const auto& part : lampParts())
    {
        const auto box = partBox (part);

        for (int scale = 1; scale <= 2; ++scale)
        {
            juce::Image strip (juce::Image::ARGB, juce::roundToInt (box.getWidth()) * scale,
                               juce::roundToInt (box.getHeight()) * scale * 2, true);

            for (int frame = 0; frame < 2; ++frame)
            {
                const auto image = renderVector (box.getWidth(), box.getHeight(), scale, 4, [&] (juce::Graphics& g)
                {
                    g.addTransform (juce::AffineTransform::translation (-box.getX(), -box.getY()));
                    paintLamp (g, part, frame == 1);
                });

                juce::Graphics g (strip);
                g.drawImageAt (image, 0, frame * image.getHeight());
            }

            writePng (strip, folder.getChildFile (part + (scale == 1 ? "_1x.png" : "_2x.png")));
        }

        // At 75 % the 1x frames' 9-unit captions would come out under 7 pixels high:
        // the frames for that size set them at the background's text floor for 75 %
        // where the cap is wide enough, else as large as the cap allows.
        if (const auto caption = vindral::ui::lampCaption (part); caption.isNotEmpty())
        {
            const auto type = captionType (caption, partBox (part).reduced (1.5f), captionSizeOf (part), threeQuarterCaptionFloor);

            if (! type.reachesFloor)
                std::cout << part << ": \"" << caption << "\" at 75 % is " << type.size << " units (tracking " << type.tracking
                          << "), the widest that fits its cap\n";
        }

        writePng (renderThreeQuarterStrip (part), folder.getChildFile (part + "_075x.png"));
    }
}
} // namespace artgen
