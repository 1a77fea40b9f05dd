// The plug-in entry: the one place that knows every layer. It connects the core's
// hooks to the layers above it when the library is loaded, and gives the host
// wrapper its processor and the processor its editor.

#include "core/KalvexProcessor.h"
#include "online/Diagnostics.h"
#include "online/JobRunner.h"
#include "ui/editor/KalvexEditor.h"
#include "ui/look/ImageCache.h"

namespace
{
/** Installs the log file as the core's log, and the job runner's and the image
    cache's counts of live processors, before any processor can be made: at the
    loading of the library (or the program that links this file). */
struct Startup
{
    Startup()
    {
        velk::diag::installLog();
        velk::online::installJobRunnerCount();
        vindral::ui::installImageCacheCount();
    }
};

const Startup startup;
} // namespace

juce::AudioProcessorEditor* KalvexProcessor::createEditor()
{
    return new KalvexEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KalvexProcessor();
}
