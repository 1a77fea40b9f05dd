#include "ShadowCache.h"

#include <cmath>
#include <list>

namespace velk::parts
{
namespace
{
/** Masks kept at most: a card and its buttons and fields need a handful each. */
constexpr size_t maxMasks = 48;

/** A mask resampled to the device pixels it covers at one display scale and place. */
struct DeviceCopy
{
    float scale = 0.0f;
    juce::Point<int> at;          ///< where the mask was drawn, in units
    juce::Rectangle<int> pixels;  ///< the device pixels it covers
    juce::Image image;            ///< single channel
};

struct Mask
{
    juce::Path shape;             ///< the path moved so that the mask's top left is (0, 0)
    int radius = 0;
    juce::Rectangle<int> size;    ///< the mask's bounds at (0, 0)
    juce::Image image;            ///< single channel, blurred
    std::list<DeviceCopy> copies; ///< for scales other than 1, most recently used first
};

/** Device copies kept per mask (the same shape drawn in a few places or scales). */
constexpr size_t maxCopies = 4;

/** The kept masks, most recently used first; released when JUCE shuts down on the
    message thread (a later paint makes a new list). */
struct KeptMasks final : private juce::DeletedAtShutdown
{
    ~KeptMasks() override { instance() = nullptr; }

    static KeptMasks*& instance()
    {
        static KeptMasks* kept = nullptr;
        return kept;
    }

    std::list<Mask> list;
};

std::list<Mask>& masks()
{
    auto*& kept = KeptMasks::instance();

    if (kept == nullptr)
        kept = new KeptMasks();

    return kept->list;
}

/** One pass of the three-tap blur along a line of n pixels, `step` bytes apart: each
    pixel becomes the rounded mean of itself and its neighbours (a missing neighbour
    counts as 0), which is DropShadow's blur. */
void blurLine (juce::uint8* d, int n, int step) noexcept
{
    juce::uint32 last = d[0];
    d[0] = (juce::uint8) ((d[0] + d[step] + 1) / 3);
    d += step;

    for (int i = 0; i < n - 2; ++i)
    {
        const juce::uint32 current = d[0];
        d[0] = (juce::uint8) ((last + current + d[step] + 1) / 3);
        d += step;
        last = current;
    }

    d[0] = (juce::uint8) ((last + d[0] + 1) / 3);
}

/** DropShadow's blur for a radius: 2 x radius passes over every row, then as many
    over every column. */
void blurMask (juce::Image& image, int radius)
{
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    const auto passes = 2 * radius;

    for (int y = 0; y < bits.height; ++y)
        for (int i = 0; i < passes; ++i)
            blurLine (bits.getLinePointer (y), bits.width, bits.pixelStride);

    for (int x = 0; x < bits.width; ++x)
        for (int i = 0; i < passes; ++i)
            blurLine (bits.getPixelPointer (x, 0), bits.height, bits.lineStride);
}

Mask& maskFor (const juce::Path& shape, int radius, juce::Rectangle<int> size)
{
    auto& kept = masks();

    for (auto it = kept.begin(); it != kept.end(); ++it)
    {
        if (it->radius == radius && it->size == size && it->shape == shape)
        {
            kept.splice (kept.begin(), kept, it); // most recently used first
            return kept.front();
        }
    }

    Mask mask { shape, radius, size, juce::Image (juce::Image::SingleChannel, size.getWidth(), size.getHeight(), true,
                                                  juce::SoftwareImageType()), {} };
    {
        juce::Graphics g (mask.image);
        g.setColour (juce::Colours::white);
        g.fillPath (shape);
    }
    blurMask (mask.image, radius);

    kept.push_front (std::move (mask));

    if (kept.size() > maxMasks)
        kept.pop_back();

    return kept.front();
}

/** The mask drawn at `at` (units) resampled once to device pixels at the scale, the
    way drawing it there would resample it on every paint. */
const DeviceCopy& deviceCopyOf (Mask& mask, juce::Point<int> at, float scale)
{
    auto& copies = mask.copies;

    for (auto it = copies.begin(); it != copies.end(); ++it)
    {
        if (it->at == at && std::abs (it->scale - scale) < 0.0005f)
        {
            copies.splice (copies.begin(), copies, it);
            return copies.front();
        }
    }

    DeviceCopy copy;
    copy.scale = scale;
    copy.at = at;
    copy.pixels = (mask.size.withPosition (at).toFloat() * scale).getSmallestIntegerContainer();
    copy.image = juce::Image (juce::Image::SingleChannel, juce::jmax (1, copy.pixels.getWidth()),
                              juce::jmax (1, copy.pixels.getHeight()), true, juce::SoftwareImageType());
    {
        juce::Graphics g (copy.image);
        g.setColour (juce::Colours::white);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (mask.image,
                                juce::AffineTransform::translation ((float) at.x, (float) at.y)
                                    .scaled (scale)
                                    .translated ((float) -copy.pixels.getX(), (float) -copy.pixels.getY()),
                                true);
    }

    copies.push_front (std::move (copy));

    if (copies.size() > maxCopies)
        copies.pop_back();

    return copies.front();
}
} // namespace

void drawShadowForPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                        std::optional<juce::Rectangle<int>> within)
{
    if (radius <= 0)
        return;

    auto area = path.getBounds().getSmallestIntegerContainer().expanded (radius + 1);

    if (within.has_value())
        area = area.getIntersection (within->expanded (radius + 1));

    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return;

    auto shape = path;
    shape.applyTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));

    auto& mask = maskFor (shape, radius, area.withZeroOrigin());
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (std::abs (scale - 1.0f) < 0.0005f)
    {
        g.setColour (colour);
        g.drawImageAt (mask.image, area.getX(), area.getY(), true);
        return;
    }

    // At any other scale the mask would be resampled on every paint: copy the
    // pixels resampled once instead (low quality: to the nearest whole pixel).
    const auto& copy = deviceCopyOf (mask, area.getPosition(), scale);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.setColour (colour);
        g.drawImageTransformed (copy.image, juce::AffineTransform::translation ((float) copy.pixels.getX(), (float) copy.pixels.getY())
                                                .scaled (1.0f / scale),
                                true);
    }

    // Like DropShadow, leave the shadow's colour as the current one (what is drawn
    // next at the current opacity depends on it).
    g.setColour (colour);
}

int cachedShadowCount()
{
    const auto* kept = KeptMasks::instance();
    return kept != nullptr ? (int) kept->list.size() : 0;
}

void clearShadowCache()
{
    if (auto* kept = KeptMasks::instance())
        kept->list.clear();
}
} // namespace velk::parts
