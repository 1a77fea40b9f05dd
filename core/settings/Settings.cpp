#include "Settings.h"

#include "core/os/UserFolders.h"
#include "core/text/CheckedXml.h"
#include "online/Diagnostics.h"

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
    /** True when the file is there but is no settings file we could have written:
        not valid UTF-8 (on which JUCE's parser could hang), no XML, or another root.
        An empty file or one that cannot be read is left to JUCE (it reads as no
        settings and costs nothing). */
    bool isDamaged (const juce::File& file)
    {
        if (! file.existsAsFile() || file.getSize() == 0)
            return false;

        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            return false;

        const auto xml = velk::text::parseCheckedXml (bytes);
        return xml == nullptr || ! xml->hasTagName ("PROPERTIES");
    }

    /** The settings object. A damaged settings file is moved aside first, so JUCE never
        parses it and every key starts from its default, and kept beside the new one as
        "settings.damaged.xml" (numbered when that exists). Should it not move, the
        object keeps its settings in memory only, rather than overwrite the file. */
    juce::PropertiesFile* createSettingsObject()
    {
        const auto file = settingsFile();

        if (isDamaged (file))
        {
            const auto aside = file.getSiblingFile (damagedFileName).getNonexistentSibling();

            if (! file.moveFileTo (aside))
            {
                velk::diag::appendLogLine ("Settings file unreadable and could not be set aside: defaults in use, nothing saved");
                return new juce::PropertiesFile (juce::File(), options());
            }

            velk::diag::appendLogLine ("Settings file unreadable: kept as " + aside.getFileName() + ", defaults in use");
        }

        return new juce::PropertiesFile (file, options());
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
