#pragma once

// What the cards would open, recorded instead of opened; and a stand-in xdg-open
// for the tests that follow the real opening path.

#include "ui/editor/Launcher.h"
#include "tests/support/HostedPlugin.h"

#include <cstdlib>
#include <string>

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

/** Puts a stand-in "xdg-open" first on PATH that writes its argument count and
    arguments, one per line, so the real opening path can run without opening anything. */
class FakeOpener
{
public:
    FakeOpener()
    {
        folder = juce::File::createTempFile ("opener");
        folder.createDirectory();
        record = folder.getChildFile ("args.txt");

        const auto out = record.getFullPathName();
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" + out
                                    + ".tmp\"\nmv \"" + out + ".tmp\" \"" + out + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        if (const char* path = std::getenv ("PATH"))
            savedPath = path;
        setenv ("PATH", (folder.getFullPathName() + ":" + juce::String (savedPath)).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        setenv ("PATH", savedPath.c_str(), 1);
        folder.deleteRecursively();
    }

    /** The argument count and the arguments, once the opener has run (empty when it did not). */
    juce::StringArray arguments (int waitMs = 20000) const
    {
        waitFor ([this] { return record.existsAsFile(); }, waitMs);
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    juce::File folder, record;
    std::string savedPath;
};
} // namespace kalvex::test
