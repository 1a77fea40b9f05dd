#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/os/AtomicFile.h"

#include <optional>

namespace kalvex { struct FactoryPreset; }

/** The preset library: user preset files in the presets folder, value sets taken
    from and applied to the parameters, and the preset lists kept in the settings
    (favourites, recent, hidden factory presets, show-hidden).

    Free functions without state of their own. Message thread only (the value-set
    functions touch parameters; the list functions read and write the settings).
    Failures are results: false, an empty text, an empty file, an empty optional or
    a save code; nothing throws.
*/
namespace velk::presets
{
/** A preset's metadata. */
struct PresetMeta
{
    juce::String category { "User" };
    juce::StringArray tags;
    juce::String description;
};

/** A preset: name, metadata and plain parameter values by identifier (doubles). */
struct Preset
{
    juce::String name;
    PresetMeta meta;
    juce::NamedValueSet values;
};

/** Results of `saveUserPreset`. */
enum SaveResult : int
{
    saved        = 0, ///< the file was written
    nameExists   = 1, ///< a preset of that name exists and overwriting was not asked for
    unusableName = 2, ///< the name makes no usable file name
    writeFailed  = 3  ///< creating the presets folder or writing the file failed
};

/** The extension of preset files, ".kalvex". */
inline constexpr const char* fileExtension = ".kalvex";

/** The root element of a preset file. */
inline constexpr const char* rootTag = "KALVEXPRESET";

//==============================================================================
// Records and values

/** True for "bypass", "delta", "os" and "tolerance" (case-sensitive): parameters that
    presets and slots never store and never set. */
bool isExcluded (const juce::String& parameterId);

/** The four excluded identifiers, in the order "bypass", "delta", "os", "tolerance". */
juce::StringArray excludedIds();

/** True for "presetName", "presetCategory", "presetTags" and "presetDescription". */
bool isMetaKey (const juce::String& name);

/** The plain value the set holds for the parameter (any number, boolean or numeric
    text, read as a double), clamped to the parameter's range but not snapped; the
    parameter's default (snapped) when the set holds no usable, finite value. */
float plainValueFor (const juce::RangedAudioParameter& parameter, const juce::NamedValueSet& values);

/** Every non-excluded parameter's current plain value (snapped to its legal values),
    in parameter order. */
juce::NamedValueSet captureValues (const juce::AudioProcessorValueTreeState& tree);

/** Every non-excluded parameter's `plainValueFor` from the given set, in parameter order. */
juce::NamedValueSet completeValues (const juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values);

/** The factory row's (identifier, plain value) pairs as doubles, in the row's order. */
juce::NamedValueSet valuesFromFactoryRow (const kalvex::FactoryPreset& row);

/** Sets every non-excluded parameter whose snapped, normalised `plainValueFor` differs
    from its current value by more than 1e-6, each inside its own change gesture.
    Returns how many were set. */
int applyValues (juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values);

/** How many non-excluded parameters `applyValues` would set. */
int countDifferences (const juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values);

//==============================================================================
// Files and names

/** True when the text holds a control character (below U+0020, or U+007F). Such a
    text can be no preset name: the lists keep one entry a line. */
bool hasControlCharacter (const juce::String& text);

/** The presets folder: "Presets" in the settings folder. Not created here. */
juce::File presetsFolder();

/** The user preset file of a name: `name` + ".kalvex" directly in the presets folder.
    Any name of a plain file there is accepted (files placed by hand keep names that
    are no safe file names). An empty name, "." or "..", a name holding a path
    separator or a control character, one that is not valid UTF-8 or whose file name
    would exceed 255 bytes gives an empty juce::File (which exists nowhere), so
    nothing built on it can reach a file outside the folder. */
juce::File userPresetFile (const juce::String& name);

/** True when the file has the extension ".kalvex" and lies directly in the presets
    folder (both compared with the file system's case rules). */
bool isUserPresetFile (const juce::File& file);

/** Every "*.kalvex" file directly in the presets folder whose name is valid UTF-8,
    sorted by file name in natural order ignoring case. */
juce::Array<juce::File> listUserPresetFiles();

/** The name made a usable file name, or an empty text when it cannot be: trimmed,
    characters illegal in file names and control characters removed, at most 128
    characters and at most 235 bytes of UTF-8 (cut at a character boundary, so that
    the file name and that of the temporary file it is written through stay within
    255 bytes), trailing dots removed; empty for device names (CON, PRN, AUX, NUL,
    COM1-9, LPT1-9, any case). */
juce::String safeFileName (const juce::String& name);

/** Tags from a text: split at commas and semicolons outside double quotes, each
    trimmed, leading '#' and white space removed until neither leads, lower-cased;
    non-empty tags once, first-seen order. Tags joined with ", " read back as the
    same tags. */
juce::StringArray parseTags (const juce::String& text);

/** Writes the preset as a preset file (XML declaration, CR LF line ends, attributes
    wrapped past 60 characters): root "KALVEXPRESET" with one attribute per stored
    value (excluded identifiers and metadata keys left out), then presetName,
    presetCategory, presetTags and presetDescription. Replaces a file that is there
    (through a temporary file and one rename: readers see the old or the new file,
    whole). Returns whether it was written. */
bool writePresetFile (const juce::File& file, const Preset& preset);

/** Writes the preset as a new preset file, in one step that fails (`exists`, nothing
    written) when anything is at that path already, also something another process put
    there a moment ago. Never replaces. */
os::Placed writeNewPresetFile (const juce::File& file, const Preset& preset);

/** Reads a preset file; empty when the file is missing, not a regular file (a folder,
    a pipe, a device: never opened in a way that could block), larger than 1 MiB, its
    name or its text is not valid UTF-8, its text is not well-formed XML, is cut short,
    carries a document type declaration or goes beyond the limits of `velk::text::readXml`,
    or its root is not "KALVEXPRESET" (ignoring case). The file's text is parsed; no
    external resource is ever loaded. Linear in the size of the file. */
std::optional<Preset> readPresetFile (const juce::File& file);

/** Saves the preset as a user preset under `safeFileName (preset.name)`, or under the
    name itself when a user preset file of exactly that name exists, and sets
    savedName to that name on success. Returns a `SaveResult` code. Without overwrite
    the file is created in one step that fails when the name is taken (`nameExists`),
    so two saves of one new name never both succeed. */
int saveUserPreset (const Preset& preset, bool overwrite, juce::String& savedName);

/** Replaces the metadata of the user preset of that name (tags re-parsed) and
    rewrites its file. False when the file cannot be read or written. */
bool updateMetadata (const juce::String& name, const PresetMeta& meta);

/** Renames a user preset (file and the name inside it) and follows the rename in the
    favourites and recent lists. Returns the new (safe) name, or an empty text on
    failure. The file moves in one step that fails when the new name is taken, so it
    never replaces another preset's file, not even one another process renamed or saved
    at the same moment; a failure leaves the preset as it was. */
juce::String renameUserPreset (const juce::String& oldName, const juce::String& newName);

/** Moves the user preset's file to the trash (deleting it when that fails) and
    removes its key from favourites and recent. False when there is no such preset or
    the file could not be removed. */
bool deleteUserPreset (const juce::String& name);

/** The same, and tells where the file went: movedToTrash is true when it went to the
    trash, false when the trash could not be used and the file was deleted (or when
    nothing was removed). */
bool deleteUserPreset (const juce::String& name, bool& movedToTrash);

//==============================================================================
// Lists kept in the settings

/** "U:" + name for a user preset, "F:" + name for a factory preset. */
juce::String presetKey (bool isUser, const juce::String& name);

/** The settings entry split into lines, empty lines dropped. */
juce::StringArray readList (const juce::String& settingsKey);

/** Stores the entries joined by a line feed and saves the settings file at once.
    An entry holding a control character (a line break would split it) is left out. */
void writeList (const juce::String& settingsKey, const juce::StringArray& entries);

/** The favourite preset keys. */
juce::StringArray favourites();

/** Stores the non-empty keys, each once (first occurrence), in the given order. */
void setFavourites (const juce::StringArray& keys);

/** The recently loaded preset keys, newest first (at most 10). */
juce::StringArray recentPresets();

/** Puts the preset's key first in the recent list (removing older copies) and keeps
    the first 10. */
void addRecent (bool isUser, const juce::String& name);

/** The factory preset names the user hid. */
juce::StringArray hiddenPresets();

/** Hides or shows a factory preset; nothing for "Init" or a name that is no factory row. */
void setHidden (const juce::String& factoryName, bool hidden);

/** Whether hidden factory presets are listed ("showHiddenPresets", default false). */
bool showHidden();

/** Stores "showHiddenPresets" and saves the settings file at once. */
void setShowHidden (bool show);

/** Replaces oldEntry (case-sensitive) in the list by newEntry, in place; removes it
    when newEntry is empty or already listed. Nothing when oldEntry is not listed. */
void renameInList (const juce::String& settingsKey, const juce::String& oldEntry, const juce::String& newEntry);
} // namespace velk::presets
