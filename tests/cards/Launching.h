#pragma once

// What the cards would open, recorded instead of opened; and a stand-in xdg-open
// for the tests that follow the real opening path.

#include "ui/editor/Launcher.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/HostedPlugin.h"

namespace kalvex::test
{
/** Records what would have been opened instead of opening it. */
struct RecordingLauncher
{
    explicit RecordingLauncher (bool succeed = true)
        : scoped ([this, succeed] (const juce::String& target) {
              opened.add (target);
              return succeed;
          })
    {
    }

    juce::StringArray opened;
    velk::ScopedLauncher scoped;
};
} // namespace kalvex::test
