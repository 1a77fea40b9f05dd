/*
 * Keeps process-wide hooks in atomic pointers: the set functions store them, and the processor's
 * constructor and destructor call them.
 */
#include "ProcessorLifetime.h"

#include <atomic>

namespace kalvex::lifetime
{
namespace
{
using Hook = void (*)();
using LoadedHook = void (*) (const juce::AudioProcessor&);

std::atomic<Hook> serviceIn { nullptr };
std::atomic<Hook> serviceOut { nullptr };
std::atomic<Hook> displayIn { nullptr };
std::atomic<Hook> displayOut { nullptr };
std::atomic<LoadedHook> loadedHook { nullptr };

void call (const std::atomic<Hook>& hook)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // stores in between.
    if (auto* function = hook.load())
        function();
}
} // namespace

void setServiceCount (Count count) noexcept
{
    // Two separate stores: swapped while processors live, one could be counted in by one hook and
    // out by another.
    serviceIn.store (count.countIn);
    serviceOut.store (count.countOut);
}

void setDisplayCount (Count count) noexcept
{
    displayIn.store (count.countIn);
    displayOut.store (count.countOut);
}

void setLoadedHook (void (*loaded) (const juce::AudioProcessor&)) noexcept
{
    loadedHook.store (loaded);
}

void serviceCountIn()  { call (serviceIn); }
void serviceCountOut() { call (serviceOut); }
void displayCountIn()  { call (displayIn); }
void displayCountOut() { call (displayOut); }

void announceLoaded (const juce::AudioProcessor& processor)
{
    if (auto* function = loadedHook.load())
        function (processor);
}
} // namespace kalvex::lifetime
