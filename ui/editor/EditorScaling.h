#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The window scale of an editor that draws a fixed canvas through one scale
    transform: the scale rules (75 % to 200 %, fitted to the display), the resize
    limits and aspect ratio, and, under the CLAP wrapper, the host window's bounds.

    It sizes the editor and sets the view's transform; storing the scale is the
    editor's business (see windowResized). Message thread only. */
class EditorScaling
{
public:
    static constexpr float minScale = 0.75f;
    static constexpr float maxScale = 2.0f;

    /** The UI size steps. */
    static constexpr std::array<float, 5> scaleSteps { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };

    /** The display area used when no display is known. */
    static juce::Rectangle<int> fallbackUserArea() noexcept { return { 0, 0, 1920, 1040 }; }

    /** The scale a window showing a canvas of that size opens at for a wanted scale:
        100 % for a scale that is not a positive finite number, else the scale within
        75 % to 200 %; with fitToScreen, a scale above 100 % whose window does not fit
        the user area less 40 x 120 falls to the largest step not above it that
        fits, but never below 100 %. */
    static float chooseScale (float wanted, bool fitToScreen, juce::Rectangle<int> userArea, juce::Point<int> canvas);

    /** For the editor, whose view shows a canvas of that size; the editor's own
        constrainer is the one it has now. Both outlive this object. */
    EditorScaling (juce::AudioProcessorEditor& editor, juce::Component& view, juce::Point<int> canvas);

    /** Sets the resize limits (75 % to 200 % of the canvas) unless a host replaced the
        editor's own constrainer, and the canvas's aspect ratio on whatever constrainer
        is set. */
    void applyLimits();

    /** Applies a scale (see chooseScale; the display is the one the editor is on, else
        the main one): the view's transform and the editor's size. */
    void setUiScale (float scale, bool fitToScreen);

    /** The scale the window was last laid out at. */
    float getUiScale() const noexcept { return currentScale; }

    /** The editor was resized: the view follows its width. True when the size came from
        outside (the corner, the host) and changed the scale; the caller then stores it. */
    bool windowResized();

    /** True exactly once: at the first call at which the editor has a native window
        (its own or a parent's). The caller then applies the scale again, fitted, from a
        posted message, once the window shows on its display. */
    bool firstWindow();

    /** Under the CLAP wrapper: re-applies the bounds of the host window the editor
        sits in, once per native window. */
    void applyHostWindowScale();

private:
    juce::AudioProcessorEditor& editor;
    juce::Component& view;
    const juce::Point<int> canvas;
    juce::ComponentBoundsConstrainer* const ownConstrainer;
    float currentScale = 1.0f;
    bool applyingScale = false;
    bool scaleReapplyPosted = false;

    JUCE_DECLARE_NON_COPYABLE (EditorScaling)
};
