/*
 * Answers JUCE's tip lookup for a hovered component without asking whether the process is in the
 * foreground.
 */
#include "ui/editor/HoverTooltipWindow.h"

namespace velk
{
HoverTooltipWindow::HoverTooltipWindow (juce::Component* parent, int delayMilliseconds)
    : juce::TooltipWindow (parent, delayMilliseconds)
{
}

juce::String HoverTooltipWindow::getTipFor (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    // A component that is no tooltip client gets an empty tip.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return client->getTooltip();

    return {};
}
} // namespace velk
