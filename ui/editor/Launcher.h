#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** How the editor's cards and dialogs hand a link or a file to the desktop.

    Everything goes through one replaceable function, so that tests can see what
    would be opened without launching anything. Message thread only.
*/
namespace velk
{
/** Opens a link or a file with the desktop's default application; false when it
    could not be started. */
using Launcher = std::function<bool (const juce::String& target)>;

/** The launcher in use. By default it is velk::online::openWithSystem: xdg-open
    with the target as its one argument, through juce::ChildProcess and never
    through a shell, so nothing in the target is run as a command. */
Launcher& launcher();

/** Opens the target with the launcher in use; false for an empty target, no
    launcher, or a launch that failed. */
bool launch (const juce::String& target);

/** Replaces the launcher while it lives and puts the previous one back after. */
class ScopedLauncher
{
public:
    explicit ScopedLauncher (Launcher replacement);
    ~ScopedLauncher();

private:
    Launcher previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedLauncher)
};
} // namespace velk
