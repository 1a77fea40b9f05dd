#pragma once

/** Constants the DSP code shares. */
namespace kalvex::dsp
{
inline constexpr double pi = 3.1415926535897932384626433832795;
inline constexpr double twoPi = 2.0 * pi;

/** pi in single precision: the nearest float, as a float literal of pi gives it. */
inline constexpr float piFloat = static_cast<float> (pi);

static_assert (twoPi == 6.283185307179586476925286766559, "2 pi, exactly as its own literal rounds");
} // namespace kalvex::dsp
