#include "ShadowCache.h"

#include <list>

namespace velk::parts
{
namespace
{
/** Masks kept at most: a card and its buttons and fields need a handful each. */
constexpr size_t maxMasks = 48;

struct Mask
{
    juce::Path shape;            ///< the path moved so that the mask's top left is (0, 0)
    int radius = 0;
    juce::Rectangle<int> size;   ///< the mask's bounds at (0, 0)
    juce::Image image;           ///< single channel, blurred
};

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

const juce::Image& maskFor (const juce::Path& shape, int radius, juce::Rectangle<int> size)
{
    auto& kept = masks();

    for (auto it = kept.begin(); it != kept.end(); ++it)
    {
        if (it->radius == radius && it->size == size && it->shape == shape)
        {
            kept.splice (kept.begin(), kept, it); // most recently used first
            return kept.front().image;
        }
    }

    Mask mask { shape, radius, size, juce::Image (juce::Image::SingleChannel, size.getWidth(), size.getHeight(), true,
                                                  juce::SoftwareImageType()) };
    {
        juce::Graphics g (mask.image);
        g.setColour (juce::Colours::white);
        g.fillPath (shape);
    }
    blurMask (mask.image, radius);

    kept.push_front (std::move (mask));

    if (kept.size() > maxMasks)
        kept.pop_back();

    return kept.front().image;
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

    const auto& mask = maskFor (shape, radius, area.withZeroOrigin());

    g.setColour (colour);
    g.drawImageAt (mask, area.getX(), area.getY(), true);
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
