#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vindral::ui
{
/** The main panel's repaint bookkeeping: what the panel last asked to be painted,
    and, when it is to show something new, the areas whose pixels change.

    The panel compares, on every refresh, in this order: `begin` with the panel-wide
    state, `control` for each of its controls, `shapeMark` for each band (`add`ing the
    area of each that changed), `add` for what changes on every refresh (the learn
    pulse), `curvesMayHaveMoved` and, only when that says so, `curves`; then `finish`
    gives the areas to repaint (less what covers laid over the panel hide:
    `areaHiddenByCovers`). The tracker knows nothing of the panel's layout.

    Message thread only.
*/
class PanelRepaintTracker
{
public:
    /** What one control shows. */
    struct ControlLook
    {
        int frame = -1;                  ///< knob frame, or 1 for a lit lamp or toggle, 0 for a dark one
        float value = -1.0f;             ///< normalised value (the vector stand-in draws it directly)
        juce::String bubbleText;         ///< empty when there is no value bubble
        juce::Rectangle<int> bubbleArea; ///< where the bubble is painted
    };

    /** Starts a comparison with what touches the whole panel: the bypass dimming (every
        lit lamp, the curves and the shape marks), the edited band set and the channel
        mode (the curves, their caption, the knobs' bindings) and the number of controls.
        A change of any of them repaints everything and forgets what each control and
        mark showed. */
    void begin (float dimLevel, bool secondSet, int channelMode, size_t numControls);

    /** Control `index` (below the number given to `begin`) shows `look` now. A new
        bubble repaints its old and its new area; the result says whether the frame or
        the value changed, and with it the control's own area, which the caller `add`s. */
    bool control (size_t index, ControlLook look);

    /** The shape mark of band 0..6 shows `shape` now; true when that changed its area,
        which the caller `add`s. */
    bool shapeMark (int band, int shape);

    /** An area to repaint: one that changed, or one that changes on every refresh. */
    void add (juce::Rectangle<int> area);

    /** Whether the curves may look different: a parameter value or the sample rate
        moved since the last call, or everything is repainted anyway. Call it on every
        refresh: it remembers the values it saw. */
    bool curvesMayHaveMoved (const juce::Array<juce::AudioProcessorParameter*>& parameters, double sampleRate);

    /** The curves as they would be painted now (y of every point); a change repaints
        `area`. */
    void curves (std::vector<float> points, juce::Rectangle<int> area);

    /** What to repaint of a component of these bounds: all of it after a panel-wide
        change, else the areas collected since `begin`, within the bounds. */
    juce::RectangleList<int> finish (juce::Rectangle<int> bounds);

private:
    juce::RectangleList<int> dirty;
    bool everything = false;

    std::vector<ControlLook> shownControls;
    std::vector<int> shownShapes;
    std::vector<float> seenParameterValues;
    double seenSampleRate = -1.0;
    std::vector<float> shownCurve;
    float shownDimLevel = -1.0f;
    bool shownSecondSet = false;
    int shownChannelMode = -1;
};

/** The part of a component that the opaque covers (velk::OpaqueCover) laid over it
    among its later visible siblings hide, in whole pixels of its own coordinates;
    empty without a parent. */
juce::RectangleList<int> areaHiddenByCovers (const juce::Component& component);
} // namespace vindral::ui
