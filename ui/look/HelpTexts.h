#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** The one-line help texts of the front panel's controls: an upper-case title,
    " · " and a short description. Shown as tooltips and in the menus. */
namespace vindral::ui
{
/** Title + " · " + description. */
juce::String joinHelp (const juce::String& title, const juce::String& description);

/** The help text of band b (0 to 6), the same for its set-A and set-B gain. */
juce::String bandHelpText (int band);

/** Every help text by control identifier (parameter identifier, or "editset" for the
    band-set switch): 46 entries, built on the first call. Any thread. */
const std::map<juce::String, juce::String>& helpTexts();

/** The help text of a control identifier (case-sensitive), or an empty text. */
juce::String helpText (const juce::String& identifier);
} // namespace vindral::ui
