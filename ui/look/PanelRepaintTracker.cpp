/*
 * Keeps a copy of what was last shown, compares each refresh with it and collects the rectangles
 * that differ. begin opens a round and may mark everything as changed, the calls after it update
 * the copies and add areas, and finish hands the collection over and empties it.
 * areaHiddenByCovers is separate and keeps no state.
 */
#include "PanelRepaintTracker.h"

#include "OpaqueCover.h"

#include <cmath>

namespace vindral::ui
{
void PanelRepaintTracker::begin (float dimLevel, bool secondSet, int channelMode, size_t numControls)
{
    dirty.clear();
    everything = false;

    if (dimLevel != shownDimLevel || secondSet != shownSecondSet || channelMode != shownChannelMode
        || shownControls.size() != numControls)
    {
        shownDimLevel = dimLevel;
        shownSecondSet = secondSet;
        shownChannelMode = channelMode;
        // Blank looks have frame -1 and shapes are forgotten, so that each counts as changed when
        // next reported.
        shownControls.assign (numControls, {});
        shownShapes.clear();
        everything = true;
    }
}

bool PanelRepaintTracker::control (size_t index, ControlLook look)
{
    jassert (index < shownControls.size());
    auto& shown = shownControls[index];
    const auto changed = look.frame != shown.frame || look.value != shown.value;

    if (look.bubbleArea != shown.bubbleArea || look.bubbleText != shown.bubbleText)
    {
        // The old area has to be repainted too, or a bubble that moved or vanished would leave its
        // image behind. An empty area adds nothing.
        dirty.add (shown.bubbleArea);
        dirty.add (look.bubbleArea);
    }

    shown = std::move (look);
    return changed;
}

bool PanelRepaintTracker::shapeMark (int band, int shape)
{
    // Grows on demand: band 3 on an empty list makes four entries. The -1 makes even shape 0 count
    // as new the first time.
    if (shownShapes.size() <= (size_t) band)
        shownShapes.resize ((size_t) band + 1, -1);

    if (shape == shownShapes[(size_t) band])
        return false;

    shownShapes[(size_t) band] = shape;
    return true;
}

void PanelRepaintTracker::add (juce::Rectangle<int> area)
{
    dirty.add (area);
}

bool PanelRepaintTracker::curvesMayHaveMoved (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                              double sampleRate)
{
    auto moved = (int) seenParameterValues.size() != parameters.size();

    seenParameterValues.resize ((size_t) parameters.size());

    // The loop does not stop at the first difference: a value left unrecorded would be reported as
    // moved again on the next refresh.
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto value = parameters.getUnchecked (i)->getValue();

        if (value != seenParameterValues[(size_t) i])
        {
            seenParameterValues[(size_t) i] = value;
            moved = true;
        }
    }

    if (sampleRate != seenSampleRate)
    {
        seenSampleRate = sampleRate;
        moved = true;
    }

    return moved || everything;
}

void PanelRepaintTracker::curves (std::vector<float> points, juce::Rectangle<int> area)
{
    // A parameter can move without changing the curves; comparing the points avoids a repaint
    // then.
    if (points != shownCurve)
    {
        shownCurve = std::move (points);
        dirty.add (area);
    }
}

juce::RectangleList<int> PanelRepaintTracker::finish (juce::Rectangle<int> bounds)
{
    juce::RectangleList<int> areas;

    if (everything)
        areas = bounds;
    else
        areas.swapWith (dirty);

    dirty.clear();
    areas.clipTo (bounds);
    return areas;
}

juce::RectangleList<int> areaHiddenByCovers (const juce::Component& component)
{
    juce::RectangleList<int> hidden;
    auto* parent = component.getParentComponent();

    if (parent == nullptr)
        return hidden;

    // Later children lie in front in JUCE, so the search starts just after the component itself.
    for (int i = parent->getIndexOfChildComponent (&component) + 1; i < parent->getNumChildComponents(); ++i)
    {
        auto* sibling = parent->getChildComponent (i);
        const auto* cover = dynamic_cast<const velk::OpaqueCover*> (sibling);

        if (cover == nullptr || ! sibling->isVisible())
            continue;

        for (const auto& area : cover->getOpaqueArea())
        {
            // Only whole pixels inside the opaque area count: round inwards.
            const auto a = component.getLocalPoint (sibling, area.getTopLeft());
            // With opposite corners converted, an area from 10.3 to 20.7 hides pixels 11 up to 20.
            // One from 10.3 to 10.8 gives left 11 and right 10, which is empty and dropped.
            const auto b = component.getLocalPoint (sibling, area.getBottomRight());
            const auto inner = juce::Rectangle<int>::leftTopRightBottom (
                (int) std::ceil (juce::jmin (a.x, b.x)), (int) std::ceil (juce::jmin (a.y, b.y)),
                (int) std::floor (juce::jmax (a.x, b.x)), (int) std::floor (juce::jmax (a.y, b.y)));

            if (! inner.isEmpty())
                hidden.add (inner);
        }
    }

    return hidden;
}
} // namespace vindral::ui
