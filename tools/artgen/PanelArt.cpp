// The background: the printed front panel under the knobs and lamps.
//
// A rack unit: dark anodised ears with handles, the enamelled upper "door" plate
// with the wordmark, the lamp trays and the knob scales, and the lower plate with
// the framed, gridded and labelled curve screen between DRIVE and FOCUS.

#include "ArtCommon.h"

#include "ui/look/Theme.h"

#include <cmath>

namespace artgen
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Both plates span x 44 to 956, leaving an ear 44 units wide at each side of the 1000-unit panel.
// The door ends at y 245 and the lower plate starts at 252. addGrain and the drawRackEar calls
// repeat the 44 and 956 as literals, so a change here has to be made there as well.
const juce::Rectangle<float> doorPlate { 44.0f, 5.0f, 912.0f, 240.0f };
const juce::Rectangle<float> lowerPlate { 44.0f, 252.0f, 912.0f, 243.0f };

const juce::Colour inkColour = ink::text;

/** The smallest size, in panel units, printed text gets in the background being drawn.
    0 for the 1x and 2x art; the art for 75 % raises small text so that it comes out
    as many pixels high as the smallest text of the 1x art. */
float textFloor = 0.0f;

/** A printed text's size in the background being drawn. */
float printedSize (float size)
{
    // With the floor at 12, a 9.5-unit caption prints at 12 and a 31-unit one stays at 31. A floor
    // of 0 changes nothing.
    return juce::jmax (size, textFloor);
}

// Raises the size itself, so callers pass the nominal one. A caller that measures a string to
// place something beside it must build its font with printedSize, or the measured width will not
// match what is printed here. The area does not grow with the text.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, juce::Justification j,
           int face, float size, float tracking, juce::Colour colour)
{
    g.setFont (fonts().font (face, printedSize (size), tracking));
    g.setColour (colour);
    g.drawText (s, area, j, false);
}

/** A soft shadow of a rounded rectangle, offset toward the lower left. */
void softShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, float spread, float alpha, juce::Point<float> offset)
{
    const int steps = 10;

    // Ten translucent layers are stacked from the widest inward, so darkness builds up toward the
    // rectangle. The outermost has t = 1 and therefore zero alpha, which lets the shadow fade out
    // without a visible rim; the innermost, t = 0.1, adds 0.81 * 0.35, about 0.28 of the given
    // alpha.
    for (int i = steps; i >= 1; --i)
    {
        const auto t = (float) i / (float) steps;
        g.setColour (juce::Colours::black.withAlpha (alpha * (1.0f - t) * (1.0f - t) * 0.35f));
        g.fillRoundedRectangle (r.translated (offset.x, offset.y).expanded (spread * t), corner + spread * t);
    }
}

// The light comes from the upper right, as on the rest of the panel: the head's gradient runs from
// bright there to dark at the lower left. slotAngle is in radians, and callers derive it from the
// position so that neighbouring screws do not look stamped.
void drawScrew (juce::Graphics& g, juce::Point<float> c, float radius, float slotAngle)
{
    // countersink shadow and the head
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (c.x - radius - 0.6f, c.y - radius - 0.2f, 2 * radius + 1.2f, 2 * radius + 1.2f);

    juce::ColourGradient head (juce::Colour (0xFFF1F3F4), c.x + radius * 0.6f, c.y - radius * 0.7f,
                               juce::Colour (0xFF5D6467), c.x - radius * 0.7f, c.y + radius * 0.8f, false);
    head.addColour (0.5, juce::Colour (0xFFA9AFB3));
    g.setGradientFill (head);
    g.fillEllipse (c.x - radius, c.y - radius, 2 * radius, 2 * radius);

    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawEllipse (c.x - radius + 0.4f, c.y - radius + 0.4f, 2 * radius - 0.8f, 2 * radius - 0.8f, 0.35f);

    // a cross slot, shaded on the side away from the light
    for (int k = 0; k < 2; ++k)
    {
        // The second stroke is turned by a quarter circle to complete the cross. Each arm reaches
        // 0.72 of the radius, so the slot stays inside the head.
        const auto a = slotAngle + (float) k * pi * 0.5f;
        const auto dx = std::cos (a) * radius * 0.72f, dy = std::sin (a) * radius * 0.72f;
        g.setColour (juce::Colour (0xFF2A2E30));
        g.drawLine (c.x - dx, c.y - dy, c.x + dx, c.y + dy, radius * 0.34f);
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.drawLine (c.x - dx - 0.3f, c.y - dy + 0.35f, c.x + dx - 0.3f, c.y + dy + 0.35f, 0.3f);
    }
}

