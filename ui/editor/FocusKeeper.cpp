#include "ui/editor/FocusKeeper.h"

namespace velk
{
namespace
{
    /** The component a click on `clicked` gives the focus to: the clicked one or its
        nearest ancestor that wants it (null when the click moves no focus). */
    juce::Component* focusTargetOfClick (juce::Component* clicked)
    {
        if (clicked == nullptr || ! clicked->getMouseClickGrabsKeyboardFocus())
            return nullptr;

        for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
            if (c->getWantsKeyboardFocus() && c->isEnabled())
                return c;

        return nullptr;
    }
} // namespace

FocusKeeper::FocusKeeper (juce::Component& rootToWatch) : root (rootToWatch)
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addFocusChangeListener (this);
    desktop.addGlobalMouseListener (this);
}

FocusKeeper::~FocusKeeper()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeGlobalMouseListener (this);
    desktop.removeFocusChangeListener (this);
}

bool FocusKeeper::canHold (const juce::Component* c) const
{
    return c != nullptr && (c == &root || root.isParentOf (c)) && c->isShowing() && c->isEnabled()
        && c->getWantsKeyboardFocus() && ! c->isCurrentlyBlockedByAnotherModalComponent();
}

bool FocusKeeper::windowHasSystemFocus() const
{
    auto* peer = root.getPeer();
    return peer != nullptr && peer->isFocused();
}

void FocusKeeper::want (juce::Component& component)
{
    target = &component;

    if (root.isShowing() && component.isShowing())
        component.grabKeyboardFocus();
}

juce::Component* FocusKeeper::wanted() const
{
    return canHold (target.getComponent()) ? target.getComponent() : nullptr;
}

bool FocusKeeper::rootGainedFocus (juce::Component::FocusChangeType cause)
{
    if (cause == juce::Component::focusChangedByMouseClick)
    {
        target = &root;
        return false;
    }

    auto* holder = wanted();

    if (holder == nullptr && fallback)
        if (auto* other = fallback(); canHold (other))
            holder = other;

    if (holder == nullptr || holder == &root)
        return false;

    target = holder;
    holder->grabKeyboardFocus();
    return true;
}

void FocusKeeper::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr)
    {
        // Nobody holds the focus although the window has the system's: keys would
        // reach no component of ours. The root takes it (and passes it on).
        if (root.isShowing() && ! root.isCurrentlyBlockedByAnotherModalComponent() && windowHasSystemFocus()
            && juce::Component::getCurrentlyFocusedComponent() == nullptr)
            root.grabKeyboardFocus();
        return;
    }

    if (focused != &root && ! root.isParentOf (focused))
        return;

    // The window got the focus back and JUCE gave it to what held it when the window
    // last lost it, not to where it has been put since: put it back there.
    auto* holder = wanted();
    auto* peer = root.getPeer();

    if (holder != nullptr && holder != focused && peer != nullptr && peer->getLastFocusedSubcomponent() == focused)
    {
        holder->grabKeyboardFocus();
        return;
    }

    target = focused;
}

void FocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    auto* clicked = e.originalComponent;

    if (clicked == nullptr || (clicked != &root && ! root.isParentOf (clicked)))
        return;

    auto* clickTarget = focusTargetOfClick (clicked);

    if (clickTarget == nullptr)
        return;

    // The click (or what the clicked component did with it) has placed the focus;
    // where that failed because the window was not focused yet, the focus is meant
    // for what the click would have focused.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && (focused == clickTarget || clickTarget->isParentOf (focused)))
        target = focused;
    else
        target = clickTarget;
}
} // namespace velk
