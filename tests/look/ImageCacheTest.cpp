/*
 * Checks the process-wide cache of decoded panel images: which variant a request picks, that
 * misses are remembered, and when the cache is emptied. Each live KalvexProcessor counts as a
 * user, and the entries go when the count falls to zero. Because cache and count are shared by the
 * whole process, the tests that count entries clear the cache first, and the user counts hold only
 * while no other processor is alive.
 */
#include "core/KalvexProcessor.h"
#include "ui/look/ImageCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
size_t cachedEntries()
{
    return vindral::ui::imageCache().size();
}

bool cachedAsNull (const juce::String& fileName)
{
    // Tells a name that was looked up and not found (an entry holding a null image) from one that
    // was not asked for (no entry).
    const auto entry = vindral::ui::imageCache().find (fileName);
    return entry.has_value() && entry->isNull();
}

TEST (ImageCache, PicksTheVariantByResolutionAndDecodesOnce)
{
    // The last argument picks the variant: false gives 28 by 56 pixels, true exactly twice that
    // each way.
    const auto small = vindral::ui::panelImage ("eqin", "png", false);
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (0, 0, 28, 56));
    EXPECT_EQ (vindral::ui::panelImage ("eqin", "png", true).getBounds(), juce::Rectangle<int> (0, 0, 56, 112));

    // the same pixels come back, not a second decode
    const auto again = vindral::ui::panelImage ("eqin", "png", false);
    // Compares the identity of the shared pixel data, not the colours. As "small" still holds its
    // data, a second decode would have to sit at another address.
    EXPECT_EQ (again.getPixelData(), small.getPixelData());
}

TEST (ImageCache, RemembersMissingImagesAsNull)
{
    vindral::ui::clearImageCache();

    EXPECT_TRUE (vindral::ui::panelImage ("band9", "png", false).isNull());
    EXPECT_TRUE (cachedAsNull ("band9_1x.png"));
    EXPECT_TRUE (vindral::ui::panelImage ("band9", "png", false).isNull());
    // Both requests share one null entry, so a repeated miss does not make the cache grow.
    EXPECT_EQ (cachedEntries(), 1u);

    EXPECT_TRUE (vindral::ui::panelImage ("bg", "JPG", false).isNull()) << "file names are case-sensitive";
    EXPECT_TRUE (cachedAsNull ("bg_1x.JPG"));
}

TEST (ImageCache, EmptiedOnlyWhenTheLastProcessorGoes)
{
    vindral::ui::clearImageCache();
    auto first = std::make_unique<KalvexProcessor>();
    auto second = std::make_unique<KalvexProcessor>();
    EXPECT_EQ (vindral::ui::liveImageCacheUsers(), 2);

    ASSERT_TRUE (vindral::ui::panelImage ("bg", "jpg", false).isValid());
    EXPECT_EQ (cachedEntries(), 1u);

    first.reset();
    EXPECT_EQ (cachedEntries(), 1u);

    second.reset();
    EXPECT_EQ (vindral::ui::liveImageCacheUsers(), 0);
    EXPECT_EQ (cachedEntries(), 0u);

    // a new processor and panel decode afresh
    const KalvexProcessor third;
    // "third" has to live past these checks, since its destruction takes the user count back to
    // zero and empties the cache.
    EXPECT_TRUE (vindral::ui::panelImage ("bg", "jpg", false).isValid());
    EXPECT_EQ (cachedEntries(), 1u);
}

TEST (ImageCache, ClearsOnAnotherThreadNeverPullImagesFromUnderAPaint)
{
    std::atomic<bool> stop { false };
    std::thread clearer ([&]
    {
        while (! stop)
        {
            // Each round takes the user count up and down again, so with no other user the release
            // empties the cache too, besides the explicit clear.
            vindral::ui::retainImageCache();
            vindral::ui::clearImageCache();
            vindral::ui::releaseImageCache();
        }
    });

    juce::Image canvas (juce::Image::ARGB, 40, 40, true);

    for (int i = 0; i < 300; ++i)
    {
        // Runs through four images in turn: hpf1 and lpf3 in the large variant for i = 0 and 1,
        // then both in the small one for 2 and 3. The local juce::Image shares ownership of its
        // pixels, which keeps them alive while they are drawn even if the cache drops its entry.
        const auto image = vindral::ui::panelImage (i % 2 == 0 ? "hpf1" : "lpf3", "png", (i / 2) % 2 == 0);
        ASSERT_TRUE (image.isValid());
        juce::Graphics g (canvas);
        g.drawImageAt (image, 0, 0);
    }

    // The flag must be set before the join, or the clearer would loop on and the join would not
    // return.
    stop = true;
    clearer.join();
    EXPECT_EQ (vindral::ui::liveImageCacheUsers(), 0);
}
} // namespace
