#include "ImageCache.h"

#include <atomic>

namespace vindral::ui
{
namespace
{
std::atomic<int> liveProcessors { 0 };
}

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
    }
    // the images are released here, outside the lock
}

void retainImageCache()
{
    liveProcessors.fetch_add (1);
}

void releaseImageCache()
{
    if (liveProcessors.fetch_sub (1) == 1)
        clearImageCache();
}

int liveImageCacheUsers()
{
    return liveProcessors.load();
}
} // namespace vindral::ui
