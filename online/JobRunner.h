#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Background work on process-wide worker threads, one slot per kind of work.

    A slot runs one job at a time on a fresh thread and refuses new work while that
    job runs. The threads are shared by every plug-in instance in the process and
    are stopped when the last processor goes (acquire/release below).

    All functions may be called on any thread.
*/
namespace velk::online
{
/** The slot of the update check. */
inline constexpr int updateJobSlot = 0;

/** One piece of background work: a thread named "KALVEX online" that runs its
    function once and then ends. */
class Job final : public juce::Thread
{
public:
    explicit Job (std::function<void()> function);

    /** Asks the thread to exit and waits for it to end; it is never killed. */
    ~Job() override;

    void run() override;

private:
    std::function<void()> function;

    JUCE_DECLARE_NON_COPYABLE (Job)
};

/** Starts the function on the slot's own new worker thread; returns false (and
    drops the function unrun) while the slot's previous job is still running. */
bool runJob (int slot, std::function<void()> function);

/** Counts one more live plug-in processor (every processor's constructor). */
void acquireJobRunner();

/** Counts one processor less; the last one to go stops every worker thread. */
void releaseJobRunner();

/** Stops every slot's job (asks each to exit, hangs up on the fetches in progress,
    waits for them to end) and deletes them. */
void stopAllJobs();

/** The number of live processors counted by acquire/release. */
int liveJobRunnerUsers();

/** Makes acquire/release the processors' count of background services
    (kalvex::lifetime). The plug-in entry calls it at start-up. */
void installJobRunnerCount();
} // namespace velk::online
