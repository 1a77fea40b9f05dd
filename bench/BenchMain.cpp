// The main of the benchmarks: private, temporary HOME and XDG folders (a benchmark
// that writes presets or settings never touches a real user's files), JUCE
// initialised on this thread, then Google Benchmark.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    const char* base = std::getenv ("TMPDIR");
    std::string home = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/kalvex-bench-XXXXXX";

    if (mkdtemp (home.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return 2;
    }

    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);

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
