/*
 * Turns a wanted scale into an editor size and a view transform, and an outside resize back into a
 * scale. setUiScale takes the first path through chooseScale; windowResized takes the second from
 * the editor's width. applyingScale is set while this class does the sizing, so that windowResized
 * does not report it as a change from outside.
 */
#include "EditorScaling.h"

#include <cmath>

namespace
{
/** Fraction of the display the window may take: the user area less 40 x 120. */
constexpr int displayMarginWidth = 40;
constexpr int displayMarginHeight = 120;

/** Marks a host window whose bounds the editor has re-applied, by its peer. */
const juce::Identifier hostWindowMark { "kalvexHostWindowPeer" };

/** Whether a window of the canvas size at this scale fits the area. */
bool fits (juce::Point<int> canvas, float scale, int availableWidth, int availableHeight)
{
    return (float) canvas.x * scale <= (float) availableWidth
        && (float) canvas.y * scale <= (float) availableHeight;
}
} // namespace

//==============================================================================
float EditorScaling::chooseScale (float wanted, bool fitToScreen, juce::Rectangle<int> userArea, juce::Point<int> canvas)
{
    // Tested before the clamp, so infinity gives 1.0 rather than 2.0, and zero gives 1.0 rather
    // than 0.75.
    if (! std::isfinite (wanted) || wanted <= 0.0f)
        return 1.0f;

    auto scale = juce::jlimit (minScale, maxScale, wanted);

    if (! fitToScreen || scale <= 1.0f)
        return scale;

    const auto availableWidth = userArea.getWidth() - displayMarginWidth;
    const auto availableHeight = userArea.getHeight() - displayMarginHeight;

    if (fits (canvas, scale, availableWidth, availableHeight))
        return scale;

    // The steps ascend, so the last match is the largest. With a 1920 x 1040 area, 1880 x 920 is
    // available: a 1000 x 700 canvas wanted at 1.5 needs a height of 1050, so 1.25 (1250 x 875) is
    // chosen. The small tolerance absorbs float error in the wanted scale.
    auto best = scaleSteps.front();
    for (const auto step : scaleSteps)
        if (scale + 0.0001f >= step && fits (canvas, step, availableWidth, availableHeight))
            best = step;

    // When only 0.75 fits, or no step does, the result is still 1.0 and the window exceeds the
    // available area.
    return juce::jmax (best, 1.0f);
}

//==============================================================================
EditorScaling::EditorScaling (juce::AudioProcessorEditor& editorToUse, juce::Component& viewToUse, juce::Point<int> canvasSize)
    : editor (editorToUse), view (viewToUse), canvas (canvasSize), ownConstrainer (editorToUse.getConstrainer())
{
}

void EditorScaling::applyLimits()
{
    const juce::ScopedValueSetter<bool> applying (applyingScale, true);

    if (editor.getConstrainer() == nullptr || editor.getConstrainer() == ownConstrainer)
        editor.setResizeLimits ((int) (canvas.x * minScale), (int) (canvas.y * minScale),
                                (int) (canvas.x * maxScale), (int) (canvas.y * maxScale));

    if (auto* limits = editor.getConstrainer())
        limits->setFixedAspectRatio ((double) canvas.x / (double) canvas.y);
}

void EditorScaling::setUiScale (float scale, bool fitToScreen)
{
    auto userArea = fallbackUserArea();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = editor.isShowing() ? displays.getDisplayForRect (editor.getScreenBounds()) : displays.getPrimaryDisplay();

    if (display != nullptr)
        userArea = display->userArea;

    const auto chosen = chooseScale (scale, fitToScreen, userArea, canvas);
    currentScale = chosen;
    view.setTransform (juce::AffineTransform::scale (chosen));

    {
        // Rounding to whole pixels can shift the scale: a canvas 333 wide at 1.25 becomes 416,
        // which reads back as about 1.2492. The flag stops windowResized from reporting that as a
        // new scale.
        const juce::ScopedValueSetter<bool> applying (applyingScale, true);
        editor.setBounds (editor.getX(), editor.getY(), juce::roundToInt ((float) canvas.x * chosen),
                          juce::roundToInt ((float) canvas.y * chosen));
    }

    view.repaint();
}

bool EditorScaling::windowResized()
{
    if (editor.getWidth() <= 0)
        return false;

    const auto scale = (float) editor.getWidth() / (float) canvas.x;
    view.setTransform (juce::AffineTransform::scale (scale));

    // The transform is already set by now, so the view matches the real width even when no change
    // is reported.
    if (applyingScale || std::abs (scale - currentScale) <= 0.0001f)
        return false;

    currentScale = scale;
    return true;
}

bool EditorScaling::firstWindow()
{
    // A call without a native window leaves the flag unset, so it does not use up the single true
    // result.
    if (scaleReapplyPosted || editor.getPeer() == nullptr)
        return false;

    scaleReapplyPosted = true;
    return true;
}

void EditorScaling::applyHostWindowScale()
{
    juce::Component* top = &editor;
    while (auto* parent = top->getParentComponent())
        top = parent;

    if (top == &editor)
        return;

    auto* peer = top->getPeer();
    if (peer == nullptr)
        return;

    // JUCE 7 has no per-window platform scale override, so the window keeps the scale
    // the windowing layer gives it; what is left is to re-apply the window's bounds
    // once per native window, which the mark on the host window remembers.
    const auto peerId = (juce::int64) (juce::pointer_sized_int) peer;
    auto& marks = top->getProperties();

    // The mark sits on the top component, so another object of this class in the same window finds
    // it too. A recreated native window normally has a different peer address and is handled
    // again. The address is only compared, never dereferenced.
    if (marks.contains (hostWindowMark) && (juce::int64) marks[hostWindowMark] == peerId)
        return;

    marks.set (hostWindowMark, peerId);
    peer->updateBounds();
}
