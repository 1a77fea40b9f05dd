#pragma once

#include <array>

/** The parameter identifiers, in the order the host lists them.

    Every part of the plug-in addresses parameters by these texts; keep them as
    the single place they are spelled.
*/
namespace kalvex::ids
{
inline constexpr int numBands = 7;
inline constexpr int numParameters = 45;

inline constexpr std::array<const char*, numBands> gainA { "a50", "a130", "a320", "a800", "a2k", "a5k", "a12k" };
inline constexpr std::array<const char*, numBands> gainB { "b50", "b130", "b320", "b800", "b2k", "b5k", "b12k" };
inline constexpr std::array<const char*, numBands> shapeA { "sa50", "sa130", "sa320", "sa800", "sa2k", "sa5k", "sa12k" };
inline constexpr std::array<const char*, numBands> shapeB { "sb50", "sb130", "sb320", "sb800", "sb2k", "sb5k", "sb12k" };

inline constexpr const char* inTrim    = "inTrim";
inline constexpr const char* outTrim   = "outTrim";
inline constexpr const char* preamp    = "preamp";
inline constexpr const char* eqIn      = "eqIn";
inline constexpr const char* stereo    = "stereo";
inline constexpr const char* bypass    = "bypass";
inline constexpr const char* step      = "step";
inline constexpr const char* range     = "range";
inline constexpr const char* hpf       = "hpf";
inline constexpr const char* lpf       = "lpf";
inline constexpr const char* autoGain  = "autoGain";
inline constexpr const char* mix       = "mix";
inline constexpr const char* delta     = "delta";
inline constexpr const char* tolerance = "tolerance";
inline constexpr const char* focus     = "focus";
inline constexpr const char* drive     = "drive";
inline constexpr const char* os        = "os";

/** The gain identifiers of band set 0 (A) or 1 (B). */
constexpr const std::array<const char*, numBands>& gains (int set) noexcept { return set == 0 ? gainA : gainB; }

/** The shape identifiers of band set 0 (A) or 1 (B). */
constexpr const std::array<const char*, numBands>& shapes (int set) noexcept { return set == 0 ? shapeA : shapeB; }

/** The band frequencies in Hz, band 0 first. */
inline constexpr std::array<double, numBands> bandFrequencies { 50.0, 130.0, 320.0, 800.0, 2000.0, 5000.0, 12500.0 };
} // namespace kalvex::ids
