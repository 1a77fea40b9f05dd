// The vector logos, written as SVG with every letter as an outline.

#include "ArtCommon.h"

namespace artgen
{
namespace
{
juce::String hex (juce::uint32 argb)
{
    return "#" + juce::String::toHexString ((int) (argb & 0xFFFFFF)).paddedLeft ('0', 6).toUpperCase();
}

juce::String svgDocument (float width, float height, const juce::String& body)
{
    const auto w = juce::String (width, width == std::floor (width) ? 0 : 1);
    const auto h = juce::String (height, height == std::floor (height) ? 0 : 1);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h + "\" width=\"" + w + "\" height=\""
           + h + "\">\n" + body + "</svg>\n";
}

juce::String pathElement (const juce::Path& p, juce::uint32 argb)
{
    const auto rule = p.isUsingNonZeroWinding() ? juce::String() : juce::String (" fill-rule=\"evenodd\"");
    return "  <path fill=\"" + hex (argb) + "\"" + rule + " d=\"" + svgPathData (p) + "\"/>\n";
}

bool save (const juce::File& file, const juce::String& text)
{
    file.deleteFile();
    return file.appendText (text, false, false, "\n");
}

const juce::uint32 creamArgb = velk::theme::bone.getARGB(), darkArgb = velk::theme::pine.getARGB(),
                   brickArgb = velk::theme::brick.getARGB();

/** KALVEX in the letter colour and EQ in brick, filling 604.4 x 120. */
juce::String wordmark (juce::uint32 letters)
{
    const auto font = fonts().font (3, 100.0f, 0.015f);
    const auto gap = 14.0f;
    auto name = textPath (font, "KALVEX", 0.0f, 0.0f);
    auto eq = textPath (font, "EQ", 0.0f, 0.0f);
    const auto nameBounds = name.getBounds(), eqBounds = eq.getBounds();
    eq.applyTransform (juce::AffineTransform::translation (nameBounds.getRight() + gap - eqBounds.getX(), 0.0f));

    auto all = name;
    all.addPath (eq);
    const auto b = all.getBounds();
    const auto scale = juce::jmin (604.4f / b.getWidth(), 104.0f / b.getHeight());
    const auto t = juce::AffineTransform::translation (-b.getX(), -b.getY())
                       .scaled (scale)
                       .translated ((604.4f - b.getWidth() * scale) * 0.5f, (120.0f - b.getHeight() * scale) * 0.5f);
    name.applyTransform (t);
    eq.applyTransform (t);

    return svgDocument (604.4f, 120.0f, pathElement (name, letters) + pathElement (eq, brickArgb));
}

/** The badge in its colour, the mark in the other, a brick pilot dot. */
juce::String monogram (juce::uint32 badge, juce::uint32 markColour)
{
    juce::Path plate;
    plate.addRoundedRectangle (0.0f, 0.0f, 120.0f, 120.0f, 18.0f);

    auto mark = monogramMark();
    mark.applyTransform (juce::AffineTransform::scale (64.0f / 256.0f).translated (28.0f, 28.0f));

    juce::Path dot;
    dot.addRoundedRectangle (97.0f, 15.0f, 8.0f, 8.0f, 1.5f);

    return svgDocument (120.0f, 120.0f, pathElement (plate, badge) + pathElement (mark, markColour) + pathElement (dot, brickArgb));
}

/** The maker's horizontal logo, light on dark: emblem, VELK and DSP. */
juce::String makerHorizontal()
{
    auto emblem = makerEmblem();
    emblem.applyTransform (juce::AffineTransform::scale (64.0f).translated (8.0f, 18.0f));

    const auto bold = fonts().font (6, 62.0f, 0.1f), light = fonts().font (4, 62.0f, 0.16f);
    auto velk = textPath (bold, "VELK", 92.0f, 78.0f);
    auto dsp = textPath (light, "DSP", velk.getBounds().getRight() + 20.0f, 78.0f);
    const auto width = std::ceil (dsp.getBounds().getRight() + 8.0f);

    return svgDocument (width, 100.0f, pathElement (emblem, creamArgb) + pathElement (velk, creamArgb) + pathElement (dsp, creamArgb));
}
} // namespace

juce::Path makerEmblem()
{
    // a V cut from a rounded square: the maker's initial, as a notch in a plate
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 1.0f, 1.0f, 0.18f);
    juce::Path v;
    v.startNewSubPath (0.2f, 0.22f);
    v.lineTo (0.36f, 0.22f);
    v.lineTo (0.5f, 0.6f);
    v.lineTo (0.64f, 0.22f);
    v.lineTo (0.8f, 0.22f);
    v.lineTo (0.58f, 0.8f);
    v.lineTo (0.42f, 0.8f);
    v.closeSubPath();
    p.addPath (v);
    p.setUsingNonZeroWinding (false);
    return p;
}

juce::Path monogramMark()
{
    // a geometric K: the stem, the upper arm and the leg that springs from the arm,
    // all wound the same way so that their overlaps fill as one shape
    juce::Path p;
    const auto polygon = [&p] (std::initializer_list<juce::Point<float>> points)
    {
        auto it = points.begin();
        p.startNewSubPath (*it);

        while (++it != points.end())
            p.lineTo (*it);

        p.closeSubPath();
    };

    polygon ({ { 20, 0 }, { 84, 0 }, { 84, 256 }, { 20, 256 } });
    polygon ({ { 84, 110 }, { 182, 0 }, { 254, 0 }, { 84, 192 } });
    polygon ({ { 112, 150 }, { 158, 100 }, { 254, 256 }, { 176, 256 } });
    return p;
}

void writeLogos (const juce::File& folder)
{
    save (folder.getChildFile ("wordmark-cream.svg"), wordmark (creamArgb));
    save (folder.getChildFile ("wordmark-dark.svg"), wordmark (darkArgb));
    save (folder.getChildFile ("monogram-cream.svg"), monogram (darkArgb, creamArgb));
    save (folder.getChildFile ("monogram-dark.svg"), monogram (creamArgb, darkArgb));
    save (folder.getChildFile ("velk-horizontal-reversed.svg"), makerHorizontal());
}
} // namespace artgen
