#pragma once

#include <chrono>

namespace vindral
{
/** Milliseconds on a steady, high-resolution clock (std::chrono::steady_clock).

    The audio thread stamps its blocks with it and the message thread compares those
    stamps with its own readings, so both must use this one clock. Any thread; takes
    no lock and does not allocate.
*/
inline double nowMs() noexcept
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

/** A source of time in milliseconds for the parts that measure time (the platform's
    live-audio window and switch time-out, the panel's tick). Whoever reads it on the
    audio thread and on the message thread must read the same clock, so an
    implementation answers on any thread without locking or allocating. */
class Clock
{
public:
    virtual ~Clock() = default;

    /** Milliseconds since an arbitrary, fixed origin; never goes backwards. */
    virtual double nowMs() const noexcept = 0;
};

/** The process-wide steady clock (vindral::nowMs); what the product always uses. */
inline const Clock& steadyClock() noexcept
{
    struct Steady final : Clock
    {
        double nowMs() const noexcept override { return vindral::nowMs(); }
    };

    static const Steady clock;
    return clock;
}
} // namespace vindral
