/*
 * A watcher thread waits on a condition variable until the destructor sets done or the limit
 * passes; only the second ends the process.
 */
#include "TimeLimit.h"

#include <cstdio>
#include <cstdlib>

namespace kalvex::test
{
TimeLimit::TimeLimit (std::chrono::milliseconds limit, std::string what)
{
    watcher = std::thread ([this, limit, label = std::move (what)]
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! left.wait_for (lock, limit, [this] { return done; }))
        {
            std::fprintf (stderr, "\nFAILED: still running after %lld ms: %s\n", (long long) limit.count(), label.c_str());
            std::fflush (stderr);
            // Skips destructors and exit handlers, which could block on whatever the hung thread
            // holds.
            std::_Exit (3);
        }
    });
}

TimeLimit::~TimeLimit()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    left.notify_one();
    watcher.join();
}
} // namespace kalvex::test
