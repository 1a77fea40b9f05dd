#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** Soft shadows made once and reused.

    JUCE's DropShadow fills the path into a mask and blurs it on every paint, which
    costs far more than the rest of a card. These draw the very same shadow (the
    same mask, the same blur, composited the same way, the shadow's colour left
    current afterwards as DropShadow leaves it) from masks made once per shape and
    radius (a shape moved by whole pixels is the same shape) and kept in a small
    process-wide cache. At display scales other than 1 the mask is also resampled
    once to device pixels (per place it is drawn) instead of on every paint. Unlike
    DropShadow the mask never depends on the region being repainted, so a partial
    repaint shows the same pixels as a full one.

    Message thread only (painting). */
namespace velk::parts
{
/** The shadow `juce::DropShadow (colour, radius, {}).drawForPath` draws in a full
    paint. With `within`, the mask is limited to that area grown by radius + 1, as
    DropShadow limits it to the clip bounds (an inner shadow, whose frame reaches
    far outside what it draws, passes the clip bounds to draw what it always drew). */
void drawShadowForPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                        std::optional<juce::Rectangle<int>> within = std::nullopt);

/** The number of masks kept. */
int cachedShadowCount();

/** Drops every kept mask. */
void clearShadowCache();
} // namespace velk::parts
