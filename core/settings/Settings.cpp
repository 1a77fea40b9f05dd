#include "Settings.h"

namespace velk::settings
{
juce::File folder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Velk DSP/KALVEX EQ");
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
    o.millisecondsBeforeSaving = 0;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

juce::PropertiesFile* file()
{
    static juce::PropertiesFile properties (settingsFile(), options());
    return &properties;
}
} // namespace velk::settings
