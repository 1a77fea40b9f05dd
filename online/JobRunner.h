#pragma once

#include <functional>

/** Background work on process-wide worker threads, one slot per kind of work.

    All functions may be called on any thread.
*/
namespace velk::online
{
/** The slot of the update check. */
inline constexpr int updateJobSlot = 0;

/** Starts the function on the slot's own new worker thread; returns false (and
    drops the function unrun) while the slot's previous job is still running. */
bool runJob (int slot, std::function<void()> function);

/** Counts one more live plug-in processor (every processor's constructor). */
void acquireJobRunner();

/** Counts one processor less; the last one to go stops every worker thread. */
void releaseJobRunner();

/** Stops (waiting up to 6000 ms each) and deletes the job of every slot. */
void stopAllJobs();

/** The number of live processors counted by acquire/release. */
int liveJobRunnerUsers();
} // namespace velk::online
