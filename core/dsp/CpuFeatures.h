#pragma once

/** What the processor running the plug-in offers beyond the baseline it was compiled
    for. The DSP picks its fast loops with it; those with AVX2 live in functions
    compiled for AVX2 and run only where this says so. */
namespace kalvex::cpu
{
/** True when the processor runs AVX2 instructions. Any thread, and safe during static
    initialisation (the DSP picks its loops while the library loads). */
bool hasAvx2() noexcept;
} // namespace kalvex::cpu
