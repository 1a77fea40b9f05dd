#pragma once

#include "support/Pictures.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Headless rendering helpers: draw into a transparent ARGB image with JUCE's
    software renderer and look at where the ink landed. */
namespace kalvex::test
{
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

/** Writes the picture, scaled up for the eye, into the tests' output folder ("look"),
    for people to look at. */
inline void saveForViewing (const juce::Image& image, const juce::String& name, int zoom = 4)
{
    writePicture (image.rescaled (image.getWidth() * zoom, image.getHeight() * zoom, juce::Graphics::lowResamplingQuality),
                  "look", name + ".png");
}

/** Pixels whose alpha exceeds the threshold. */
inline int inkCount (const juce::Image& image, int threshold = 64)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > threshold ? 1 : 0;
    return count;
}

/** The smallest rectangle holding every pixel whose alpha exceeds the threshold. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, int threshold = 64)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > threshold)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }

    return bounds;
}
} // namespace kalvex::test
