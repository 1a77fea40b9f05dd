#include "ui/editor/FocusKeeper.h"
#include "ui/editor/StrandedWindowEvents.h"

namespace velk
{
namespace
{
    /** How long after a click inside a focus loss counts as a reaction to that click. */
    constexpr juce::uint32 reclaimWindowMs = 1000;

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
    if (auto* top = window.getComponent())
        top->removeKeyListener (this);

    auto& desktop = juce::Desktop::getInstance();
    desktop.removeGlobalMouseListener (this);
    desktop.removeFocusChangeListener (this);
}

void FocusKeeper::windowChanged()
{
    auto* top = root.getTopLevelComponent();

    if (top == window.getComponent())
        return;

    if (auto* old = window.getComponent())
        old->removeKeyListener (this);

    window = top;

    if (top != nullptr && top != &root)
        top->addKeyListener (this);
}

bool FocusKeeper::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Only keys that JUCE handed to the top of the window because nobody holds the
    // focus; keys that came up from a focused component were refused already.
    if (origin != window.getComponent() || juce::Component::getCurrentlyFocusedComponent() != nullptr || ! root.isShowing()
        || root.isCurrentlyBlockedByAnotherModalComponent())
        return false;

    juce::Component* holder = wanted();
    if (holder == nullptr)
        holder = &root;

    juce::Component::SafePointer<juce::Component> safeHolder (holder);

    for (auto* c = holder; c != nullptr && c != origin; c = c->getParentComponent())
    {
        juce::Component::SafePointer<juce::Component> safe (c);

        if (c->keyPressed (key))
            return true;

        if (safe == nullptr || safeHolder == nullptr)
            return true;
    }

    return false;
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
        if (! root.isShowing() || juce::Component::getCurrentlyFocusedComponent() != nullptr)
            return;

        const auto blocked = root.isCurrentlyBlockedByAnotherModalComponent();

        // Nobody holds the focus although the window has the system's: keys would
        // reach no component of ours. The root takes it (and passes it on).
        if (windowHasSystemFocus())
        {
            if (! blocked)
                root.grabKeyboardFocus();
            return;
        }

        // The window lost the system's focus. Right after a click inside (and only
        // the first time after it) that is the system reacting to the click, which was
        // meant for us: ask for the focus back.
        const auto justClicked = ! clickFocusReclaimed && juce::Time::getMillisecondCounter() - lastClickTime < reclaimWindowMs;
        clickFocusReclaimed = true;

        if (justClicked && ! blocked)
        {
            auto* holder = wanted();
            (holder != nullptr ? holder : &root)->grabKeyboardFocus();

            // Asking for the focus waits for the server, which reads the rest of the
            // click (and any key typed after it) into a queue nobody is woken for.
            dispatchStrandedWindowEvents();
        }
        return;
    }

    if (focused != &root && ! root.isParentOf (focused))
        return;

    // The window got the focus back while nobody held it, and JUCE gave it to what
    // held it when the window last lost it; it has been meant for another component
    // since (named, or picked by a click, while the window could not give it the
    // focus): put it there.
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

    lastClickTime = juce::Time::getMillisecondCounter();
    clickFocusReclaimed = false;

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
