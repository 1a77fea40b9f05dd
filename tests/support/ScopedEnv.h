#pragma once

#include <cstdlib>
#include <string>

namespace kalvex::test
{
/** Restores an environment variable, or unsets it again, when the scope ends.
    Environment changes are process-wide: main thread only, with no other thread
    reading the environment meanwhile. */
struct ScopedEnv
{
    explicit ScopedEnv (const char* n) : name (n)
    {
        if (const char* v = std::getenv (n))
            saved = v, hadValue = true;
    }

    ~ScopedEnv()
    {
        if (hadValue)
            setenv (name, saved.c_str(), 1);
        else
            unsetenv (name);
    }

    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;

    const char* name;
    std::string saved;
    bool hadValue = false;
};
} // namespace kalvex::test
