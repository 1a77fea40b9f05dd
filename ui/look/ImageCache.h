#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <mutex>

/** The process-wide cache of decoded front-panel images.

    Panels look images up on the message thread; the last processor to be
    destroyed empties the cache from whatever thread destroys it. Every access
    goes through the cache's own lock, so a clear never races a lookup.
*/
namespace vindral::ui
{
struct ImageCache
{
    std::mutex lock;
    std::map<juce::String, juce::Image> images; ///< file name -> image (a null image is remembered too)
};

/** The cache map, created on first use. */
ImageCache& imageCache();

/** Removes every entry. Any thread. */
void clearImageCache();

/** Counts a live processor (its constructor). Any thread. */
void retainImageCache();

/** Counts a processor less (its destructor); the last one empties the cache. */
void releaseImageCache();

/** The number of live processors counted by retain/release. */
int liveImageCacheUsers();
} // namespace vindral::ui
