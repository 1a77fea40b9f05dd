#include "ImageCache.h"

#include "PanelResources.h"
#include "core/ProcessorLifetime.h"

namespace vindral::ui
{
namespace
{
juce::Image decode (const juce::String& fileName)
{
    int size = 0;
    const auto* data = findResourceByFileName (fileName, size);

    if (data == nullptr || size < 5)
        return {};

    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}
} // namespace

ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

juce::Image ImageCache::get (const juce::String& fileName, const std::function<juce::Image (const juce::String&)>& decodeFile)
{
    juce::uint64 generationBefore = 0;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (auto it = images.find (fileName); it != images.end())
            return it->second;

        generationBefore = generation;
    }

    // Decoding a filmstrip takes a while: do it outside the lock, so a clear on
    // another thread never waits for it.
    auto image = decodeFile (fileName);

    const std::lock_guard<std::mutex> guard (lock);

    if (auto it = images.find (fileName); it != images.end())
        return it->second;

    // A clear while decoding means the last processor went away: hand the image out
    // but keep the cache empty.
    if (generation == generationBefore)
        images.emplace (fileName, image);

    return image;
}

std::optional<juce::Image> ImageCache::find (const juce::String& fileName) const
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto it = images.find (fileName); it != images.end())
        return it->second;

    return std::nullopt;
}

size_t ImageCache::size() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return images.size();
}

void ImageCache::clear()
{
    std::map<juce::String, juce::Image> dropped;

    {
        const std::lock_guard<std::mutex> guard (lock);
        dropped.swap (images);
        ++generation;
    }
    // the images are released here, outside the lock
}

namespace
{
/** The live processors counted by retain/release. The last release holds the lock
    until its clear is done, so a processor counted in meanwhile waits, and what its
    panel decodes stays in the cache. */
struct LiveProcessors
{
    std::mutex lock;
    int count = 0;
};

LiveProcessors& liveProcessors()
{
    static LiveProcessors live;
    return live;
}
} // namespace

void clearImageCache()
{
    imageCache().clear();
}

void retainImageCache()
{
    auto& live = liveProcessors();
    const std::lock_guard<std::mutex> guard (live.lock);
    ++live.count;
}

void releaseImageCache()
{
    auto& live = liveProcessors();
    const std::lock_guard<std::mutex> guard (live.lock);
    jassert (live.count > 0);

    if (live.count > 0 && --live.count == 0)
        clearImageCache();
}

int liveImageCacheUsers()
{
    auto& live = liveProcessors();
    const std::lock_guard<std::mutex> guard (live.lock);
    return live.count;
}

void installImageCacheCount()
{
    kalvex::lifetime::setDisplayCount ({ &retainImageCache, &releaseImageCache });
}

juce::Image panelImage (const juce::String& name, const juce::String& extension, bool highResolution)
{
    return panelImageFile (name + (highResolution ? "_2x." : "_1x.") + extension);
}

bool usesThreeQuarterArt (float physicalPixelScale) noexcept
{
    return physicalPixelScale < 0.9f;
}

juce::Image panelThreeQuarterFrames (const juce::String& partName, float physicalPixelScale)
{
    if (! usesThreeQuarterArt (physicalPixelScale))
        return {};

    return panelImageFile (partName + "_075x.png");
}

juce::Rectangle<int> threeQuarterArtPixels (juce::Rectangle<float> box) noexcept
{
    return (box * threeQuarterArtScale).getSmallestIntegerContainer();
}

juce::Image panelBackground (float physicalPixelScale)
{
    if (usesThreeQuarterArt (physicalPixelScale))
        if (auto small = panelImageFile ("bg_075x.jpg"); small.isValid())
            return small;

    return panelImage ("bg", "jpg", physicalPixelScale > 1.01f);
}

juce::Image panelImageFile (const juce::String& fileName)
{
    return imageCache().get (fileName, decode);
}
} // namespace vindral::ui
