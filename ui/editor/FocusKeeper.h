#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velk
{
/** Keeps the keyboard focus of a plug-in window where the user or the window's own
    code put it.

    A host that embeds the window can take the system's input focus away and hand
    it back at any moment (some do it on every click). When the focus comes back
    while no component of the window holds it, JUCE gives it to whatever held it
    when the window last lost it, which may be a component the user has since left
    (a component that takes the focus meanwhile keeps it: see our JUCE patch
    peer-focus-gain-keeps-newer-focus); and a component that gives the focus up (a
    key disabled while it held it) can leave nobody holding it, so that keys reach
    no component at all.

    The keeper remembers the component that is meant to hold the focus: the one a
    click inside the root left focused, or one the code names with `want`. When the
    window gets the focus back it returns it there; when the focus is left with
    nobody while the window holds the system focus, the root takes it; and whenever
    the root itself is given the focus other than by a click, it passes it on to the
    remembered component (see `rootGainedFocus`). Keys that arrive while nobody holds
    the focus (between the window losing it and getting it back) go to the
    remembered component, or to the root, instead of being lost; for that the root
    calls `windowChanged` whenever its parent hierarchy changes. And when the system
    takes the focus away just after a click inside the root (a window manager
    focusing the host's window on that click), the keeper asks for it back once.

    Message thread only. */
class FocusKeeper final : private juce::FocusChangeListener,
                          private juce::MouseListener,
                          private juce::KeyListener
{
public:
    /** Watches the focus inside `root`, which must outlive the keeper. */
    explicit FocusKeeper (juce::Component& root);
    ~FocusKeeper() override;

    /** Makes the component (inside the root) the one meant to hold the focus, and
        gives it the focus now when the root is showing. */
    void want (juce::Component& component);

    /** The component meant to hold the focus, when it can still take it (alive,
        inside the root, showing, enabled and wanting the focus); else null. */
    juce::Component* wanted() const;

    /** To be called from the root's focusGained: unless a click gave the root the
        focus, passes it on to the component meant to hold it. True when it did. */
    bool rootGainedFocus (juce::Component::FocusChangeType cause);

    /** To be called from the root's parentHierarchyChanged: listens for keys at the
        top of the window the root is now in. */
    void windowChanged();

    /** What the root falls back to when the remembered component cannot take the
        focus: asked for the component meant to hold it instead (null: the root).
        Empty by default. */
    std::function<juce::Component*()> fallback;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    bool canHold (const juce::Component* component) const;
    bool windowHasSystemFocus() const;

    juce::Component& root;
    juce::Component::SafePointer<juce::Component> target;
    juce::Component::SafePointer<juce::Component> window;
    juce::uint32 lastClickTime = 0;
    bool clickFocusReclaimed = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusKeeper)
};
} // namespace velk
