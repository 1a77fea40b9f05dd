/*
 * Writes the input as the settings file, lets one settings object read it and change one value,
 * then compares that object's values with what a second object reads from the saved file. The
 * first object lives in an inner scope, because its change has to be on disk before the second one
 * opens the file. An input that is set aside as damaged ends the run as a pass.
 */
#include "FuzzTargets.h"

#include "core/settings/Settings.h"
#include "core/settings/SharedSettingsFile.h"

#include <map>

namespace kalvex::fuzz
{
namespace
{
using Values = std::map<juce::String, juce::String>;

// Copies the properties into a sorted map, so that two sets compare by key and value whatever
// their order in the file.
Values valuesOf (juce::PropertiesFile& settings)
{
    Values values;
    const auto& all = settings.getAllProperties();

    for (int i = 0; i < all.size(); ++i)
        values[all.getAllKeys()[i]] = all.getAllValues()[i];

    return values;
}

class SettingsTarget final : public Target
{
public:
    explicit SettingsTarget (const juce::File& where) : folder (where)
    {
        folder.createDirectory();
    }

    std::string run (const std::uint8_t* data, std::size_t size) override
    {
        // Nothing from the last input: the file, the one set aside, the lock.
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            entry.deleteRecursively();

        const auto file = folder.getChildFile ("settings.xml");

        if (! file.replaceWithData (data, size))
            return "could not write the input file";

        Values expected;

        {
            velk::settings::SharedSettingsFile first (file, velk::settings::options(), velk::settings::damagedFileName);

            // A file that is no settings file is set aside; that one is done with.
            if (! file.existsAsFile())
                return {};

            // A change makes it write the whole file again.
            const auto tooltips = ! first.getBoolValue (velk::settings::keys::tooltips, true);
            // Storing the value already held would not count as a change and nothing would be
            // saved, so the opposite is stored: a file without the key reads as true and gets
            // false.
            first.setValue (velk::settings::keys::tooltips, tooltips);
            expected = valuesOf (first);
        }

        velk::settings::SharedSettingsFile second (file, velk::settings::options(), velk::settings::damagedFileName);

        // The folder was emptied at the start, so a file under the damaged name can only come from
        // this run.
        if (! file.existsAsFile() || folder.getChildFile (velk::settings::damagedFileName).exists())
            return "the settings written are refused:\n" + folder.getChildFile (velk::settings::damagedFileName)
                                                                 .loadFileAsString().toStdString();

        if (valuesOf (second) != expected)
            return "the settings written read back as others:\n" + file.loadFileAsString().toStdString();

        return {};
    }

private:
    const juce::File folder;
};
} // namespace

std::unique_ptr<Target> makeSettingsTarget (const juce::File& folder)
{
    return std::make_unique<SettingsTarget> (folder);
}
} // namespace kalvex::fuzz