// Everything is placed from the ear's centre line, so one routine serves both sides: the left ear,
// 0 to 44, has its centre at 22 and its bar from 17 to 27.
void drawRackEar (juce::Graphics& g, float x0, float x1)
{
    const auto w = x1 - x0;
    const auto cx = x0 + w * 0.5f;

    // the handle: two mounting blocks and a polished bar
    const juce::Rectangle<float> bar (cx - 5.0f, 70.0f, 10.0f, 360.0f);
    const juce::Rectangle<float> topBlock (cx - 9.0f, 58.0f, 18.0f, 26.0f), bottomBlock (cx - 9.0f, 416.0f, 18.0f, 26.0f);

    // All three shadows go down before any metal, otherwise a block's shadow would darken the bar
    // it holds.
    softShadow (g, bar, 5.0f, 6.0f, 0.9f, { -3.0f, 4.0f });
    softShadow (g, topBlock, 4.0f, 5.0f, 0.9f, { -2.5f, 3.0f });
    softShadow (g, bottomBlock, 4.0f, 5.0f, 0.9f, { -2.5f, 3.0f });

    const auto polished = [] (juce::Rectangle<float> r)
    {
        // The stops run across the width with the brightest at 74 %, which makes a flat rectangle
        // read as a round bar lit from the right.
        juce::ColourGradient cg (juce::Colour (0xFF3B4043), r.getX(), 0, juce::Colour (0xFF6D7478), r.getRight(), 0, false);
        cg.addColour (0.18, juce::Colour (0xFF575E62));
        cg.addColour (0.62, juce::Colour (0xFFD9DEE1));
        cg.addColour (0.74, juce::Colour (0xFFF7F9FA));
        cg.addColour (0.88, juce::Colour (0xFF9AA1A5));
        return cg;
    };

    g.setGradientFill (polished (bar));
    g.fillRoundedRectangle (bar, 5.0f);

    // Drawn after the bar to cover its ends: the bar runs from y 70 to 430 and the blocks reach in
    // to 84 and 416, an overlap of 14 units at each end.
    for (auto block : { topBlock, bottomBlock })
    {
        juce::ColourGradient cg (juce::Colour (0xFF8E969A), block.getRight(), block.getY(),
                                 juce::Colour (0xFF3A4043), block.getX(), block.getBottom(), false);
        g.setGradientFill (cg);
        g.fillRoundedRectangle (block, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawRoundedRectangle (block.reduced (0.5f), 3.5f, 0.5f);
        drawScrew (g, block.getCentre(), 3.2f, 0.4f + block.getY() * 0.01f);
    }

    // rack mounting slots
    for (auto y : { 22.0f, 478.0f })
    {
        const juce::Rectangle<float> slot (cx - 8.0f, y - 5.0f, 16.0f, 10.0f);
        g.setColour (juce::Colour (0xFF0C0F0F));
        g.fillRoundedRectangle (slot, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawRoundedRectangle (slot.translated (-0.4f, 0.5f), 5.0f, 0.5f);
        drawScrew (g, { cx + 1.5f, y }, 4.0f, 0.9f + y * 0.003f);
    }
}

void drawPlate (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
{
    // The shadow has to precede the face, which then hides all of it but the part that spills out
    // at the lower left.
    softShadow (g, r, 3.0f, 7.0f, 1.0f, { -3.0f, 4.0f });

    g.setGradientFill (juce::ColourGradient (top, 0, r.getY(), bottom, 0, r.getBottom(), false));
    g.fillRoundedRectangle (r, 3.0f);

    // bevelled edges: the top and right catch the light, the left and bottom fall away
    const auto edge = 1.6f;
    g.setColour (juce::Colours::white.withAlpha (0.42f));
    g.fillRect (r.getX() + 2.0f, r.getY(), r.getWidth() - 4.0f, edge * 0.6f);
    g.fillRect (r.getRight() - edge * 0.6f, r.getY() + 2.0f, edge * 0.6f, r.getHeight() - 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillRect (r.getX() + 2.0f, r.getY() + edge * 0.6f, r.getWidth() - 4.0f, edge * 0.6f);
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRect (r.getX(), r.getY() + 2.0f, edge * 0.7f, r.getHeight() - 4.0f);
    g.fillRect (r.getX() + 2.0f, r.getBottom() - edge * 0.8f, r.getWidth() - 4.0f, edge * 0.8f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The half-unit outline is centred a quarter unit outside the plate, so it runs along the edge
    // without covering the bevel.
    g.drawRoundedRectangle (r.reduced (-0.25f), 3.2f, 0.5f);
}

/** Grain of the paint and of the anodised ears, on what is drawn so far. */
void addGrain (juce::Image& image, float pixelsPerUnit)
{
    // The pixels are changed in place, so this must run after the base coat and before anything
    // that should stay free of grain.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Back to panel units, so the ear limits and the smooth noise keep their place and
            // size at every scale. With 2 pixels per unit, pixel 88 lies at unit 44, the first
            // column of the plates. hashNoise takes raw pixels instead and varies from pixel to
            // pixel.
            const auto ux = (float) x / pixelsPerUnit, uy = (float) y / pixelsPerUnit;
            const bool onEar = ux < 44.0f || ux > 956.0f;
            float n;

            if (onEar) // brushed vertically
                n = 0.035f * smoothNoise (ux * 6.0f, uy * 0.15f, 1.0f, 3) + 0.012f * hashNoise (x, y, 4);
            else // fine powder-coat grain with a faint mottle
                n = 0.010f * hashNoise (x, y, 1) + 0.006f * smoothNoise (ux, uy, 9.0f, 2);

            // The cast needs an ARGB image, which renderBackground creates. Its channels are
            // premultiplied by alpha; the base coat is opaque, so scaling them directly gives the
            // right colour.
            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            const auto f = 1.0f + n;
            // One factor for all three channels changes brightness and keeps the hue. The limit
            // matters for bright pixels, where a product above 255 would wrap round to dark in the
            // 8-bit cast.
            p->setARGB (p->getAlpha(), (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (p->getRed() * f)),
                        (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (p->getGreen() * f)),
                        (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (p->getBlue() * f)));
        }
    }
}

//==============================================================================
void drawTray (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    // a recess in the plate: dark floor, the lower-left wall catches the light
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    // Only a sliver of this light copy survives the dark floor drawn over it, along the left and
    // bottom edges.
    g.fillRoundedRectangle (r.translated (-0.6f, 0.7f), corner);
    g.setColour (juce::Colour (0xFF0F1514));
    g.fillRoundedRectangle (r, corner);

    // The clip keeps the inner stroke off the plate around the tray and is lifted again when this
    // object goes out of scope.
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (r, corner);
    g.reduceClipRegion (clip);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (r.translated (0.8f, -0.8f).expanded (0.6f), corner, 1.6f);
}

void drawLampGroup (juce::Graphics& g, const juce::StringArray& parts)
{
    // The tray grows to the union of the parts' boxes, so it follows the layout without sizes of
    // its own. An empty rectangle marks that no part has been added yet.
    juce::Rectangle<float> area;

    for (const auto& p : parts)
        area = area.isEmpty() ? partBox (p) : area.getUnion (partBox (p));

    // The tray's floor is opaque, so it has to be painted before the caps.
    drawTray (g, area.reduced (0.3f), 3.2f);

    // the unlit caps, their captions raised with the rest of the print
    for (const auto& p : parts)
        paintLamp (g, p, false, textFloor);
}

void drawEqInBezel (juce::Graphics& g)
{
    const auto c = partCentre ("eqin");
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    // Radius 14.2, centred one unit below the lamp, so the shadow shows most underneath. The light
    // rim has radius 13.6 and sits almost concentric.
    g.fillEllipse (c.x - 14.2f, c.y - 13.2f, 28.4f, 28.4f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawEllipse (c.x - 13.6f, c.y - 13.4f, 27.2f, 27.2f, 0.6f);
    paintLamp (g, "eqin", false);
}

/** Ticks, numbers and the name of a knob's scale. */
void drawScale (juce::Graphics& g, const juce::String& part, const juce::StringArray& numbers,
                const juce::String& name, float nameSize, bool markCentre)
{
    const auto c = partCentre (part);
    const auto r = partRadius (part);

    // Seventeen ticks cover 270 degrees in steps of 16.875. Every fourth is major: -135, -67.5, 0,
    // 67.5 and 135 degrees, one for each of the five numbers.
    for (int i = 0; i <= 16; ++i)
    {
        const auto a = juce::degreesToRadians (-135.0f + 270.0f * (float) i / 16.0f);
        const bool major = i % 4 == 0;
        const auto inner = r + 5.0f, outer = r + (major ? 11.0f : 8.0f);
        // Sine for x and negated cosine for y put angle 0 at the top and count clockwise: tick 0
        // ends up at the lower left, tick 16 at the lower right.
        const auto sx = std::sin (a), sy = -std::cos (a);
        // Tick 8 is the top of the arc. It is picked out only on scales with a neutral middle;
        // FOCUS runs from 0 to 100 and passes false.
        const bool centreMark = markCentre && i == 8;
        g.setColour (centreMark ? velk::theme::brick : inkColour.withAlpha (major ? 0.92f : 0.72f));
        g.drawLine (c.x + sx * inner, c.y + sy * inner, c.x + sx * outer, c.y + sy * outer,
                    centreMark ? 2.0f : (major ? 1.15f : 0.8f));

        // Numbers are printed only for a list of exactly five, since i / 4 maps ticks 0, 4, 8, 12
        // and 16 to entries 0 to 4. Their centres lie 8 units beyond the major ticks.
        if (major && numbers.size() == 5)
        {
            const auto label = numbers[i / 4];
            const auto d = r + 19.0f;
            const juce::Rectangle<float> box (c.x + sx * d - 14.0f, c.y + sy * d - 5.5f, 28.0f, 11.0f);
            text (g, label, box, juce::Justification::centred, 2, 9.0f, 0.04f, inkColour.withAlpha (0.95f));
        }
    }

    // The name sits in the gap the arc leaves open at the bottom, between the two end ticks.
    text (g, name, { c.x - 40.0f, c.y + r + 18.0f, 80.0f, 16.0f }, juce::Justification::centred, 2, nameSize, 0.12f, inkColour);
}

/** A caption printed to the left of a lamp group, as the fallback drawing places it. */
void drawSideCaption (juce::Graphics& g, const juce::String& caption, const juce::String& part)
{
    const auto box = partBox (part);
    // The area ends 6 units short of the box and the text is right-aligned, so a longer or raised
    // caption extends to the left, away from the lamps. Sharing the box's height centres it on the
    // lamp.
    text (g, caption, { box.getX() - 76.0f, box.getY(), 70.0f, box.getHeight() }, juce::Justification::centredRight,
          2, 9.5f, 0.12f, inkColour);
}

/** A caption printed above a group of the top row, with a short rule either side. */
void drawTopCaption (juce::Graphics& g, const juce::String& caption, float left, float right)
{
    const auto y = 8.0f;
    // Measured at the printed size, so the rules stay clear of the caption when the floor raises
    // it.
    const auto f = fonts().font (2, printedSize (9.0f), 0.14f);
    const auto w = f.getStringWidthFloat (caption);
    const auto cx = (left + right) * 0.5f;
    text (g, caption, { cx - w * 0.5f - 2.0f, y, w + 4.0f, 11.0f }, juce::Justification::centred, 2, 9.0f, 0.14f, inkColour);

    g.setColour (inkColour.withAlpha (0.55f));
    // Each rule runs from 2 units inside the group to 5 units from the caption. For a group from
    // 100 to 200 and a caption 40 wide, that gives 102 to 125 and 175 to 198. The lower limit of 0
    // drops the rules when the caption leaves no room, where the width would turn negative.
    g.fillRect (left + 2.0f, y + 5.5f, juce::jmax (0.0f, cx - w * 0.5f - 5.0f - left - 2.0f), 0.7f);
    g.fillRect (cx + w * 0.5f + 5.0f, y + 5.5f, juce::jmax (0.0f, right - 2.0f - (cx + w * 0.5f + 5.0f)), 0.7f);
}

void drawWordmark (juce::Graphics& g)
{
    const auto big = fonts().font (3, 31.0f, 0.02f);
    const auto x = 104.0f, baseline = 45.0f;
    g.setColour (inkColour);
    g.fillPath (textPath (big, "KALVEX", x, baseline));
    // The advance width places EQ right after the name at any change of font size; the two are
    // separate paths because they differ in colour.
    const auto w = big.getStringWidthFloat ("KALVEX");
    g.setColour (velk::theme::brick);
    g.fillPath (textPath (big, "EQ", x + w + 4.0f, baseline));

    text (g, "SEVEN BAND PASSIVE EQUALIZER", { x + 1.0f, 50.0f, 200.0f, 11.0f }, juce::Justification::centredLeft,
          1, 9.0f, 0.12f, inkColour.withAlpha (0.85f));
}

void drawMakerLogo (juce::Graphics& g)
{
    // emblem and name, right-aligned in the maker's corner of the door
    const auto font = fonts().font (6, 12.5f, 0.12f);
    // The name is measured first and set back from the right edge, so the corner stays aligned
    // whatever its width. At 12.5 units it is above the highest floor in use, 12, and needs no
    // raising.
    const auto right = 908.0f, baseline = 39.5f;
    const auto w = font.getStringWidthFloat ("VELK DSP");
    const auto textX = right - w;
    g.setColour (inkColour);
    g.fillPath (textPath (font, "VELK DSP", textX, baseline));

    auto emblem = makerEmblem();
    // The emblem's outline is one unit square, so the scale is its size: 15 units, leaving 5
    // before the text and reaching 2.5 below the baseline.
    emblem.applyTransform (juce::AffineTransform::scale (15.0f).translated (textX - 20.0f, baseline - 12.5f));
    g.fillPath (emblem);
}

void drawDividers (juce::Graphics& g)
{
    // engraved hairlines between the trim knobs and the band section
    for (auto x : { 178.0f, 822.0f })
    {
        // A dark line with a light one directly to its left reads as a groove lit from the right.
        g.setColour (inkColour.withAlpha (0.35f));
        g.fillRect (x, 84.0f, 0.7f, 120.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillRect (x - 0.7f, 84.0f, 0.7f, 120.0f);
    }
}

void drawBandLegend (juce::Graphics& g)
{
    const auto caption = juce::String ("BOOST / CUT  dB");
    const auto f = fonts().font (2, printedSize (9.0f), 0.18f);
    const auto w = f.getStringWidthFloat (caption);
    const auto y = 82.0f;
    text (g, caption, { 500.0f - w * 0.5f - 2.0f, y - 5.5f, w + 4.0f, 11.0f }, juce::Justification::centred, 2, 9.0f, 0.18f,
          inkColour.withAlpha (0.85f));
    g.setColour (inkColour.withAlpha (0.4f));
    // The rules reach from 214 to 786, symmetrical about the panel's middle at 500, and stop 8
    // units from the caption. A caption 100 wide gives 214 to 442 and 558 to 786.
    g.fillRect (214.0f, y, 500.0f - w * 0.5f - 8.0f - 214.0f, 0.6f);
    g.fillRect (500.0f + w * 0.5f + 8.0f, y, 786.0f - (500.0f + w * 0.5f + 8.0f), 0.6f);
}

//==============================================================================
void drawScreen (juce::Graphics& g)
{
    // drawScreenLabels uses the same rectangle and mappings, which is what keeps the numerals
    // level with the grid lines.
    const auto s = screen();
    const auto r = s.rect;

    // frame: a raised dark bezel with a bright upper-right edge
    const auto bezel = r.expanded (6.0f);
    softShadow (g, bezel, 4.0f, 2.5f, 0.8f, { -1.0f, 1.5f });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF202424), bezel.getRight(), bezel.getY(),
                                             juce::Colour (0xFF101212), bezel.getX(), bezel.getBottom(), false));
    g.fillRoundedRectangle (bezel, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawRoundedRectangle (bezel.reduced (0.4f), 3.8f, 0.6f);
    g.setColour (velk::theme::onyx);
    g.fillRoundedRectangle (r.expanded (2.0f), 2.5f);

    // the glass: a dark face, lighter in the middle
    g.setColour (velk::theme::basalt);
    g.fillRect (r);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x18A8D8C8), r.getCentreX(), r.getCentreY() - 10.0f,
                                             juce::Colour (0x00000000), r.getX(), r.getY(), true));
    g.fillRect (r);

    const juce::Graphics::ScopedSaveState saved (g);
    // Holds until the function returns, so the grid, the caption and the reflections are all kept
    // off the bezel.
    g.reduceClipRegion (r.toNearestInt());

    const juce::Colour grid (velk::theme::celadon.withAlpha ((juce::uint8) 0x33)),
                       faint (velk::theme::celadon.withAlpha ((juce::uint8) 0x14));
    const auto top = r.getY() + 6.0f, bottom = r.getBottom() - 6.0f;
    const auto left = r.getX() + 6.0f, right = r.getRight() - 6.0f;

    // minor frequency lines (log paper), then the labelled decades
    for (float decade : { 10.0f, 100.0f, 1000.0f, 10000.0f })
        for (int m = 2; m <= 9; ++m)
        {
            const auto f = decade * (float) m;

            // The lines at 2 and 5 times a decade belong to the labelled set below. The colours
            // are translucent, so drawing them twice would make them brighter. In the decade of
            // 100 this leaves 300, 400, 600, 700, 800 and 900.
            if (f <= s.f0 || f >= s.f1 || m == 2 || m == 5)
                continue;

            g.setColour (faint);
            // Rounding to a whole unit puts the one-unit line on whole pixels in the 1x and 2x
            // art, where it would otherwise blur over two.
            g.fillRect ((float) juce::roundToInt (s.frequencyToX (f)), top, 1.0f, bottom - top);
        }

    for (int level = -8; level <= 8; level += 2)
    {
        // Multiples of 4 get the stronger line further down, which leaves -6, -2, 2 and 6 here.
        if (level % 4 == 0)
            continue;

        g.setColour (faint);
        g.fillRect (left, (float) juce::roundToInt (s.levelToY ((float) level)), right - left, 1.0f);
    }

    for (float f : { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f })
    {
        g.setColour (grid);
        g.fillRect ((float) juce::roundToInt (s.frequencyToX (f)), top, 1.0f, bottom - top);
    }

    for (int level = -8; level <= 8; level += 4)
    {
        // The zero line is the reference for reading the curve, so its alpha goes up from 51 to
        // about 92.
        g.setColour (level == 0 ? grid.withMultipliedAlpha (1.8f) : grid);
        g.fillRect (left, (float) juce::roundToInt (s.levelToY ((float) level)), right - left, 1.0f);
    }

    text (g, "CURVE", { r.getX() + 12.0f, r.getY() + 8.0f, 60.0f, 11.0f }, juce::Justification::topLeft, 1, 9.0f, 0.06f,
          velk::theme::celadon.withAlpha ((juce::uint8) 0x99));

    // glass: a soft reflection across the upper right and a shadow under the bezel's lip
    // (one radial gradient over the whole glass, fading to nothing: no edge anywhere)
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.05f), r.getRight(), r.getY(),
                                juce::Colours::white.withAlpha (0.0f), r.getRight() - r.getWidth() * 0.5f, r.getY(), true);
    sheen.addColour (0.35, juce::Colours::white.withAlpha (0.028f));
    sheen.addColour (0.7, juce::Colours::white.withAlpha (0.008f));
    g.setGradientFill (sheen);
    g.fillRect (r);

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), 0, r.getY(),
                                             juce::Colours::black.withAlpha (0.0f), 0, r.getY() + 7.0f, false));
    // The fill is as deep as the gradient: beyond 7 units the shadow has faded to nothing. The
    // strip down the right edge works the same way over 6 units, as the light comes from the upper
    // right.
    g.fillRect (r.withHeight (7.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.3f), r.getRight(), 0,
                                             juce::Colours::black.withAlpha (0.0f), r.getRight() - 6.0f, 0, false));
    g.fillRect (r.withLeft (r.getRight() - 6.0f));
}

