#pragma once

// Input as a user makes it on an X desktop: the pointer and the keyboard driven
// through the X server's XTEST extension (the server delivers the events, window
// managers and grabs included, exactly as for real devices), the keyboard focus
// moved between windows the way a window manager or a host moves it, and a window
// manager on the display for the time of a test.
//
// Own X connection; everything on the test's main thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kalvex::test
{
class HostFrame;

/** A window manager on the display: the one already running, else openbox started
    for the lifetime of this object (and stopped again). */
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();

    /** Whether a window manager runs on the display. */
    bool isRunning() const noexcept { return running; }

    /** Why none runs, when none does. */
    juce::String whyNot() const { return reason; }

private:
    juce::ChildProcess openbox;
    bool started = false, running = false;
    juce::String reason;
};

/** XTEST input and focus moves on the display. Positions are screen pixels. */
class DesktopInput
{
public:
    DesktopInput();
    ~DesktopInput();

    /** Whether the display is open and has the XTEST extension. */
    bool isValid() const noexcept { return display != nullptr && hasXTest; }

    /** The window of the plug-in's view: the one child of the frame's window. */
    unsigned long viewWindow (const HostFrame& frame) const;

    /** A point of a window, on the screen. */
    juce::Point<int> onScreen (unsigned long window, juce::Point<int> local) const;

    void moveTo (juce::Point<int> screen);
    void press (int button = 1);
    void release (int button = 1);

    /** A key by its X key symbol (XK_Return, XK_Control_L...), down or up. */
    void key (unsigned long keySym, bool down);

    /** A key pressed and released. */
    void tap (unsigned long keySym);

    /** Each character typed as its key, with Shift where the character needs it. */
    void type (const juce::String& text);

    /** Gives the window the keyboard focus, as a window manager or a host does. */
    void focus (unsigned long window);

    /** The window that has the keyboard focus. */
    unsigned long focusedWindow() const;

    /** Waits (up to the given time) until the server has handled everything sent. */
    void sync();

    /** Waits (up to the given time) until no client holds the pointer: a window
        manager that caught a click to focus its window has let it through. */
    bool waitUntilPointerIsFree (int timeoutMs);

    /** The bounds of the topmost window shown without the window manager (a popup
        menu) that is at least that high; empty when there is none. */
    juce::Rectangle<int> topmostPopup (int minimumHeight) const;

    /** Whether a window of that title exists (shown or not yet). */
    bool hasWindowTitled (const juce::String& title) const;

    /** The text the CLIPBOARD selection holds. The owner answers on its own
        connection, so `pump` runs while the answer is awaited (up to the time). */
    juce::String clipboardText (const std::function<void()>& pump, int timeoutMs);

private:
    void* display = nullptr;
    unsigned long requestor = 0;
    bool hasXTest = false;
};
} // namespace kalvex::test
