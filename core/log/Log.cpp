/*
 * Keeps the sink in one atomic pointer, loaded once per write so that test and call agree.
 */
#include "Log.h"

#include <atomic>

namespace velk::log
{
namespace
{
std::atomic<Sink> installedSink { nullptr };
} // namespace

void setSink (Sink sink) noexcept
{
    installedSink.store (sink);
}

void write (const juce::String& text)
{
    if (auto* sink = installedSink.load())
        sink (text);
}
} // namespace velk::log
