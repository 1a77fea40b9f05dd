// Shadows drawn from cached masks: the same pixels as JUCE's DropShadow in a full
// paint at 100 % and within a level at other scales, the same pixels in a partial
// repaint as in a full one, one mask per shape and radius however often it is
// drawn, and the shadow's colour left current afterwards as DropShadow leaves it.

#include "ui/look/ShadowCache.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
juce::Path card()
{
    juce::Path p;
    p.addRoundedRectangle (juce::Rectangle<float> (60.0f, 48.0f, 240.0f, 150.0f), 10.0f);
    return p;
}

/** The picture a paint leaves on white at a scale, clipped to an area (units) when given. */
juce::Image paintAt (float scale, const std::function<void (juce::Graphics&)>& paint,
                     juce::Rectangle<int> clip = {})
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (360 * scale), juce::roundToInt (260 * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.addTransform (juce::AffineTransform::scale (scale));

    if (! clip.isEmpty())
        g.reduceClipRegion (clip);

    paint (g);
    return image;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()));
        }
    return largest;
}

const auto shade = juce::Colours::black.withAlpha (0.73f);

TEST (ShadowCache, DrawsWhatDropShadowDraws)
{
    for (const auto scale : { 1.0f, 1.25f, 10.0f / 9.0f, 2.0f })
    {
        const auto direct = paintAt (scale, [] (juce::Graphics& g) { juce::DropShadow (shade, 20, {}).drawForPath (g, card()); });
        const auto cached = paintAt (scale, [] (juce::Graphics& g) { velk::parts::drawShadowForPath (g, card(), shade, 20); });
        EXPECT_LE (largestDifference (direct, cached), scale == 1.0f ? 0 : 1) << scale;
    }
}

TEST (ShadowCache, APartialRepaintShowsThePixelsOfAFullOne)
{
    // Where JUCE's shadow depends on the clip, the cached one does not.
    const juce::Rectangle<int> strip (250, 0, 30, 260);
    const auto full = paintAt (1.25f, [] (juce::Graphics& g) { velk::parts::drawShadowForPath (g, card(), shade, 20); });
    const auto part = paintAt (1.25f, [] (juce::Graphics& g) { velk::parts::drawShadowForPath (g, card(), shade, 20); }, strip);

    const auto pixels = (strip.toFloat() * 1.25f).getSmallestIntegerContainer().reduced (1);
    int differing = 0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            differing += full.getPixelAt (x, y) != part.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

TEST (ShadowCache, OneMaskPerShapeAndRadius)
{
    velk::parts::clearShadowCache();

    auto moved = card();
    moved.applyTransform (juce::AffineTransform::translation (17.0f, -9.0f)); // whole units: the same mask

    paintAt (1.0f, [&] (juce::Graphics& g)
    {
        for (int i = 0; i < 10; ++i)
        {
            velk::parts::drawShadowForPath (g, card(), shade, 20);
            velk::parts::drawShadowForPath (g, moved, shade, 20);
        }
    });
    EXPECT_EQ (velk::parts::cachedShadowCount(), 1);

    paintAt (1.0f, [] (juce::Graphics& g) { velk::parts::drawShadowForPath (g, card(), shade, 6); });
    EXPECT_EQ (velk::parts::cachedShadowCount(), 2) << "another radius is another mask";
}

TEST (ShadowCache, LeavesTheShadowColourCurrentAsDropShadowDoes)
{
    // What is drawn next at the current opacity comes out the same.
    juce::Image dot (juce::Image::RGB, 20, 20, true);
    dot.clear (dot.getBounds(), juce::Colours::red);

    for (const auto scale : { 1.0f, 1.25f })
    {
        const auto direct = paintAt (scale, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::blue.withAlpha (0.3f));
            juce::DropShadow (shade, 20, {}).drawForPath (g, card());
            g.drawImageAt (dot, 100, 100);
        });
        const auto cached = paintAt (scale, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::blue.withAlpha (0.3f));
            velk::parts::drawShadowForPath (g, card(), shade, 20);
            g.drawImageAt (dot, 100, 100);
        });
        EXPECT_LE (largestDifference (direct, cached), 1) << scale;
    }
}
} // namespace
