#pragma once

// Hosts install an X error handler; a bare test process has Xlib's default one,
// which exits on the first error. Without a window manager (Xvfb) some of the atoms
// JUCE sets on its windows do not exist, so a shown window would end the process.

#include <dlfcn.h>

namespace kalvex::test
{
/** Ignores X errors the way a host does (Xlib is looked up at run time, so a
    process without a display needs no X library to start). */
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
} // namespace kalvex::test
