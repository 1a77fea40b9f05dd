#pragma once

namespace velk
{
/** Hands on window-system events that would otherwise wait for the next one.

    JUCE reads the X server's events when the connection's socket has data. Any
    call that waits for the server's answer outside that reading (JUCE asks for
    the focus, or for a window's attributes, from plenty of message-loop
    callbacks) reads whatever else has arrived into Xlib's own queue as well. The
    socket is then empty, so nothing wakes JUCE for those events: a click or a key
    stays unanswered until the next event arrives, seconds later when the user
    does nothing (a host that runs JUCE on its own run loop makes this common:
    a click on SAVE that only registers with the next click).

    Dispatches the events already queued, if any; costs one queue check (and a
    read that does not wait) when there are none. Message thread only; does nothing off Linux or without a display. */
void dispatchStrandedWindowEvents();
} // namespace velk
