#pragma once

// A stand-in "xdg-open" for the tests that follow the real opening path.

#include "support/HostedPlugin.h"
#include "support/ScopedEnv.h"

#include <juce_core/juce_core.h>

namespace kalvex::test
{
/** Puts a stand-in "xdg-open" first on PATH that records its arguments, one per line,
    the count first, so the real opening path can run without opening anything.
    PATH is restored when it goes. Main thread only. */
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

        const char* path = std::getenv ("PATH");
        setenv ("PATH", (folder.getFullPathName() + ":" + juce::String (path != nullptr ? path : "")).toRawUTF8(), 1);
    }

    ~FakeOpener() { folder.deleteRecursively(); }

    /** The argument count and the arguments, once the opener has run (empty when it
        did not within waitMs). */
    juce::StringArray arguments (int waitMs = 20000) const
    {
        waitFor ([this] { return record.existsAsFile(); }, waitMs);
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    /** What the opener records when it was handed the one target. */
    static juce::StringArray openedWith (const juce::String& target)
    {
        juce::StringArray a;
        a.add ("1");
        a.add (target);
        return a;
    }

    juce::File folder, record;

private:
    ScopedEnv restorePath { "PATH" };
};
} // namespace kalvex::test
