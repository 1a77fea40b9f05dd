/*
 * Draws frosted-glass panels, buttons and a modal overlay whose card shows a blurred picture of
 * what lies behind it. The overlay's constructor snapshots the parent, shrinks the picture to
 * about a quarter and blurs it three times; `resized` then places the card, and `paint` renders
 * veil, shadow and card into a cached image that later paints copy. The free painters share two
 * process-wide settings, the accent colour and the strength. Setting either just stores it:
 * buttons read the accent when they next paint, and the overlay compares the strength on each
 * paint to decide whether its cached image is stale.
 */
#include "ui/look/GlassOverlay.h"

#include "ui/look/Fonts.h"
#include "ui/look/ShadowCache.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>

namespace velk
{
namespace
{
// Pixels taken on either side of the centre, so the window is 2 * 4 + 1 = 9 pixels wide. The blur
// runs on the quarter-size backdrop, where 4 pixels cover about 16 units of the parent.
constexpr int blurRadius = 4;
constexpr int blurWindow = 2 * blurRadius + 1;

// Clamping comes before the conversion, so an out-of-range alpha cannot wrap around in the byte:
// 1.2 gives 255, -0.1 gives 0, and 0.4 gives 102.
juce::uint8 alphaByte (float alpha) noexcept
{
    return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f);
}

/** The colour with its alpha multiplied by f, rounded and at most 255. */
juce::Colour scaledAlpha (juce::Colour c, float f) noexcept
{
    // Scales the alpha the colour already has instead of replacing it, so a translucent colour
    // stays translucent: 0xE0 (224) at 0.4 gives 89.6, rounded to 90.
    const auto a = juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * f));
    return c.withAlpha ((juce::uint8) juce::jmax (0, a));
}

/** Outline of a 1-unit rim drawn half a unit inside r. */
juce::Rectangle<float> rimOf (juce::Rectangle<float> r) noexcept
{
    // A stroke is centred on its path, so half a unit of inset keeps a 1-unit line wholly inside
    // r: (1, 1, 98, 28) becomes (1.5, 1.5, 97, 27). Sizes below one unit collapse to 0 instead of
    // going negative.
    return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f) };
}

/** Blurs one line of `count` pixels starting at `first`, `stride` bytes apart. */
void boxBlurLine (juce::uint8* first, int count, int stride, BlurScratch& scratch)
{
    if (count <= 0)
        return;

    jassert ((int) scratch.size() >= count);
    // Reads one channel byte of pixel p. The stride decides the direction, which lets the same
    // code blur rows and columns.
    auto at = [first, stride] (int p, int channel) -> std::uint32_t { return first[(size_t) p * (size_t) stride + (size_t) channel]; };

    for (int channel = 0; channel < 4; ++channel)
    {
        std::uint32_t sum = 0;
        // Fills the window around pixel 0. Positions before the line repeat the first pixel and
        // positions past its end the last, so even a one-pixel line sums nine samples and keeps
        // its value.
        for (int k = -blurRadius; k <= blurRadius; ++k)
            sum += at (juce::jlimit (0, count - 1, k), channel);

        for (int p = 0; p < count; ++p)
        {
            // The average goes to the scratch, not to the line, because the pixel leaving the
            // window up to four steps later must still hold its unblurred value. The division
            // rounds down, and a constant line is unchanged: 9 * 255 / 9 = 255, so opaque pixels
            // stay opaque.
            scratch[(size_t) p][(size_t) channel] = sum / (std::uint32_t) blurWindow;
            // Slides the window one pixel on at constant cost, whatever the radius. Adding before
            // subtracting keeps the unsigned sum from dipping below zero.
            sum += at (juce::jmin (p + blurRadius + 1, count - 1), channel);
            sum -= at (juce::jmax (p - blurRadius, 0), channel);
        }
    }

    for (int p = 0; p < count; ++p)
        for (int channel = 0; channel < 4; ++channel)
            first[(size_t) p * (size_t) stride + (size_t) channel] = (juce::uint8) scratch[(size_t) p][(size_t) channel];
}

// Gives an image whose pixels can be changed without touching the source. Both conversions may
// hand back the same shared pixel data when the type and format already match; the comparison
// catches that and forces a real copy. `blurPass` later works in place on what comes out of here.
juce::Image softwareArgbCopy (const juce::Image& source)
{
    auto copy = juce::SoftwareImageType().convert (source).convertedToFormat (juce::Image::ARGB);
    if (copy.getPixelData() == source.getPixelData())
        copy = copy.createCopy();
    return copy;
}

