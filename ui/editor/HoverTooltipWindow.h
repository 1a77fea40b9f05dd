#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk
{
/** JUCE's tooltip window, showing tips from the first hover.

    JUCE shows a tip only while its process counts as the foreground application,
    and on Linux a process counts as that only once one of its own windows has had
    the input focus. A plug-in's window sits inside the host's and does not get the
    focus until it is clicked, so it would show no tip before the first click. This
    window serves the tip of any component under the pointer in its own window, no
    mouse button down and no modal dialog in front, focused or not.

    Message thread only. */
class HoverTooltipWindow final : public juce::TooltipWindow
{
public:
    /** As juce::TooltipWindow: a child of `parent`, tips after the delay. */
    HoverTooltipWindow (juce::Component* parent, int delayMilliseconds);

    juce::String getTipFor (juce::Component& component) override;
};
} // namespace velk
