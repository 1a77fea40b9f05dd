#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velk
{
/** A component laid over the editor's view (an overlay, a card) that hides part of
    what lies beneath it completely. Components beneath ask their visible covering
    siblings for that area and skip repainting under it: nobody could see it, and
    when the cover goes away JUCE repaints the area it leaves.

    Message thread only. */
class OpaqueCover
{
public:
    virtual ~OpaqueCover() = default;

    /** The parts of this component, in its own coordinates, that are painted fully
        opaque (anti-aliased edges excluded); empty when none. */
    virtual juce::RectangleList<float> getOpaqueArea() const = 0;
};
} // namespace velk
