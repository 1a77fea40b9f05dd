// Saving the current settings as presets, and renaming, re-describing and deleting
// user presets, with the identity and the slots kept in step with the files.

#include "Platform.h"

#include "core/factory/FactoryPresets.h"
#include "core/platform/PlatformDetail.h"
#include "core/log/Log.h"

namespace vindral
{
velk::presets::Preset Platform::currentPresetMeta() const
{
    const auto id = identity();

    velk::presets::Preset preset;
    preset.name = (id.bank == 0 && id.name == "Init") ? juce::String ("My preset") : id.name;

    if (id.bank == 1)
    {
        // The name may come from a host's blob: only the name of a plain file directly
        // in the presets folder reaches a file.
        if (const auto stored = velk::presets::readPresetFile (velk::presets::userPresetFile (id.name)))
            preset.meta = stored->meta;
    }
    else if (id.bank == 0)
    {
        if (const auto row = kalvex::factoryPresetIndex (id.name); row > 0)
        {
            const auto& factory = kalvex::factoryPresets()[(size_t) row];
            preset.meta.category = factory.category;
            preset.meta.tags = factory.tags;
            preset.meta.description = factory.description;
        }
    }

    preset.values = velk::presets::captureValues (tree);
    return preset;
}

int Platform::saveUserPreset (const juce::String& name, const velk::presets::PresetMeta& meta, bool overwrite)
{
    runDeferred();

    velk::presets::Preset preset;
    preset.name = name;
    preset.meta = meta;
    preset.values = velk::presets::captureValues (tree);

    juce::String savedName;
    const auto result = velk::presets::saveUserPreset (preset, overwrite, savedName);

    if (result == velk::presets::saved)
        setIdentity ({ savedName, 1, activeSlot() }, true);
    else if (result == velk::presets::writeFailed)
        velk::log::write ("Saving a user preset failed: the presets folder or file is not writable");

    return result;
}

int Platform::saveOverCurrent()
{
    runDeferred();

    const auto id = identity();

    if (id.bank != 1)
        return velk::presets::unusableName;

    const auto stored = velk::presets::readPresetFile (velk::presets::userPresetFile (id.name));

    if (! stored.has_value())
        return velk::presets::unusableName;

    return saveUserPreset (id.name, stored->meta, true);
}

Platform::FileSaveResult Platform::savePresetFile (const juce::File& chosen, bool replaceExisting)
{
    runDeferred();

    const auto file = chosen.hasFileExtension (velk::presets::fileExtension)
                          ? chosen
                          : chosen.withFileExtension (velk::presets::fileExtension);

    // The user agreed to replace the file they chose (the file chooser asked), not the
    // one the extension turned it into: that one is only ever created new, in one step
    // that fails when something is there.
    const auto mustBeNew = file != chosen && ! replaceExisting;

    auto preset = currentPresetMeta();
    preset.name = file.getFileNameWithoutExtension();

    // A name with a line break (or another control character) would break the preset
    // lists, which keep one entry a line.
    if (velk::presets::hasControlCharacter (preset.name))
    {
        velk::log::write ("Saving a preset file refused: its name holds a control character");
        return FileSaveResult::failed;
    }

    if (mustBeNew)
    {
        switch (velk::presets::writeNewPresetFile (file, preset))
        {
            case velk::os::Placed::done:
                break;

            case velk::os::Placed::exists:
                return FileSaveResult::exists;

            case velk::os::Placed::failed:
                velk::log::write ("Saving a preset file failed");
                return FileSaveResult::failed;
        }
    }
    else if (file.isDirectory() || ! velk::presets::writePresetFile (file, preset))
    {
        velk::log::write ("Saving a preset file failed");
        return FileSaveResult::failed;
    }

    if (velk::presets::isUserPresetFile (file))
        setIdentity ({ preset.name, 1, activeSlot() }, true);
    else
        broadcaster.sendChangeMessage();

    return FileSaveResult::saved;
}

bool Platform::updateUserPresetMeta (const juce::String& name, const velk::presets::PresetMeta& meta)
{
    const auto written = velk::presets::updateMetadata (name, meta);
    broadcaster.sendChangeMessage();
    return written;
}

bool Platform::renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    runDeferred();

    const auto renamed = velk::presets::renameUserPreset (oldName, newName);

    if (renamed.isEmpty())
        return false;

    {
        const juce::ScopedLock sl (lock);

        for (auto& s : slots)
            if (s.filled && s.target.bank == 1 && s.target.name == oldName)
                s.target.name = renamed;
    }

    auto id = identity();

    if (id.bank == 1 && id.name == oldName)
        id.name = renamed;

    setIdentity (id, true);
    return true;
}

bool Platform::deleteUserPreset (const juce::String& name)
{
    bool movedToTrash = false;
    return deleteUserPreset (name, movedToTrash);
}

bool Platform::deleteUserPreset (const juce::String& name, bool& movedToTrash)
{
    runDeferred();

    if (! velk::presets::deleteUserPreset (name, movedToTrash))
        return false;

    auto id = identity();

    // Still loaded, but no longer a preset in the folder.
    if (id.bank == 1 && id.name == name)
        id.bank = 2;

    setIdentity (id, true);
    return true;
}
} // namespace vindral
