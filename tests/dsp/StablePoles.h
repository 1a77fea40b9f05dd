#pragma once

#include "core/dsp/Biquad.h"

#include <cmath>

namespace kalvex::test
{
/** True when both poles of the section lie strictly inside the unit circle: the
    stability triangle of 1 + a1 z^-1 + a2 z^-2. */
inline bool hasStablePoles (const Biquad& b)
{
    return std::abs (b.a2) < 1.0 && std::abs (b.a1) < 1.0 + b.a2;
}
} // namespace kalvex::test
