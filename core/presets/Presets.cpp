#include "Presets.h"

#include "../factory/FactoryPresets.h"
#include "../settings/Settings.h"

namespace velk::presets
{
bool isExcluded (const juce::String&) { return false; }
juce::StringArray excludedIds() { return {}; }
bool isMetaKey (const juce::String&) { return false; }
float plainValueFor (const juce::RangedAudioParameter& p, const juce::NamedValueSet&) { return p.convertFrom0to1 (p.getDefaultValue()); }
juce::NamedValueSet captureValues (const juce::AudioProcessorValueTreeState&) { return {}; }
juce::NamedValueSet completeValues (const juce::AudioProcessorValueTreeState&, const juce::NamedValueSet&) { return {}; }
juce::NamedValueSet valuesFromFactoryRow (const kalvex::FactoryPreset&) { return {}; }
int applyValues (juce::AudioProcessorValueTreeState&, const juce::NamedValueSet&) { return 0; }
int countDifferences (const juce::AudioProcessorValueTreeState&, const juce::NamedValueSet&) { return 0; }
juce::File presetsFolder() { return settings::folder().getChildFile ("Presets"); }
juce::File userPresetFile (const juce::String&) { return {}; }
bool isUserPresetFile (const juce::File&) { return false; }
juce::Array<juce::File> listUserPresetFiles() { return {}; }
juce::String safeFileName (const juce::String&) { return {}; }
juce::StringArray parseTags (const juce::String&) { return {}; }
bool writePresetFile (const juce::File&, const Preset&) { return false; }
std::optional<Preset> readPresetFile (const juce::File&) { return std::nullopt; }
int saveUserPreset (const Preset&, bool, juce::String&) { return writeFailed; }
bool updateMetadata (const juce::String&, const PresetMeta&) { return false; }
juce::String renameUserPreset (const juce::String&, const juce::String&) { return {}; }
bool deleteUserPreset (const juce::String&) { return false; }
juce::String presetKey (bool isUser, const juce::String& name) { return (isUser ? "U:" : "F:") + name; }
juce::StringArray readList (const juce::String&) { return {}; }
void writeList (const juce::String&, const juce::StringArray&) {}
juce::StringArray favourites() { return {}; }
void setFavourites (const juce::StringArray&) {}
juce::StringArray recentPresets() { return {}; }
void addRecent (bool, const juce::String&) {}
juce::StringArray hiddenPresets() { return {}; }
void setHidden (const juce::String&, bool) {}
bool showHidden() { return false; }
void setShowHidden (bool) {}
void renameInList (const juce::String&, const juce::String&, const juce::String&) {}
} // namespace velk::presets
