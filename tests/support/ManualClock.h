#pragma once

// A clock that stands still until the test moves it: tests that wait for time
// advance it instead of sleeping.

#include "core/platform/Clock.h"

#include <atomic>

namespace kalvex::test
{
class ManualClock final : public vindral::Clock
{
public:
    /** Starts where the steady clock is now, so stamps taken before the test moved
        it compare as they would have. */
    ManualClock() noexcept : now (vindral::nowMs()) {}

    double nowMs() const noexcept override { return now.load(); }

    /** Moves the clock on by the given milliseconds. Any thread. */
    void advance (double milliseconds) noexcept
    {
        auto current = now.load();
        while (! now.compare_exchange_weak (current, current + milliseconds)) {}
    }

private:
    std::atomic<double> now;
};
} // namespace kalvex::test
