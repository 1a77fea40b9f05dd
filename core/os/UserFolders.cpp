#include "UserFolders.h"

#include <cstdlib>

namespace velk::os
{
namespace
{
/** The folder an XDG variable names when it holds an absolute path, else the
    fallback below the home folder. */
[[maybe_unused]] juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv (variable); value != nullptr)
    {
        const auto path = juce::String::fromUTF8 (value);

        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
}
} // namespace

juce::File userConfigFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    return xdgFolder ("XDG_CONFIG_HOME", ".config");
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif
}

juce::File userDataFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    return xdgFolder ("XDG_DATA_HOME", ".local/share");
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif
}

juce::File userDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace velk::os
