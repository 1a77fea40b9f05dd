#include "CpuFeatures.h"

namespace kalvex::cpu
{
bool hasAvx2() noexcept
{
   #if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();  // may run before the runtime's own start-up code
    return __builtin_cpu_supports ("avx2");
   #else
    return false;
   #endif
}
} // namespace kalvex::cpu