// Expects a four-channel source at least 2 pixels wide and high. An odd last column or row is
// dropped: 1001 x 601 becomes 500 x 300.
juce::Image halve (const juce::Image& source)
{
    const int w = source.getWidth() / 2, h = source.getHeight() / 2;
    // Not cleared, since the loops below write all four channels of every pixel.
    juce::Image result (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        const auto* row0 = in.getLinePointer (2 * y);
        const auto* row1 = in.getLinePointer (2 * y + 1);
        auto* dest = out.getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            const auto* a = row0 + (size_t) (2 * x) * (size_t) in.pixelStride;
            const auto* b = a + in.pixelStride;
            const auto* c = row1 + (size_t) (2 * x) * (size_t) in.pixelStride;
            const auto* d = c + in.pixelStride;
            auto* o = dest + (size_t) x * (size_t) out.pixelStride;

            // Adding 2 before dividing by 4 rounds to nearest: 10, 10, 11, 11 sum to 42, and 44 /
            // 4 = 11. Four opaque pixels give 1022 / 4 = 255, so the result stays opaque.
            for (int ch = 0; ch < 4; ++ch)
                o[ch] = (juce::uint8) (((unsigned) a[ch] + b[ch] + c[ch] + d[ch] + 2u) / 4u);
        }
    }

    return result;
}
} // namespace

//==============================================================================
juce::Colour& glassAccentColour()
{
    // Made on the first call and shared from then on. The function returns a reference, so a
    // caller can also change the colour through it.
    static juce::Colour accent { theme::gold };
    return accent;
}

juce::Colour getGlassAccentColour() { return glassAccentColour(); }
void setGlassAccentColour (juce::Colour colour) { glassAccentColour() = colour; }

namespace
{
float& glassStrength()
{
    static float strength = 0.55f;
    return strength;
}
} // namespace

float getGlassStrength() { return glassStrength(); }
void setGlassStrength (float strength) { glassStrength() = juce::jlimit (0.0f, 1.0f, strength); }

juce::Colour contrastTextColour() { return contrastTextColour (getGlassAccentColour()); }

// The weights add up to 1, so white scores 1 and black 0. Pure green scores about 0.83 and gets
// the dark tint; pure red, at about 0.49, gets white. The fill's alpha plays no part.
juce::Colour contrastTextColour (juce::Colour fill)
{
    const auto r = fill.getFloatRed(), g = fill.getFloatGreen(), b = fill.getFloatBlue();
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness > 0.55f ? theme::abyssTint : juce::Colours::white;
}

juce::Colour shadeColour (float alpha) { return juce::Colours::black.withAlpha (alphaByte (alpha)); }
juce::Colour mistColour (float alpha) { return theme::mist.withAlpha (alphaByte (alpha)); }

void paintGlassPanel (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (theme::abyssTint.withAlpha ((juce::uint8) 0x8C));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (theme::mist.withAlpha ((juce::uint8) 0x1A));
    g.drawRoundedRectangle (rimOf (r), 6.0f, 1.0f);
}

namespace
{
/** A glass button's caption, pushed down a unit while the button is down. */
void paintGlassButtonText (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool down,
                           juce::Colour colour, float fontHeight)
{
    g.setColour (colour);
    // The tracking is a fraction of the size: at height 14, each glyph gains 14 * 0.08 = 1.12
    // pixels.
    g.setFont (fonts::font (2, fontHeight, 0.08f));
    g.drawText (text, juce::Rectangle<float> (r.getX(), down ? r.getY() + 1.0f : r.getY(), r.getWidth(), r.getHeight()),
                juce::Justification::centred, false);
}
} // namespace

void paintGlassButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                       bool highlighted, bool down, bool enabled, bool accent, bool lit, float fontHeight)
{
    // The accent style wins over `lit`, which has no effect once this branch is taken.
    if (accent)
    {
        paintAccentGlassButton (g, r, text, highlighted, down, enabled, getGlassAccentColour(), fontHeight);
        return;
    }

    const float f = enabled ? 1.0f : 0.4f;
    // The lit state outranks the highlight, so hovering over a lit button changes nothing.
    // Pressing shows only in the caption's shift. The disabled factor multiplies each alpha: 0.16
    // becomes 0.064.
    g.setColour (mistColour (lit ? f * 0.16f : (highlighted ? f * 0.10f : f * 0.06f)));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (mistColour (lit ? f * 0.32f : f * 0.18f));
    g.drawRoundedRectangle (rimOf (r), 6.0f, 1.0f);

    const auto textColour = lit ? theme::creamTint : theme::creamTint.withAlpha ((juce::uint8) 0xE0);
    paintGlassButtonText (g, r, text, down, scaledAlpha (textColour, f), fontHeight);
}

void paintAccentGlassButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                             bool highlighted, bool down, bool enabled, juce::Colour accent, float fontHeight)
{
    const float f = enabled ? 1.0f : 0.4f;
    auto fill = accent;
    // Highlight and press are applied in turn, so a button that is both is first brightened, then
    // darkened.
    if (highlighted)
        fill = fill.brighter (0.12f);
    if (down)
        fill = fill.darker (0.15f);

    g.setColour (scaledAlpha (fill, f));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (mistColour (f * 0.18f));
    g.drawRoundedRectangle (rimOf (r), 6.0f, 1.0f);

    // The contrast is judged on the plain accent, not on the brightened or darkened fill, so the
    // caption does not flip between dark and white while the pointer hovers or presses.
    paintGlassButtonText (g, r, text, down, scaledAlpha (contrastTextColour (accent), f), fontHeight);
}

void glassLabelStyle (juce::TextEditor& editor, const juce::String& placeholder, bool withIcon)
{
    editor.setFont (fonts::font (1, 15.0f, 0.02f));
    editor.setTextToShowWhenEmpty (placeholder, theme::hazeTint);
    // Background and both outlines are transparent so that the panel the owner paints beneath
    // shows through, with or without focus.
    editor.setColour (juce::TextEditor::backgroundColourId, theme::transparent);
    editor.setColour (juce::TextEditor::textColourId, theme::creamTint);
    editor.setColour (juce::TextEditor::outlineColourId, theme::transparent);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, theme::transparent);
    editor.setColour (juce::TextEditor::highlightColourId, theme::mist.withAlpha ((juce::uint8) 0x33));
    editor.setColour (juce::CaretComponent::caretColourId, theme::creamTint);
    editor.setIndents (withIcon ? 32 : 10, 7);
    // The font only reaches text typed from now on; restyle what is already there.
    editor.applyFontToAllText (editor.getFont());
}

// Neighbours in a row are one pixel stride apart. The bitmap must have four bytes per pixel, as
// the blur reads and writes four channels.
void boxBlurRow (juce::Image::BitmapData& pixels, int y, BlurScratch& scratch)
{
    boxBlurLine (pixels.getLinePointer (y), pixels.width, pixels.pixelStride, scratch);
}

// Neighbours in a column are one line stride apart, so the walk starts at the top pixel and steps
// down a whole line at a time.
void boxBlurColumn (juce::Image::BitmapData& pixels, int x, BlurScratch& scratch)
{
    boxBlurLine (pixels.getPixelPointer (x, 0), pixels.height, pixels.lineStride, scratch);
}

//==============================================================================
void GlassButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Leaves a margin of one unit all round: a 100 x 30 button draws its glass in 98 x 28.
    const juce::Rectangle<float> r (1.0f, 1.0f, juce::jmax (0.0f, (float) getWidth() - 2.0f),
                                    juce::jmax (0.0f, (float) getHeight() - 2.0f));
    paintGlassButton (g, r, getButtonText(), highlighted, down, isEnabled(), accent, lit, 14.0f);
}

//==============================================================================
GlassOverlay::CloseButton::CloseButton() : juce::Button ("close") {}

void GlassOverlay::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = juce::jmax (0.0f, (float) getWidth() - 1.0f);
    const float h = juce::jmax (0.0f, (float) getHeight() - 1.0f);
    const juce::Rectangle<float> disc (0.5f, 0.5f, w, h);

    g.setColour (mistColour (highlighted ? 0.16f : 0.10f));
    g.fillEllipse (disc);
    g.setColour (theme::mist.withAlpha ((juce::uint8) 0x33));
    g.drawEllipse (disc, 1.0f);

    const float o = down ? 0.5f : 0.0f;
    // The cross keeps 10 units clear of the edges. For the overlay's 28-unit button, w is 27 and
    // the span 8, so the lines run from 10 to 18, centred on 14. A press moves it half a unit
    // down.
    const float spanX = juce::jmax (0.0f, w - 19.0f), spanY = juce::jmax (0.0f, h - 19.0f);
    g.setColour (theme::creamTint);
    g.drawLine (10.0f, 10.0f + o, 10.0f + spanX, 10.0f + o + spanY, 1.6f);
    g.drawLine (10.0f + spanX, 10.0f + o, 10.0f, 10.0f + o + spanY, 1.6f);
}