void drawScreenLabels (juce::Graphics& g)
{
    const auto s = screen();
    const auto r = s.rect;
    // A dark colour, because these labels are printed on the light plate outside the glass.
    const juce::Colour labels (velk::theme::pine.withAlpha ((juce::uint8) 0xB2));

    // The same frequencies as the labelled lines in drawScreen; the two lists must be kept in
    // step.
    for (float f : { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f })
    {
        const auto x = s.frequencyToX (f);
        // 200 prints as "200" and 5000 as "5k". Only whole thousands suit this form, as 2400 would
        // round to "2k".
        const auto label = f >= 1000.0f ? juce::String (juce::roundToInt (f / 1000.0f)) + "k" : juce::String (juce::roundToInt (f));
        text (g, label, { x - 16.0f, r.getBottom() + 8.0f, 32.0f, 11.0f }, juce::Justification::centred, 1, 9.5f, 0.06f, labels);
    }

    for (int level = -8; level <= 8; level += 4)
    {
        const auto y = s.levelToY ((float) level);
        // Negative numbers bring their own sign, so only positive ones need one added, and 0 stays
        // bare.
        const auto label = level > 0 ? "+" + juce::String (level) : juce::String (level);
        text (g, label, { r.getX() - 33.0f, y - 5.5f, 22.0f, 11.0f }, juce::Justification::centredRight, 1, 9.5f, 0.06f, labels);
    }

    text (g, "dB", { r.getX() - 33.0f, r.getY() - 2.0f, 22.0f, 11.0f }, juce::Justification::centredRight, 1, 9.0f, 0.06f, labels);
    text (g, "Hz", { r.getRight() + 9.0f, r.getBottom() + 8.0f, 20.0f, 11.0f }, juce::Justification::centredLeft, 1, 9.0f, 0.06f, labels);
}

