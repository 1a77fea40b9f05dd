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
} // namespace vindral
