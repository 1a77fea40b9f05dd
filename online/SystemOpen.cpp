#include "SystemOpen.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace velk::online
{
namespace
{
/** Launched openers, kept until they have ended so that they are reaped. */
struct Openers
{
    std::mutex lock;
    std::vector<std::unique_ptr<juce::ChildProcess>> running;
};

Openers& openers()
{
    static Openers o;
    return o;
}
} // namespace

bool openWithSystem (const juce::String& target)
{
    if (target.isEmpty())
        return false;

    auto process = std::make_unique<juce::ChildProcess>();

    // An argument list, run without a shell: the target is never parsed as a command.
    if (! process->start (juce::StringArray { "xdg-open", target }, 0))
        return false;

    auto& o = openers();
    const std::lock_guard<std::mutex> guard (o.lock);

    // isRunning() collects the exit of an opener that has ended.
    o.running.erase (std::remove_if (o.running.begin(), o.running.end(),
                                     [] (const auto& p) { return ! p->isRunning(); }),
                     o.running.end());
    o.running.push_back (std::move (process));
    return true;
}
} // namespace velk::online
