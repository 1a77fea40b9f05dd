#pragma once

// The readers of outside input as fuzz targets: each takes one input through the
// plug-in's own reading code, and where the plug-in also writes that format, checks
// the round trip: what the reader accepts, the writer writes, and the reader accepts
// again with the same values. Built into the libFuzzer programs (tools/fuzz.sh) and
// into the test suite, which runs every kept input through them.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kalvex::fuzz
{
class Target
{
public:
    virtual ~Target() = default;

    /** Reads one input; an empty text when every check held, else what failed.
        Crashes, hangs, leaks and undefined behaviour are the harness's to catch.
        Call on the message thread. */
    virtual std::string run (const std::uint8_t* data, std::size_t size) = 0;
};

/** The state blob, through a processor's setStateInformation and getStateInformation. */
std::unique_ptr<Target> makeStateTarget();

/** A preset file, written into the folder and read, written and read again. */
std::unique_ptr<Target> makePresetTarget (const juce::File& folder);

/** A settings file in the folder, read by a settings object, changed, written and
    read again by another. */
std::unique_ptr<Target> makeSettingsTarget (const juce::File& folder);

/** An update answer as the fetch hands it over: read, compared with JUCE's own
    reading, signed as the update server signs it and verified. */
std::unique_ptr<Target> makeAnswerTarget();

/** The target of that name ("state", "preset", "settings", "answer"), working in the
    folder where it needs one; null for any other name. */
std::unique_ptr<Target> makeTarget (const juce::String& name, const juce::File& folder);
} // namespace kalvex::fuzz