//==============================================================================
void drawBackground (juce::Graphics& g, bool base)
{
    // The base pass lays only the surfaces that take grain. The caller adds the grain and then
    // calls again with false for the metalwork, print and screen, which stay smooth and sharp.
    if (base)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2D3432), 0, 0, juce::Colour (0xFF202625), 0, 500, false));
        g.fillAll();

        drawPlate (g, doorPlate, juce::Colour (0xFF9CC2B2), juce::Colour (0xFF8DB3A3));
        drawPlate (g, lowerPlate, juce::Colour (0xFF8BB09F), juce::Colour (0xFF7EA393));
        return;
    }

    drawRackEar (g, 0.0f, 44.0f);
    drawRackEar (g, 956.0f, 1000.0f);

    // Four screws to a plate, each 10 units in from its edges: the door's corners at 44 and 5 give
    // 54 and 15. The slot angle mixes x and y, so the eight differ.
    for (auto p : { juce::Point<float> (54.0f, 15.0f), juce::Point<float> (946.0f, 15.0f),
                    juce::Point<float> (54.0f, 235.0f), juce::Point<float> (946.0f, 235.0f),
                    juce::Point<float> (54.0f, 262.0f), juce::Point<float> (946.0f, 262.0f),
                    juce::Point<float> (54.0f, 485.0f), juce::Point<float> (946.0f, 485.0f) })
        drawScrew (g, p, 3.4f, 0.3f + p.x * 0.013f + p.y * 0.007f);

    // upper door
    drawWordmark (g);
    drawMakerLogo (g);
    // The caption spans from the first lamp's left edge to the last one's right, so the names must
    // be given in that order.
    drawTopCaption (g, "PREAMP", partBox ("preamp0").getX(), partBox ("preamp2").getRight());
    drawTopCaption (g, "CHANNEL", partBox ("stereo0").getX(), partBox ("stereo2").getRight());
    // A single lamp is narrow, so its span is widened by 8 units on both sides.
    drawTopCaption (g, "EQ IN", partBox ("eqin").getX() - 8.0f, partBox ("eqin").getRight() + 8.0f);
    drawLampGroup (g, { "preamp0", "preamp1", "preamp2" });
    drawLampGroup (g, { "stereo0", "stereo1", "stereo2" });
    drawEqInBezel (g);

    drawBandLegend (g);
    drawDividers (g);

    const juce::StringArray bandNames { "50", "130", "320", "800", "2K", "5K", "12.5K" };
    // The index ties each name to its part: "band0" is labelled 50 and "band6" 12.5K. The list
    // needs one entry for every band.
    for (int i = 0; i < 7; ++i)
        drawScale (g, "band" + juce::String (i), { "-8", "-4", "0", "+4", "+8" }, bandNames[i], 11.0f, true);

    drawScale (g, "input", { "-24", "-12", "0", "+12", "+24" }, "INPUT", 10.0f, true);
    drawScale (g, "output", { "-24", "-12", "0", "+12", "+24" }, "OUTPUT", 10.0f, true);

    // Each caption is anchored to the first lamp of its group, which therefore has to be the
    // leftmost.
    drawSideCaption (g, "AUTO GAIN", "autogain");
    drawSideCaption (g, "HPF", "hpf0");
    drawSideCaption (g, "STEP", "step");
    drawSideCaption (g, "RANGE", "range0");
    drawSideCaption (g, "LPF", "lpf0");
    drawSideCaption (g, "DELTA", "delta");
    drawLampGroup (g, { "autogain" });
    drawLampGroup (g, { "hpf0", "hpf1", "hpf2", "hpf3", "hpf4" });
    drawLampGroup (g, { "step" });
    drawLampGroup (g, { "range0", "range1" });
    drawLampGroup (g, { "lpf0", "lpf1", "lpf2", "lpf3", "lpf4" });
    drawLampGroup (g, { "delta" });

    // lower plate
    drawScreen (g);
    drawScreenLabels (g);
    drawScale (g, "drive", { "-12", "-6", "0", "+6", "+12" }, "DRIVE", 10.0f, true);
    drawScale (g, "focus", { "0", "25", "50", "75", "100" }, "FOCUS", 10.0f, false);
}

