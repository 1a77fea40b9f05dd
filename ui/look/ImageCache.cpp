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

void clearImageCache()
{
    auto& cache = imageCache();
    std::map<juce::String, juce::Image> dropped;

    {
        const std::lock_guard<std::mutex> guard (cache.lock);
        dropped.swap (cache.images);
        ++cache.generation;
    }
    // the images are released here, outside the lock
}

void retainImageCache()
{
    auto& cache = imageCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    ++cache.liveProcessors;
}

void releaseImageCache()
{
    auto& cache = imageCache();
    std::map<juce::String, juce::Image> dropped;

    {
        const std::lock_guard<std::mutex> guard (cache.lock);
        jassert (cache.liveProcessors > 0);

        if (cache.liveProcessors > 0 && --cache.liveProcessors == 0)
        {
            dropped.swap (cache.images);
            ++cache.generation;
        }
    }
}

int liveImageCacheUsers()
{
    auto& cache = imageCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    return cache.liveProcessors;
}

void installImageCacheCount()
{
    kalvex::lifetime::setDisplayCount ({ &retainImageCache, &releaseImageCache });
}

juce::Image panelImage (const juce::String& name, const juce::String& extension, bool highResolution)
{
    return panelImageFile (name + (highResolution ? "_2x." : "_1x.") + extension);
}

juce::Image panelBackground (float physicalPixelScale)
{
    if (physicalPixelScale < 0.9f)
        if (auto small = panelImageFile ("bg_075x.jpg"); small.isValid())
            return small;

    return panelImage ("bg", "jpg", physicalPixelScale > 1.01f);
}

juce::Image panelImageFile (const juce::String& fileName)
{
    auto& cache = imageCache();
    juce::uint64 generation = 0;

    {
        const std::lock_guard<std::mutex> guard (cache.lock);

        if (auto it = cache.images.find (fileName); it != cache.images.end())
            return it->second;

        generation = cache.generation;
    }

    // Decoding a filmstrip takes a while: do it outside the lock, so a clear on
    // another thread never waits for it.
    auto image = decode (fileName);

    const std::lock_guard<std::mutex> guard (cache.lock);

    if (auto it = cache.images.find (fileName); it != cache.images.end())
        return it->second;

    // A clear while decoding means the last processor went away: hand the image out
    // but keep the cache empty.
    if (cache.generation == generation)
        cache.images.emplace (fileName, image);

    return image;
}
} // namespace vindral::ui
