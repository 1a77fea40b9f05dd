// The libFuzzer program of one target (KALVEX_FUZZ_TARGET names it): a private,
// temporary HOME and XDG folders, JUCE initialised on the fuzzing thread (which so
// becomes the message thread), and every input through the target. A failed check
// aborts, which libFuzzer reports as a crash and keeps the input.

#include "FuzzTargets.h"

#include "support/PrivateHome.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
// Both live for the whole run (JUCE is never shut down under the fuzzer).
juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;
kalvex::fuzz::Target* target = nullptr;
juce::File home;

void removeHome()
{
    home.deleteRecursively();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Files in memory where there is a place for them: a file system that takes a
    // second to sync a write would count as a hang.
    if (::access ("/dev/shm", W_OK) == 0)
        ::setenv ("TMPDIR", "/dev/shm", 1);

    const auto folder = kalvex::test::usePrivateHome ("kalvex-fuzz");

    if (folder.empty())
        std::abort();

    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    home = juce::File (folder);
    std::atexit (removeHome);

    target = kalvex::fuzz::makeTarget (KALVEX_FUZZ_TARGET, home).release();

    if (target == nullptr)
        std::abort();

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto failure = target->run (data, size);

    if (! failure.empty())
    {
        std::fprintf (stderr, "\n%s check failed: %s\n", KALVEX_FUZZ_TARGET, failure.c_str());
        std::abort();
    }

    return 0;
}
