/*
 * Keeps one process-wide launcher that launch() calls and ScopedLauncher swaps out for its
 * lifetime, so nested replacements must end in the reverse order of their creation.
 */
#include "ui/editor/Launcher.h"

#include "online/SystemOpen.h"

#include <utility>

namespace velk
{
Launcher& launcher()
{
    static Launcher current = [] (const juce::String& target) { return online::openWithSystem (target); };
    return current;
}

bool launch (const juce::String& target)
{
    auto& open = launcher();
    // The tests run left to right, so an empty std::function is never called.
    return target.isNotEmpty() && open != nullptr && open (target);
}

ScopedLauncher::ScopedLauncher (Launcher replacement) : previous (std::exchange (launcher(), std::move (replacement))) {}

ScopedLauncher::~ScopedLauncher()
{
    launcher() = std::move (previous);
}
} // namespace velk
