#include "JobRunner.h"

#include "HttpFetch.h"
#include "core/ProcessorLifetime.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace velk::online
{
Job::Job (std::function<void()> f) : juce::Thread ("KALVEX online"), function (std::move (f)) {}

Job::~Job()
{
    // Never killed: a thread killed by force can take the whole host with it. Every
    // step of a job is short or bounded, and stopAllJobs hangs up on its fetch first.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void Job::run()
{
    if (function != nullptr)
        function();
}

namespace
{
constexpr int numSlots = 1;

struct JobTable
{
    std::mutex lock;
    std::array<std::unique_ptr<Job>, numSlots> slots;
};

JobTable& table()
{
    static JobTable t;
    return t;
}

std::atomic<int> liveInstances { 0 };
} // namespace

bool runJob (int slot, std::function<void()> function)
{
    if (slot < 0 || slot >= numSlots)
        return false;

    auto& t = table();
    const std::lock_guard<std::mutex> guard (t.lock);
    auto& current = t.slots[(size_t) slot];

    if (current != nullptr && current->isThreadRunning())
        return false;

    if (current != nullptr)
        current->stopThread (100);

    current = std::make_unique<Job> (std::move (function));
    current->startThread();
    return true;
}

void acquireJobRunner()
{
    liveInstances.fetch_add (1);
}

void releaseJobRunner()
{
    if (liveInstances.fetch_sub (1) == 1)
        stopAllJobs();
}

void stopAllJobs()
{
    auto& t = table();
    const std::lock_guard<std::mutex> guard (t.lock);

    // Asked to exit first, so that a fetch starting now is cancelled as it starts.
    for (auto& job : t.slots)
        if (job != nullptr)
            job->signalThreadShouldExit();

    cancelAllFetches();

    for (auto& job : t.slots)
        job.reset();
}

int liveJobRunnerUsers()
{
    return liveInstances.load();
}

void installJobRunnerCount()
{
    kalvex::lifetime::setServiceCount ({ &acquireJobRunner, &releaseJobRunner });
}
} // namespace velk::online
