#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

/** The process-wide cache of decoded front-panel images.

    Panels look images up on the message thread; the last processor to be destroyed
    empties the cache (clearImageCache) from whatever thread destroys it. Every access
    goes through the cache's own lock, images are handed out as reference-counted
    copies (a clear never pulls pixels from under a paint), and the live-processor
    count changes under a lock that the last processor holds until its clear is done,
    so a processor created while the last one goes away never loses images decoded
    for it.
*/
namespace vindral::ui
{
class ImageCache
{
public:
    /** The cached image of the file name; on a miss, decode (called outside the lock)
        makes it and it is kept, unless the cache was emptied meanwhile. Any thread. */
    juce::Image get (const juce::String& fileName, const std::function<juce::Image (const juce::String&)>& decode);

    /** The entry of the file name without decoding: none, or the image (a null image
        for a file remembered as missing). Any thread. */
    std::optional<juce::Image> find (const juce::String& fileName) const;

    /** The number of entries. Any thread. */
    size_t size() const;

    /** Removes every entry; the images are released outside the lock. Any thread. */
    void clear();

private:
    mutable std::mutex lock;
    std::map<juce::String, juce::Image> images; ///< file name -> image (a null image is remembered too)
    juce::uint64 generation = 0;                ///< bumped by every clear; guarded by lock
};

/** The process-wide cache, created on first use. */
ImageCache& imageCache();

/** Removes every entry. Any thread. */
void clearImageCache();

/** Counts a live processor (its constructor). Any thread. */
void retainImageCache();

/** Counts a processor less (its destructor); the last one empties the cache with
    clearImageCache. Any thread. */
void releaseImageCache();

/** The number of live processors counted by retain/release. Any thread. */
int liveImageCacheUsers();

/** Makes retain/release the processors' display count (kalvex::lifetime). The
    plug-in entry calls it at start-up. Any thread. */
void installImageCacheCount();

/** The decoded panel image of the file name + ("_2x." when highResolution, else "_1x.")
    + extension ("bg", "jpg", true gives "bg_2x.jpg"), decoded once and cached; a null
    image when there is no such resource or it does not decode (remembered as null
    until the cache is emptied). Message thread (safe on any thread). */
juce::Image panelImage (const juce::String& name, const juce::String& extension, bool highResolution);

/** The decoded panel image of a resource file name ("bg_075x.jpg"), cached the same way. */
juce::Image panelImageFile (const juce::String& fileName);

/** The pixels per panel unit of the art made for 75 % ("bg_075x.jpg" and the lamp
    frames "<part>_075x.png"), whose small print stays as many pixels high as that of
    the 1x art. */
inline constexpr float threeQuarterArtScale = 0.75f;

/** The smallest text size, in panel units, where the art for 75 % is used: the
    9 pixels of the 1x art's smallest text. */
inline constexpr float threeQuarterTextFloor = 9.0f / threeQuarterArtScale;

/** Whether a paint at the physical pixel scale uses the art made for 75 % (below 0.9). */
bool usesThreeQuarterArt (float physicalPixelScale) noexcept;

/** The background for a paint at a physical pixel scale: "bg_2x.jpg" above 1.01,
    the art made for 75 % ("bg_075x.jpg") below 0.9, else "bg_1x.jpg". */
juce::Image panelBackground (float physicalPixelScale);

/** The frames of a lamp or switch made for 75 % ("<part>_075x.png") when a paint at the
    physical pixel scale uses that art and the part has them, else a null image. Each
    frame covers the device pixels the part's box touches at 0.75 pixels per unit
    (`threeQuarterArtPixels`). */
juce::Image panelThreeQuarterFrames (const juce::String& partName, float physicalPixelScale);

/** The device pixels a box in panel units touches at 0.75 pixels per unit: where a
    frame made for 75 % lands. */
juce::Rectangle<int> threeQuarterArtPixels (juce::Rectangle<float> box) noexcept;
} // namespace vindral::ui
