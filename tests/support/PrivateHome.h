#pragma once

// Private, temporary HOME and XDG folders for a test or benchmark process, so that
// nothing it writes (presets, settings, the log) touches a real user's files.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace kalvex::test
{
/** Makes a fresh folder named after `prefix` under TMPDIR (or /tmp) and points HOME
    and the XDG folders into it. Returns the folder, or an empty text when it could
    not be made (with the reason on stderr). */
inline std::string usePrivateHome (const char* prefix)
{
    const char* base = std::getenv ("TMPDIR");
    std::string home = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/" + prefix + "-XXXXXX";

    if (mkdtemp (home.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return {};
    }

    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    return home;
}
} // namespace kalvex::test
