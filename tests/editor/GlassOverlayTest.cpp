/*
 * Checks the glass overlay from its image steps up to the painted result. The backdrop is built by
 * shrinking a picture to a quarter and blurring it, and these steps are tested on tiny images
 * whose pixels can be worked out by hand. OverlayRig then lays a real overlay over a parent of one
 * flat colour and counts its close requests, which serves the layout, key, mouse and paint tests.
 * Accent colour and strength are shared by the whole process, so a test that changes them puts the
 * old values back.
 */
#include "ui/look/GlassOverlay.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

namespace
{
juce::Image filled (int w, int h, juce::Colour colour)
{
    // A software image keeps its pixels in plain memory, so they read back exactly. It is created
    // uncleared because the next line fills all of it.
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** A component that paints one flat colour, so its snapshot is known. */
struct Flat : juce::Component
{
    explicit Flat (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

/** An overlay over a 1000 x 540 parent whose close requests are counted. */
struct OverlayRig
{
    explicit OverlayRig (juce::Point<int> contentSize = { 400, 300 }, bool withClose = true)
    {
        // The parent needs its size before the overlay is made from it: the backdrop and the
        // centring are both measured against 1000 x 540.
        parent.setBounds (0, 0, 1000, 540);
        std::function<void()> close;
        // The callback stays an empty std::function when no closing is wanted, which is how an
        // overlay that cannot be closed is made.
        if (withClose)
            close = [this] { ++closeRequests; };
        overlay = std::make_unique<velk::GlassOverlay> (parent, std::make_unique<juce::Component>(), contentSize, std::move (close));
        overlay->setBounds (parent.getLocalBounds());
    }

    void press (float x, float y)
    {
        // The event goes straight to the overlay's mouseDown without a search for the child under
        // the point, so presses inside the card reach the overlay's own test as well.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  overlay.get(), overlay.get(), juce::Time::getCurrentTime(), { x, y },
                                  juce::Time::getCurrentTime(), 1, false);
        overlay->mouseDown (e);
    }

    // The parent is declared before the overlay and so destroyed after it; the overlay holds on to
    // a parent that must still exist when it goes.
    Flat parent { juce::Colour (0xFF2060A0) };
    std::unique_ptr<velk::GlassOverlay> overlay;
    int closeRequests = 0;
};

TEST (GlassOverlay, DownscaleHalvesToTheQuarterSizeTarget)
{
    struct Case { int w, h, tw, th; };
    // Targets are a quarter of the size rounded down, but at least 1: 7 x 9 gives 1 x 2, and a
    // width of 3 would give 0 and is held at 1.
    for (const auto c : { Case { 1000, 540, 250, 135 }, Case { 3, 100, 1, 25 }, Case { 7, 9, 1, 2 }, Case { 4, 4, 1, 1 } })
    {
        const auto out = velk::GlassOverlay::downscale (filled (c.w, c.h, juce::Colour (0xFF336699)), c.tw, c.th);
        ASSERT_TRUE (out.isValid());
        EXPECT_EQ (out.getWidth(), c.tw) << c.w << "x" << c.h;
        EXPECT_EQ (out.getHeight(), c.th) << c.w << "x" << c.h;
        EXPECT_EQ (out.getFormat(), juce::Image::ARGB);
        // Only 1000 x 540 and 4 x 4 reach the target by two clean halvings, so the exact colour is
        // asked of them alone.
        if (c.w == 4 * c.tw && c.h == 4 * c.th)
        {
            EXPECT_EQ (out.getPixelAt (0, 0).getARGB(), 0xFF336699u) << "halving alone keeps a flat image flat";
        }
    }

    // An image without pixels gives an invalid image back, so callers can test the result instead
    // of the input.
    EXPECT_FALSE (velk::GlassOverlay::downscale ({}, 1, 1).isValid());
    EXPECT_FALSE (velk::GlassOverlay::makeBackdrop ({}).isValid());
}

TEST (GlassOverlay, HalvingAveragesEachBlockOfFourWithRounding)
{
    // 4 x 4 grey levels 0, 1, 2, 3 in each 2 x 2 block: (0 + 1 + 2 + 3 + 2) / 4 = 2
    juce::Image image (juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const auto v = (juce::uint8) ((x % 2) + 2 * (y % 2));
            image.setPixelAt (x, y, juce::Colour (v, v, v, (juce::uint8) 255));
        }

    // The plain average is 6 / 4 = 1.5, which integer division would cut to 1. Getting 2 shows
    // that half the divisor is added first.
    const auto out = velk::GlassOverlay::downscale (image, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ (out.getPixelAt (x, y).getRed(), 2);
}

TEST (GlassOverlay, BoxBlurSpreadsOverNinePixelsAndKeepsFlatLines)
{
    // One row of 21 pixels, value 90 in the middle: a nine-pixel box gives 10 each.
    juce::Image line (juce::Image::ARGB, 21, 1, true, juce::SoftwareImageType());
    line.setPixelAt (10, 0, juce::Colour ((juce::uint8) 90, (juce::uint8) 90, (juce::uint8) 90, (juce::uint8) 90));
    {
        // The inner scope ends the pixel access before getPixelAt reads the image again. The
        // scratch buffer is made for the full row length of 21.
        juce::Image::BitmapData pixels (line, juce::Image::BitmapData::readWrite);
        velk::BlurScratch scratch (21);
        velk::boxBlurRow (pixels, 0, scratch);
    }
    for (int x = 0; x < 21; ++x)
    {
        // Nine pixels reach four to each side of the middle, 10 - 4 = 6 to 10 + 4 = 14, and each
        // gets 90 / 9 = 10.
        const auto expected = (x >= 6 && x <= 14) ? 10 : 0;
        EXPECT_EQ (line.getPixelAt (x, 0).getAlpha(), expected) << "x " << x;
    }

    // A single pixel keeps its value: nine copies of itself divided by nine.
    auto dot = filled (1, 1, juce::Colour (0xFF503214));
    velk::GlassOverlay::blurPass (dot);
    EXPECT_EQ (dot.getPixelAt (0, 0).getARGB(), 0xFF503214u);

    // Edges repeat: a flat column stays flat up to its ends.
    auto column = filled (1, 30, juce::Colour (0xFF808080));
    velk::GlassOverlay::blurPass (column);
    EXPECT_EQ (column.getPixelAt (0, 0).getARGB(), 0xFF808080u);
    EXPECT_EQ (column.getPixelAt (0, 29).getARGB(), 0xFF808080u);
}

TEST (GlassOverlay, ProcessWideSettings)
{
    // Only EXPECT checks stand between here and the restoring lines. An ASSERT that failed would
    // return early and leave the changed settings to later tests.
    const auto oldAccent = velk::getGlassAccentColour();
    const auto oldStrength = velk::getGlassStrength();

    for (const auto& [in, stored] : { std::pair { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.86f, 0.86f } })
    {
        velk::setGlassStrength (in);
        EXPECT_FLOAT_EQ (velk::getGlassStrength(), stored);
    }

    velk::setGlassAccentColour (velk::theme::gold);
    EXPECT_EQ (velk::contrastTextColour(), velk::theme::abyssTint) << "bright accent: dark text";
    velk::setGlassAccentColour (velk::theme::brick);
    EXPECT_EQ (velk::contrastTextColour(), juce::Colours::white) << "dark accent: white text";
    EXPECT_EQ (velk::glassAccentColour(), velk::theme::brick);

    // Strengths outside 0 to 1 are clamped rather than wrapped, so 2.0 is fully opaque and -1.0
    // fully clear.
    EXPECT_EQ (velk::shadeColour (2.0f).getAlpha(), 255);
    EXPECT_EQ (velk::mistColour (-1.0f).getAlpha(), 0);

    velk::setGlassAccentColour (oldAccent);
    velk::setGlassStrength (oldStrength);
}

TEST (GlassOverlay, CentresTheContentAndPlacesTheCloseButton)
{
    OverlayRig rig;
    // Centred means (1000 - 400) / 2 = 300 across and (540 - 300) / 2 = 120 down.
    EXPECT_EQ (rig.overlay->getContentBounds(), juce::Rectangle<int> (300, 120, 400, 300));
    EXPECT_EQ (rig.overlay->getContent()->getBounds(), rig.overlay->getContentBounds());

    auto* close = rig.overlay->getChildComponent (1);
    ASSERT_NE (close, nullptr);
    // The 28 pixel button sits 14 in from the card's top right corner: 300 + 400 - 14 - 28 = 658
    // and 120 + 14 = 134.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (658, 134, 28, 28));
    EXPECT_EQ (close->getName(), "close");

    OverlayRig huge ({ 1180, 560 });
    // Content larger than the parent is neither shrunk nor pushed back inside: (1000 - 1180) / 2 =
    // -90.
    EXPECT_EQ (huge.overlay->getContentBounds(), juce::Rectangle<int> (-90, -10, 1180, 560)) << "still centred";

    EXPECT_TRUE (rig.overlay->getBackdrop().isValid());
    EXPECT_EQ (rig.overlay->getBackdrop().getWidth(), 250);
    EXPECT_EQ (rig.overlay->getBackdrop().getHeight(), 135);
}

TEST (GlassOverlay, CloseRequests)
{
    OverlayRig rig;
    const auto escape = [] (juce::ModifierKeys mods) { return juce::KeyPress (juce::KeyPress::escapeKey, mods, 0); };

    struct KeyCase { juce::KeyPress key; bool used; };
    // Only a bare Escape is used. With a modifier held the key is reported as unused, so it can
    // travel on to someone else.
    for (const auto& c : { KeyCase { escape ({}), true },
                           KeyCase { escape (juce::ModifierKeys::shiftModifier), false },
                           KeyCase { escape (juce::ModifierKeys::ctrlModifier), false },
                           KeyCase { escape (juce::ModifierKeys::altModifier), false },
                           KeyCase { juce::KeyPress ('a'), false } })
    {
        const auto before = rig.closeRequests;
        EXPECT_EQ (rig.overlay->keyPressed (c.key), c.used) << c.key.getTextDescription();
        EXPECT_EQ (rig.closeRequests - before, c.used ? 1 : 0);
    }

    struct PressCase { float x, y; bool closes; };
    // The card covers 300 to 700 by 120 to 420. Its left and top edges belong to it and its right
    // and bottom edges do not, so 699.5 is inside and 700 already closes.
    for (const auto c : { PressCase { 500, 270, false }, PressCase { 300, 120, false }, PressCase { 699.5f, 419.5f, false },
                          PressCase { 700, 270, true }, PressCase { 500, 420, true }, PressCase { 10, 10, true } })
    {
        const auto before = rig.closeRequests;
        rig.press (c.x, c.y);
        EXPECT_EQ (rig.closeRequests - before, c.closes ? 1 : 0) << c.x << ", " << c.y;
    }

    auto* close = dynamic_cast<juce::Button*> (rig.overlay->getChildComponent (1));
    ASSERT_NE (close, nullptr);
    const auto before = rig.closeRequests;
    // triggerClick only posts the click, so the message loop has to run before the request is
    // counted.
    close->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (rig.closeRequests - before, 1);
}

TEST (GlassOverlay, WithoutACloseRequestNothingCloses)
{
    OverlayRig rig ({ 400, 300 }, false);
    EXPECT_FALSE (rig.overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    rig.press (5, 5); // must not crash
    SUCCEED();
}

TEST (GlassOverlay, PaintsVeilAndTintedCard)
{
    const auto oldStrength = velk::getGlassStrength();
    velk::setGlassStrength (0.86f);

    OverlayRig rig;
    juce::Image image (juce::Image::ARGB, 1000, 540, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // Calling paint directly draws the parent's colour and the overlay's own layers but no
        // children, so neither content nor close button covers the sampled points.
        rig.parent.paint (g);
        rig.overlay->paint (g);
    }

    // Outside the card: the parent under a veil of black at 0x59.
    const auto outside = image.getPixelAt (20, 20);
    const auto blue = juce::Colour (0xFF2060A0);
    // The blue of 0xA0 is 160 and the veil lets 166 of 255 parts through, 160 x 166 / 255 = 104,
    // with 2 allowed for rounding.
    EXPECT_NEAR (outside.getBlue(), blue.getBlue() * (255 - 0x59) / 255, 2);

    // Inside the card: dominated by the dark tint at 0.86, so far darker than the parent.
    const auto inside = image.getPixelAt (500, 400);
    EXPECT_LT (inside.getBlue(), 90);
    EXPECT_GT (inside.getBlue(), velk::theme::nightTint.getBlue()) << "some of the blue backdrop shows through";

    // The shadow falls below the card, not above it.
    EXPECT_LT (image.getPixelAt (500, 430).getBrightness(), image.getPixelAt (500, 110).getBrightness());

    velk::setGlassStrength (oldStrength);
}

TEST (GlassOverlay, DisabledButtonsPaintAtFortyPercent)
{
    const auto fillAlpha = [] (bool enabled, bool accent)
    {
        juce::Image image (juce::Image::ARGB, 120, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // The image starts out transparent and the button has no text, so the alpha in the middle
        // is that of the button's fill.
        velk::paintGlassButton (g, { 0, 0, 120, 40 }, {}, false, false, enabled, accent, false, 14.0f);
        return image.getPixelAt (60, 20).getAlpha();
    };

    // The tolerance of 1.5 covers alpha being rounded to whole numbers, both in the full value and
    // in its 40 percent.
    EXPECT_NEAR (fillAlpha (false, true), fillAlpha (true, true) * 0.4, 1.5);
    EXPECT_NEAR (fillAlpha (false, false), fillAlpha (true, false) * 0.4, 1.5);
    EXPECT_EQ (fillAlpha (true, true), velk::getGlassAccentColour().getAlpha());
}
} // namespace