//==============================================================================
GlassOverlay::GlassOverlay (juce::Component& parent, std::unique_ptr<juce::Component> contentToOwn,
                            juce::Point<int> size, std::function<void()> closeRequest)
    : content (std::move (contentToOwn)),
      contentSize (size),
      onClose (std::move (closeRequest))
{
    // The overlay is still being constructed and is no child of the parent yet, so it cannot
    // appear in its own backdrop.
    const auto snapshot = parent.createComponentSnapshot ({ 0, 0, parent.getWidth(), parent.getHeight() }, true, 1.0f);
    if (snapshot.isValid())
        backdrop = makeBackdrop (snapshot);

    if (content != nullptr)
        addAndMakeVisible (*content);
    // Added after the content so that it lies in front of it and receives the clicks where the two
    // overlap.
    addAndMakeVisible (closeButton);

    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    closeButton.setTooltip ("Close");
    setWantsKeyboardFocus (true);
}

GlassOverlay::~GlassOverlay()
{
    // Releases the owner's callback and whatever it captured before the content and the close
    // button are destroyed.
    onClose = nullptr;
}

void GlassOverlay::resized()
{
    // In a 1000 x 600 overlay, a 400 x 300 card lands at (300, 150), and the close button at (658,
    // 164), 14 units from the card's top and right edges. `contentBounds` also drives painting,
    // the outside-press test and the opaque area, so all of them rely on this having run.
    contentBounds = { getWidth() / 2 - contentSize.x / 2, getHeight() / 2 - contentSize.y / 2, contentSize.x, contentSize.y };
    if (content != nullptr)
        content->setBounds (contentBounds);
    closeButton.setBounds (contentBounds.getRight() - 42, contentBounds.getY() + 14, 28, 28);
}

bool GlassOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Without a callback the key is reported as unused, so it can travel on to other components.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && onClose)
    {
        onClose();
        return true;
    }
    return false;
}

void GlassOverlay::mouseDown (const juce::MouseEvent& e)
{
    // The test uses the card's full rectangle, so a press in the cut-away part of a rounded corner
    // still counts as inside.
    if (! contentBounds.toFloat().contains (e.position) && onClose)
        onClose();
}

void GlassOverlay::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<int> size (getWidth(), getHeight());

    // The card's place depends only on the overlay size and the fixed content size, so size, scale
    // and strength cover what the frame is made from. Anything new that `paintFrame` depends on
    // must join this test, or old pixels stay on screen.
    if (frame.isNull() || std::abs (scale - frameScale) > 0.0005f || size != frameSize
        || getGlassStrength() != frameStrength)
    {
        frameScale = scale;
        frameSize = size;
        frameStrength = getGlassStrength();
        // Rounds up so a partly covered device pixel is kept: 1001 units at scale 1.25 need 1252
        // pixels. An empty overlay still gets a valid 1 x 1 image. It starts cleared because the
        // veil is translucent.
        frame = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) std::ceil ((float) size.x * scale)),
                             juce::jmax (1, (int) std::ceil ((float) size.y * scale)), true, juce::SoftwareImageType());

        juce::Graphics frameGraphics (frame);
        // Lets `paintFrame` work in overlay units while filling device pixels; the inverse scale
        // used for the final copy cancels it.
        frameGraphics.addTransform (juce::AffineTransform::scale (scale));
        paintFrame (frameGraphics);
    }

    // Pixel for pixel: low quality makes JUCE copy the pixels to the nearest whole
    // device pixel instead of resampling them.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (frame, juce::AffineTransform::scale (1.0f / scale));
}

