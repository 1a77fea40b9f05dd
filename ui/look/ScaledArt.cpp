#include "ScaledArt.h"

#include <cmath>

namespace vindral::ui
{
namespace
{
/** Scales closer than this are the same scale. */
constexpr float sameScale = 0.0005f;

bool isSameScale (float a, float b) noexcept
{
    return std::abs (a - b) < sameScale;
}
} // namespace

bool ScaledArt::isNative (float deviceScale, int density) noexcept
{
    return isSameScale (deviceScale, (float) density);
}

ScaledArt::Generation& ScaledArt::generationFor (float deviceScale)
{
    if (isSameScale (current.scale, deviceScale))
        return current;

    if (isSameScale (previous.scale, deviceScale))
    {
        std::swap (current, previous);
        return current;
    }

    // A new scale: what was current becomes the spare copy, the older one goes.
    previous = std::move (current);
    current = Generation();
    current.scale = deviceScale;
    return current;
}

void ScaledArt::draw (juce::Graphics& g, const juce::String& key, const juce::Image& image,
                      juce::Rectangle<int> source, juce::Rectangle<float> destination, float deviceScale)
{
    if (image.isNull() || source.isEmpty() || destination.isEmpty() || deviceScale <= 0.0f)
        return;

    auto& generation = generationFor (deviceScale);
    const auto scale = generation.scale;

    // Where the art lands, in source pixels -> units -> device pixels.
    const auto placement = juce::AffineTransform::scale (destination.getWidth() / (float) source.getWidth(),
                                                         destination.getHeight() / (float) source.getHeight())
                               .translated (destination.getX(), destination.getY())
                               .scaled (scale);

    auto it = generation.copies.find (key);

    if (it == generation.copies.end())
    {
        Copy copy;
        copy.pixels = (destination * scale).getSmallestIntegerContainer();
        copy.image = juce::Image (juce::Image::ARGB, juce::jmax (1, copy.pixels.getWidth()),
                                  juce::jmax (1, copy.pixels.getHeight()), true, juce::SoftwareImageType());
        {
            juce::Graphics resample (copy.image);
            resample.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            resample.drawImageTransformed (image.getClippedImage (source),
                                           placement.translated ((float) -copy.pixels.getX(), (float) -copy.pixels.getY()));
        }

        if (generation.copies.size() >= maxCopies)
            for (auto old = generation.copies.begin(); old != generation.copies.end();)
                old = old->first.containsChar (frameMark) ? generation.copies.erase (old) : std::next (old);

        it = generation.copies.emplace (key, std::move (copy)).first;
    }

    // Back from device pixels to units. The copy sits on whole device pixels, and
    // with low quality JUCE copies them to the nearest whole pixel without
    // resampling them again (rounding errors of the scale and back cannot tip it).
    const auto& copy = it->second;
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (copy.image, juce::AffineTransform::translation ((float) copy.pixels.getX(),
                                                                          (float) copy.pixels.getY())
                                            .scaled (1.0f / scale));
}

int ScaledArt::size() const noexcept
{
    return (int) (current.copies.size() + previous.copies.size());
}
} // namespace vindral::ui
