// A composite of the written art, the way the panel paints it: background, knob
// shadows and frames at a few settings, some lamps lit. For looking at the art.

#include "ArtCommon.h"

namespace artgen
{
namespace
{
// A missing or undecodable file gives a null image of zero size, not an error.
juce::Image load (const juce::File& folder, const juce::String& name)
{
    return juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
}

juce::Image composite (const juce::File& folder, int scale)
{
    // Any scale other than 1 picks the 2x art.
    const auto suffix = juce::String (scale == 1 ? "_1x" : "_2x");
    // JPEG has no alpha channel, hence the conversion. The Graphics below draws straight into bg,
    // which is then the result.
    auto bg = load (folder, "bg" + suffix + ".jpg").convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (bg);
    // From here on all coordinates are 1x panel units: at scale 2, x = 100 lands on pixel 200.
    g.addTransform (juce::AffineTransform::scale ((float) scale));

    const auto frame = [&] (const juce::String& part, int k)
    {
        const auto img = load (folder, part + suffix + ".png");
        const auto frames = partFrames (part);
        // The frames of a part are stacked top to bottom in one strip, so frame k starts fh * k
        // pixels down.
        const auto fh = img.getHeight() / frames;
        const auto box = partBox (part);
        g.drawImage (img, box.getX(), box.getY(), box.getWidth(), box.getHeight(), 0, fh * k, img.getWidth(), fh);
    };

    const std::pair<const char*, float> knobs[] = { { "input", 0.5f }, { "band0", 0.75f }, { "band1", 0.5f }, { "band2", 0.3f },
                                                    { "band3", 0.5f }, { "band4", 0.9f }, { "band5", 0.0f }, { "band6", 1.0f },
                                                    { "output", 0.62f }, { "drive", 0.5f }, { "focus", 0.2f } };

    for (auto [part, value] : knobs)
    {
        // The shadow goes down before the knob, which must lie on top of it.
        const auto shadow = load (folder, juce::String (part) + "_shadow" + suffix + ".png");
        const auto sb = partShadowBox (part);
        g.drawImage (shadow, sb.getX(), sb.getY(), sb.getWidth(), sb.getHeight(), 0, 0, shadow.getWidth(), shadow.getHeight());
        // Maps 0..1 to frames 0 to 127: 0.75 gives 95.25 and so frame 95.
        frame (part, juce::roundToInt (value * 127.0f));
    }

    for (auto part : { "preamp1", "stereo0", "eqin", "hpf2", "range0", "lpf0", "autogain" })
        frame (part, 1);

    // a response curve, drawn the way the panel draws it over the screen
    const auto s = screen();
    juce::Path curve;
    for (int i = 0; i <= 240; ++i)
    {
        const auto t = (float) i / 240.0f;
        // Equal steps of t multiply the frequency by an equal ratio, so t = 0.5 is the geometric
        // mean of f0 and f1.
        const auto f = s.f0 * std::pow (s.f1 / s.f0, t);
        const auto bell = [f] (float centre, float gain, float width)
        {
            // Distance from the centre in octaves, divided by the width: one width away the gain
            // has fallen to about 37 %.
            const auto d = std::log2 (f / centre) / width;
            return gain * std::exp (-d * d);
        };
        const auto db = bell (50, 4.0f, 1.2f) + bell (320, -3.0f, 1.0f) + bell (5000, 2.5f, 1.3f) + bell (14000, 3.0f, 1.0f);
        // Screen y grows downwards, so a boost is subtracted from the middle line.
        const auto x = s.x0 + t * (s.x1 - s.x0), y = s.mid - db * s.dbPx / s.db;
        if (i == 0) curve.startNewSubPath (x, y); else curve.lineTo (x, y);
    }
    const juce::Colour amber (velk::theme::amber);
    g.saveState();
    g.reduceClipRegion (s.rect.reduced (1.0f).toNearestInt());
    // Wide faint strokes come first and the narrow opaque one last, which gives a glow around a
    // crisp line.
    for (auto [width, alpha] : { std::pair<float, float> { 10.0f, 0.05f }, { 6.0f, 0.1f }, { 3.5f, 0.2f }, { 2.0f, 1.0f } })
    {
        g.setColour (amber.withAlpha (alpha));
        g.strokePath (curve, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.restoreState();

    return bg;
}
} // namespace

void writePreview (const juce::File& folder, const juce::File& out)
{
    out.createDirectory();
    writePng (composite (folder, 1), out.getChildFile ("panel_1x.png"));
    writePng (composite (folder, 2), out.getChildFile ("panel_2x.png"));
}
} // namespace artgen
