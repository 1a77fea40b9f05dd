#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The plug-in's asynchronous modal dialogs on JUCE's alert window. None of them
    blocks: the window is owned by JUCE's modal manager once shown and deletes itself
    when dismissed; result callbacks run on the message thread afterwards and must
    capture by value everything they use. Message thread only. */
namespace velk
{
/** A new alert window (no icon) with the title and message, centred over `parent`,
    drawn with `lookAndFeel` when one is given. When the window is deleted and
    nothing holds the keyboard focus, `parent` asks for it back (a moment later).
    The caller adds its buttons and enters the modal state. */
juce::AlertWindow* makeAlert (juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                              const juce::String& title, const juce::String& message);

/** Shows a question with a confirming button (Return) and a cancelling button
    (Escape); `onYes` runs only when the confirming button is chosen. Returns the
    window, which JUCE deletes when it is dismissed (hold it in a SafePointer). */
juce::AlertWindow* askYesNo (juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                             const juce::String& title, const juce::String& message,
                             const juce::String& yesText, const juce::String& noText,
                             std::function<void()> onYes);

/** Gives the dialog's first editable text field the keyboard focus, now when it can
    and otherwise as soon as the dialog's window can take it (a window manager maps
    and focuses a new window a little later), and makes it the component any later
    focus request of the dialog lands on. Whenever the field has not the focus, the
    keys that reach the dialog (typed before its window had the focus, or while a
    host has moved the focus) are typed into the field, Return, Escape and Tab
    excepted. Call it after the dialog is shown; nothing
    for a dialog without such a field. */
void focusTextField (juce::AlertWindow& window);
} // namespace velk