/** The background at a display scale, with printed text no smaller than the floor. */
juce::Image renderBackground (float scale, float floor)
{
    // Drawn at twice the size and averaged down for smooth edges. For 75 % that means 1500 x 750
    // pixels reduced to 750 x 375.
    const int oversample = 2;
    const auto factor = scale * (float) oversample;
    juce::Image big (juce::Image::ARGB, juce::roundToInt (1000.0f * factor), juce::roundToInt (500.0f * factor), true);
    // The floor is shared state that text, the measuring code and the lamps all read. It is set
    // for this render only and goes back to its former value on return, so renders have to run one
    // after another.
    const juce::ScopedValueSetter<float> raised (textFloor, floor);

    for (int pass = 0; pass < 2; ++pass)
    {
        {
            // The graphics context lives in its own block so that its drawing is finished before
            // addGrain touches the pixels.
            juce::Graphics g (big);
            g.addTransform (juce::AffineTransform::scale (factor));
            drawBackground (g, pass == 0);
        }

        // Grain is added at the enlarged size, between the passes, so the downsampling softens it
        // together with the art.
        if (pass == 0)
            addGrain (big, factor);
    }

    return downsample (big, oversample);
}
} // namespace

void writeBackgrounds (const juce::File& folder)
{
    // Every size is drawn afresh from the vector description, not resized from another, so lines
    // and text are rendered for their own resolution. The fonts must be loaded by then, which main
    // does first.
    writeJpeg (renderBackground (1.0f, 0.0f), folder.getChildFile ("bg_1x.jpg"), 0.92f);
    writeJpeg (renderBackground (2.0f, 0.0f), folder.getChildFile ("bg_2x.jpg"), 0.9f);

    // At 75 % the 1x art's smallest text (the 9-unit scale numerals and captions) would
    // shrink to under 5 pixels: the art for that size prints every text at least as
    // many pixels high as the smallest text of the 1x art.
    writeJpeg (renderBackground (0.75f, 9.0f / 0.75f), folder.getChildFile ("bg_075x.jpg"), 0.92f);
}
} // namespace artgen
