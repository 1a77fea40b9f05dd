#include "Settings.h"

#include "SharedSettingsFile.h"

#include "core/os/UserFolders.h"
#include "core/text/Numbers.h"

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

    juce::PropertiesFile* createSettingsObject()
    {
        return new SharedSettingsFile (settingsFile(), options(), damagedFileName);
    }
} // namespace

juce::File folder()
{
    return velk::os::userConfigFolder().getChildFile ("Velk DSP").getChildFile ("KALVEX EQ");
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
    // Named by its full path, so that the options' default file is the settings file
    // itself (on Linux JUCE would put "Velk DSP/KALVEX EQ" straight into the home folder).
    o.folderName = folder().getFullPathName();
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 0;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

bool boolValue (const juce::PropertySet& settings, const juce::String& key, bool defaultValue)
{
    return velk::text::parseFlag (settings.getValue (key)).value_or (defaultValue);
}

juce::PropertiesFile* file()
{
    const juce::ScopedLock sl (settingsLock());

    if (settingsObject == nullptr)
        settingsObject = createSettingsObject();

    if (! releaserExists && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        new Releaser();
        releaserExists = true;
    }

    return settingsObject;
}
} // namespace velk::settings
