#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kalvex::test
{
/** Ends the whole test process, as a failure, when the scope is not left within the
    limit: a call that hangs (a parser loop, a dead-lock) then fails the test run
    instead of stalling it until the CI's own time-out. Runs the scope's code on the
    calling thread, so calls that must stay on the message thread can be watched. */
class TimeLimit
{
public:
    TimeLimit (std::chrono::milliseconds limit, std::string what);
    ~TimeLimit();

private:
    std::mutex mutex;
    std::condition_variable left;
    bool done = false;
    std::thread watcher;
};
} // namespace kalvex::test
