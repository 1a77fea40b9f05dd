// The main of the benchmarks: private, temporary HOME and XDG folders (a benchmark
// that writes presets or settings never touches a real user's files), JUCE
// initialised on this thread, then Google Benchmark.

#include "support/PrivateHome.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    const auto home = kalvex::test::usePrivateHome ("kalvex-bench");

    if (home.empty())
        return 2;

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();

        benchmark::Shutdown();
    }

    juce::File (home).deleteRecursively();
    return result;
}
