#include "DesktopInput.h"
#include "DirectVst3Host.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kalvex::test
{
namespace
{
    Display* xdisplay (void* d) { return static_cast<Display*> (d); }

    /** The window a running window manager names on the root window, or 0. */
    ::Window windowManagerCheck (Display* display)
    {
        const auto property = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ::Window result = 0;

        if (XGetWindowProperty (display, DefaultRootWindow (display), property, 0, 1, False, XA_WINDOW, &type, &format,
                                &count, &after, &data) == Success
            && data != nullptr && count == 1 && format == 32)
            result = *reinterpret_cast<::Window*> (data);

        if (data != nullptr)
            XFree (data);

        return result;
    }
} // namespace

//==============================================================================
WindowManager::WindowManager()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        reason = "no display";
        return;
    }

    if (windowManagerCheck (display) != 0)
    {
        running = true;
    }
    else if (! openbox.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
    {
        reason = "no window manager runs and openbox could not be started (apt-get install openbox)";
    }
    else
    {
        started = true;

        for (int waited = 0; waited < 5000 && ! running; waited += 20)
        {
            running = windowManagerCheck (display) != 0;

            if (! running)
                juce::Thread::sleep (20);
        }

        if (! running)
            reason = "openbox did not take over the display";
    }

    XCloseDisplay (display);
}

WindowManager::~WindowManager()
{
    if (started)
    {
        openbox.kill();
        openbox.waitForProcessToFinish (2000);
    }
}

//==============================================================================
DesktopInput::DesktopInput() : display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
        return;

    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest = XTestQueryExtension (xdisplay (display), &event, &error, &major, &minor) != 0;

    // Where the clipboard's owner is asked to put its text.
    requestor = XCreateSimpleWindow (xdisplay (display), DefaultRootWindow (xdisplay (display)), 0, 0, 1, 1, 0, 0, 0);
}

DesktopInput::~DesktopInput()
{
    if (display == nullptr)
        return;

    if (requestor != 0)
        XDestroyWindow (xdisplay (display), requestor);

    XCloseDisplay (xdisplay (display));
}

unsigned long DesktopInput::viewWindow (const HostFrame& frame) const
{
    if (display == nullptr)
        return 0;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window result = 0;
    const auto host = (::Window) (juce::pointer_sized_uint) frame.window.getWindowHandle();

    if (XQueryTree (xdisplay (display), host, &root, &parent, &children, &count) != 0 && count > 0)
        result = children[0];

    if (children != nullptr)
        XFree (children);

    return result;
}

juce::Point<int> DesktopInput::onScreen (unsigned long window, juce::Point<int> local) const
{
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (xdisplay (display), window, DefaultRootWindow (xdisplay (display)), local.x, local.y, &x, &y,
                           &child);
    return { x, y };
}

void DesktopInput::moveTo (juce::Point<int> screen)
{
    XTestFakeMotionEvent (xdisplay (display), -1, screen.x, screen.y, CurrentTime);
    XFlush (xdisplay (display));
}

void DesktopInput::press (int button)
{
    XTestFakeButtonEvent (xdisplay (display), (unsigned int) button, True, CurrentTime);
    XFlush (xdisplay (display));
}

void DesktopInput::release (int button)
{
    XTestFakeButtonEvent (xdisplay (display), (unsigned int) button, False, CurrentTime);
    XFlush (xdisplay (display));
}

void DesktopInput::key (unsigned long keySym, bool down)
{
    const auto code = XKeysymToKeycode (xdisplay (display), (KeySym) keySym);

    if (code != 0)
        XTestFakeKeyEvent (xdisplay (display), code, down ? True : False, CurrentTime);

    XFlush (xdisplay (display));
}

void DesktopInput::tap (unsigned long keySym)
{
    key (keySym, true);
    key (keySym, false);
}

void DesktopInput::type (const juce::String& text)
{
    for (auto c : text)
    {
        // Latin-1 characters are their own key symbols.
        const auto sym = (KeySym) c;
        const auto code = XKeysymToKeycode (xdisplay (display), sym);

        if (code == 0)
            continue;

        const auto shifted = XkbKeycodeToKeysym (xdisplay (display), code, 0, 0) != sym;

        if (shifted)
            key (XK_Shift_L, true);

        tap (sym);

        if (shifted)
            key (XK_Shift_L, false);
    }
}

void DesktopInput::focus (unsigned long window)
{
    XSetInputFocus (xdisplay (display), (::Window) window, RevertToParent, CurrentTime);
    XFlush (xdisplay (display));
}

unsigned long DesktopInput::focusedWindow() const
{
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus (xdisplay (display), &focused, &revert);
    return focused;
}

void DesktopInput::sync()
{
    XSync (xdisplay (display), False);
}

bool DesktopInput::waitUntilPointerIsFree (int timeoutMs)
{
    auto* d = xdisplay (display);

    for (int waited = 0; waited < timeoutMs; waited += 2)
    {
        const auto result = XGrabPointer (d, DefaultRootWindow (d), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                          CurrentTime);

        if (result == GrabSuccess)
        {
            XUngrabPointer (d, CurrentTime);
            XSync (d, False);
            return true;
        }

        juce::Thread::sleep (2);
    }

    return false;
}

juce::Rectangle<int> DesktopInput::topmostPopup (int minimumHeight) const
{
    auto* d = xdisplay (display);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    juce::Rectangle<int> result;

    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) != 0)
    {
        // Bottom to top: the last one found is the topmost.
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                && attributes.override_redirect && attributes.height >= minimumHeight)
                result = { attributes.x, attributes.y, attributes.width, attributes.height };
        }
    }

    if (children != nullptr)
        XFree (children);

    return result;
}

bool DesktopInput::hasWindowTitled (const juce::String& title) const
{
    auto* d = xdisplay (display);

    // A window manager puts the windows it handles into frames of its own: two levels.
    const std::function<bool (::Window, int)> search = [&] (::Window window, int depth)
    {
        XTextProperty name {};

        if (XGetWMName (d, window, &name) != 0 && name.value != nullptr)
        {
            const auto found = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems) == title;
            XFree (name.value);

            if (found)
                return true;
        }

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        bool found = false;

        if (depth > 0 && XQueryTree (d, window, &root, &parent, &children, &count) != 0)
            for (unsigned int i = 0; i < count && ! found; ++i)
                found = search (children[i], depth - 1);

        if (children != nullptr)
            XFree (children);

        return found;
    };

    return search (DefaultRootWindow (d), 2);
}

juce::String DesktopInput::clipboardText (const std::function<void()>& pump, int timeoutMs)
{
    auto* d = xdisplay (display);
    const auto clipboard = XInternAtom (d, "CLIPBOARD", False);
    const auto utf8 = XInternAtom (d, "UTF8_STRING", False);
    const auto property = XInternAtom (d, "KALVEX_TEST_CLIPBOARD", False);

    XConvertSelection (d, clipboard, utf8, property, (::Window) requestor, CurrentTime);
    XFlush (d);

    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        XEvent event {};

        while (XCheckTypedWindowEvent (d, (::Window) requestor, SelectionNotify, &event))
        {
            if (event.xselection.property == None)
                return {};

            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            juce::String text;

            if (XGetWindowProperty (d, (::Window) requestor, property, 0, 65536, True, AnyPropertyType, &type, &format,
                                    &count, &after, &data) == Success
                && data != nullptr && format == 8)
                text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);

            if (data != nullptr)
                XFree (data);

            return text;
        }

        pump();
    }

    return {};
}
} // namespace kalvex::test