void GlassOverlay::paintFrame (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x59));

    const auto card = contentBounds.toFloat();
    juce::Path cardPath;
    cardPath.addRoundedRectangle (card, 16.0f);

    // The shadow, 30 units soft and 8 down, from a mask made once per card size.
    auto shadowShape = cardPath;
    shadowShape.applyTransform (juce::AffineTransform::translation (0.0f, 8.0f));
    parts::drawShadowForPath (g, shadowShape, juce::Colours::black.withAlpha ((juce::uint8) 0x73), 30);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (backdrop.isValid())
    {
        // Stretches the backdrop over the whole overlay, not just the card, so the blurred picture
        // lines up with the parent behind it: a 250-pixel backdrop is magnified four times across
        // 1000 units. The card path then cuts out its part.
        const auto transform = juce::AffineTransform::scale ((float) getWidth() / (float) backdrop.getWidth(),
                                                             (float) getHeight() / (float) backdrop.getHeight());
        g.setFillType (juce::FillType (backdrop, transform));
        g.fillPath (cardPath);
    }

    // Lies over the backdrop, so the strength sets how much of the blurred picture remains
    // visible: 0 leaves it untinted. Without a backdrop, the tint lies directly on the veil and
    // shadow.
    g.setColour (theme::nightTint.withAlpha (alphaByte (getGlassStrength())));
    g.fillPath (cardPath);

    // A faint sheen that fades from the card's top edge to nothing at its bottom.
    g.setGradientFill (juce::ColourGradient (theme::mist.withAlpha ((juce::uint8) 0x0F), 0.0f, card.getY(),
                                             theme::mist.withAlpha ((juce::uint8) 0), 0.0f, card.getBottom(), false));
    g.fillPath (cardPath);

    g.setColour (theme::mist.withAlpha ((juce::uint8) 0x24));
    g.drawRoundedRectangle (rimOf (card), 16.0f, 1.0f);
}

juce::RectangleList<float> GlassOverlay::getOpaqueArea() const
{
    juce::RectangleList<float> area;

    if (! backdrop.isValid())
        return area;

    // Inside the rim (one unit) and clear of the rounded corners (16 units).
    const auto card = contentBounds.toFloat();
    // Two overlapping strips form a cross that misses the four 16-unit corner squares. For a card
    // at (300, 150) of 400 x 300 they are (316, 151, 368, 298) and (301, 166, 398, 268).
    area.add (card.reduced (16.0f, 1.0f));
    area.add (card.reduced (1.0f, 16.0f));
    return area;
}

juce::Image GlassOverlay::makeBackdrop (const juce::Image& snapshot)
{
    if (! snapshot.isValid())
        return {};

    // The lower bound of 1 keeps the target valid for snapshots under 4 pixels wide or high.
    auto image = downscale (snapshot, juce::jmax (1, snapshot.getWidth() / 4), juce::jmax (1, snapshot.getHeight() / 4));
    // Repeating a box blur brings it close to a smooth Gaussian one. Three passes reach 12
    // backdrop pixels, about 48 units of the parent.
    for (int pass = 0; pass < 3; ++pass)
        blurPass (image);
    return image;
}

juce::Image GlassOverlay::downscale (const juce::Image& source, int targetWidth, int targetHeight)
{
    if (! source.isValid())
        return {};

    auto current = softwareArgbCopy (source);

    // Both sides must be able to halve without falling below the target. 1001 x 601 with target
    // 250 x 150 goes to 500 x 300, then 250 x 150, and needs no resampling. Targets must be at
    // least 1.
    while (current.getWidth() >= 2 * targetWidth && current.getHeight() >= 2 * targetHeight)
        current = halve (current);

    if (current.getWidth() == targetWidth && current.getHeight() == targetHeight)
        return current;

    // Reached when the sides do not arrive together: 3 x 100 with target 1 x 25 stops at 1 x 50
    // and is resampled from there.
    juce::Image resampled (juce::Image::ARGB, targetWidth, targetHeight, true, juce::SoftwareImageType());
    {
        juce::Graphics g (resampled);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (current, 0, 0, targetWidth, targetHeight, 0, 0, current.getWidth(), current.getHeight());
    }
    return resampled;
}

void GlassOverlay::blurPass (juce::Image& image)
{
    if (! image.isValid())
        return;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // Sized for the longer side, so one buffer serves both rows and columns.
    BlurScratch scratch ((size_t) juce::jmax (pixels.width, pixels.height));

    for (int y = 0; y < pixels.height; ++y)
        boxBlurRow (pixels, y, scratch);
    // The columns read pixels already blurred along the rows, so the two runs together average a 9
    // x 9 square at the cost of two short lines.
    for (int x = 0; x < pixels.width; ++x)
        boxBlurColumn (pixels, x, scratch);
}
} // namespace velk
