#pragma once

// Where an overlay sits over the editor's canvas: its content fitted at the common
// scale. Pure arithmetic, any thread.

#include <juce_graphics/juce_graphics.h>

namespace vindral::ui
{
/** The overlay's scale and its bounds in canvas units before that scale. */
struct OverlayFit
{
    float scale = 1.0f;
    juce::Rectangle<int> bounds;
};

/** Contents are fitted into 976 x 528 and never drawn larger than 0.8228571 of their
    own size; the overlay covers the whole canvas at that scale. */
inline OverlayFit overlayFit (juce::Point<int> contentSize, juce::Point<int> canvasSize)
{
    constexpr float fitWidth = 976.0f;
    constexpr float fitHeight = 528.0f;
    constexpr float maxScale = 0.8228571f;

    const auto e = juce::jmin (fitWidth / (float) contentSize.x, fitHeight / (float) contentSize.y, maxScale);
    return { e, { 0, 0, juce::roundToInt ((float) canvasSize.x / e), juce::roundToInt ((float) canvasSize.y / e) } };
}
} // namespace vindral::ui
