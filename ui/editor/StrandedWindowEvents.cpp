#include "ui/editor/StrandedWindowEvents.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace velk
{
void dispatchStrandedWindowEvents()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    int queued = 0;

    {
        // Counts what Xlib and the connection below it hold (an event may sit in
        // either); reads without waiting.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x->xPending (display);
    }

    // The same callback the socket would have woken: it reads until Xlib's queue is empty.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x->xConnectionNumber (display));
   #endif
}
} // namespace velk
