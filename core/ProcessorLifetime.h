#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the parts above the core do when a processor is made and when it goes,
    without the core knowing those parts.

    Two process-wide counts of live processors are kept by other layers: the
    background services' (the job runner's worker threads, counted in before the
    processor builds its platform and out after the platform is gone) and the
    display's (the panel's decoded-image cache, counted in last and out first). A
    third hook hears of every processor once it is constructed (the start-up line of
    the diagnostic log).

    The plug-in entry installs the hooks at start-up, before the first processor is
    made; a hook not installed is skipped. Every function may be called on any thread.
*/
namespace kalvex::lifetime
{
/** One process-wide count: in (a processor is made) and out (it goes). */
struct Count
{
    void (*countIn)() = nullptr;
    void (*countOut)() = nullptr;
};

/** Installs the background services' count. */
void setServiceCount (Count count) noexcept;

/** Installs the display's count. */
void setDisplayCount (Count count) noexcept;

/** Installs the hook that hears of each processor at the end of its constructor. */
void setLoadedHook (void (*loaded) (const juce::AudioProcessor&)) noexcept;

/** Called by the processor: the constructor counts in the services before it builds
    the platform and the display after it, then announces itself; the destructor
    counts out the display first and the services after the platform is gone. */
void serviceCountIn();
void serviceCountOut();
void displayCountIn();
void displayCountOut();
void announceLoaded (const juce::AudioProcessor& processor);
} // namespace kalvex::lifetime
