#include "Settings.h"

#include <cstdlib>

namespace velk::settings
{
namespace
{
    juce::CriticalSection& settingsLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    juce::PropertiesFile* settingsObject = nullptr;
    bool releaserExists = false;

    /** Deleted by JUCE when the message manager shuts down: releases the settings
        object, which saves any pending change. */
    struct Releaser final : juce::DeletedAtShutdown
    {
        ~Releaser() override
        {
            const juce::ScopedLock sl (settingsLock());
            delete settingsObject;
            settingsObject = nullptr;
            releaserExists = false;
        }
    };

    /** The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path,
        otherwise ~/.config. */
    juce::File userConfigFolder()
    {
        if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr)
        {
            const auto path = juce::String::fromUTF8 (xdg);

            if (juce::File::isAbsolutePath (path))
                return juce::File (path);
        }

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    }
} // namespace

juce::File folder()
{
   #if JUCE_LINUX || JUCE_BSD
    return userConfigFolder().getChildFile ("Velk DSP").getChildFile ("KALVEX EQ");
   #else
    return options().getDefaultFile().getParentDirectory();
   #endif
}

juce::File settingsFile()
{
    return folder().getChildFile ("settings.xml");
}

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "settings";
    o.filenameSuffix = ".xml";
    o.folderName = "Velk DSP/KALVEX EQ";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 0;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

juce::PropertiesFile* file()
{
    const juce::ScopedLock sl (settingsLock());

    if (settingsObject == nullptr)
        settingsObject = new juce::PropertiesFile (settingsFile(), options());

    if (! releaserExists && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        new Releaser();
        releaserExists = true;
    }

    return settingsObject;
}
} // namespace velk::settings
