#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalvex
{
/** Whether two normalised parameter values differ: they are more than 1e-6 apart, or
    cannot be compared at all (a NaN on either side counts as a difference). The one
    rule by which preset loads, slot switches, the declick gate's decision to fade and
    the state blob tell parameter values apart. Any thread. */
inline bool valuesDiffer (float a, float b) noexcept
{
    return ! (std::abs (a - b) <= 1.0e-6f);
}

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
} // namespace kalvex
