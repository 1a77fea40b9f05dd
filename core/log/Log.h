#pragma once

#include <juce_core/juce_core.h>

/** The diagnostic log as the plug-in core sees it: a place to hand one line of text.

    The core does not know where lines go. The diagnostics install the log file as
    the sink at start-up (velk::diag::installLog, called by the plug-in entry before
    the first processor is made); until then, and in programs that install none,
    lines are dropped.
*/
namespace velk::log
{
/** Receives one line of text. Called on any thread but the audio thread. */
using Sink = void (*) (const juce::String& text);

/** Sets the sink (nullptr: drop every line). Any thread. */
void setSink (Sink sink) noexcept;

/** Hands one line to the sink, or drops it when none is set. Any thread but the
    audio thread (the sink writes a file). */
void write (const juce::String& text);
} // namespace velk::log
