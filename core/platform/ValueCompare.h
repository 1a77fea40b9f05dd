#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace vindral
{
/** Whether two parameter values are the same for every practical purpose: for finite
    values, their difference is at most the smallest normal float or at most the
    larger magnitude times 2^-23; otherwise they must be exactly equal. Any thread. */
inline bool nearlyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}
} // namespace vindral
