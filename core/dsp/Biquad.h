#pragma once

namespace kalvex
{
/** The sines and cosines of one angular frequency w (radians per sample) that a
    filter's response needs: cos w, sin w, cos 2w and sin 2w. */
struct ProbePoint
{
    double cosW = 1.0, sinW = 0.0, cos2W = 1.0, sin2W = 0.0;

    /** The point for hz at the rate (w = 2 pi hz / rate). */
    static ProbePoint at (double hz, double rate) noexcept;
};

/** Coefficients of one second-order section, a0 normalised to 1:
    H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).

    A plain value; any thread. A default Biquad is unity.
*/
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    /** The magnitude in dB at w, 10 log10 (|N|^2 / |D|^2 + 1e-300), so that a zero
        response stays finite. */
    double magnitudeDb (double cosW, double sinW, double cos2W, double sin2W) const noexcept;

    /** |N|^2 / |D|^2 at a probe point: the power ratio behind magnitudeDb. */
    double powerRatio (const ProbePoint& p) const noexcept;

    /** The magnitude in dB at a probe point. */
    double magnitudeDb (const ProbePoint& p) const noexcept { return magnitudeDb (p.cosW, p.sinW, p.cos2W, p.sin2W); }
};

/** The second-order high-pass filter with Q 0.6 at f Hz for the rate. */
Biquad designHighPass (double f, double rate) noexcept;

/** The second-order low-pass filter with Q 0.6 at f Hz for the rate. */
Biquad designLowPass (double f, double rate) noexcept;

/** The corner of the "hpf" choice index 1..4 (20, 40, 80, 160 Hz; 4 for anything larger). */
double highPassFrequency (int index) noexcept;

/** The corner of the "lpf" choice index 1..4 (20k, 14k, 9k, 6k Hz; 4 for anything larger). */
double lowPassFrequency (int index) noexcept;

/** Whether the low-pass choice l is in use at the rate: l above 0 and its corner below
    0.45 of the rate (a corner at or beyond that stays off). */
bool lowPassIsUsable (int index, double rate) noexcept;
} // namespace kalvex
