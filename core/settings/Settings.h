#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The per-user settings store: one process-wide properties file, shared by every
    plug-in instance in the process, saved at once on every change (merged into the
    file as other processes left it, under a lock file beside it: "settings.lock").

    On Linux the settings folder is "Velk DSP/KALVEX EQ" inside $XDG_CONFIG_HOME
    (~/.config when that is unset or not absolute); the settings live in
    "settings.xml" there, and the presets folder ("Presets") and the log folder
    ("logs") lie beside it. `folder` is the one place that folder is worked out.
*/
namespace velk::settings
{
/** The settings folder ("Velk DSP/KALVEX EQ" in the user's configuration folder).
    It is not created here. Any thread. */
juce::File folder();

/** The settings file: "settings.xml" in `folder`. Any thread. */
juce::File settingsFile();

/** The options the settings object is created with: application name "settings",
    suffix ".xml", the settings folder (by its full path, so that the options' default
    file is `settingsFile`), per user, case-sensitive keys, saved 0 ms after each
    change, XML storage, no process lock. Any thread. */
juce::PropertiesFile::Options options();

/** The name a damaged settings file is kept under, beside the new one (numbered
    "settings.damaged(2).xml" and so on when that name is taken). */
inline constexpr const char* damagedFileName = "settings.damaged.xml";

/** The process-wide settings object, created (and the existing file read) on the
    first call; never null while the process runs normally. A settings file that is
    not one (not strict UTF-8, no XML, another root element, beyond the limits of the
    XML reader, velk::text::readXml) is set aside under `damagedFileName`, and every
    key starts from its default. One that is there but cannot be read is
    never written over (the settings stay in memory for the session). Each change is
    merged into the file as it is on disk then, under a lock file beside it, so other
    processes' changes are kept (see `SharedSettingsFile`). Released when JUCE's message manager shuts down (pending changes saved);
    a later call creates a new one. Any thread; values are read and written through
    the object's own lock. */
juce::PropertiesFile* file();

/** A boolean setting: the stored text read whole ("1", "0", "true", "false" in any
    case, or any whole number, true unless zero, however long); the default when the
    key is missing or holds anything else. Unlike PropertySet::getBoolValue a number
    never wraps ("4294967296" is true) and junk is no value. Any thread. */
bool boolValue (const juce::PropertySet& settings, const juce::String& key, bool defaultValue);

/** Every settings key. Booleans are stored as 1 or 0 and read with `boolValue`;
    lists are their entries joined by a line feed. */
namespace keys
{
inline constexpr const char* tooltips            = "tooltips";            ///< bool, default true
inline constexpr const char* presetKeepOpen      = "presetKeepOpen";      ///< bool, default false
inline constexpr const char* quickStartAtStartup = "quickStartAtStartup"; ///< bool, default false
inline constexpr const char* quickStartSeen      = "quickStartSeen";      ///< bool, default false
inline constexpr const char* showHiddenPresets   = "showHiddenPresets";   ///< bool, default false
inline constexpr const char* hiddenPresets       = "hiddenPresets";       ///< list of factory names, default empty
inline constexpr const char* favourites          = "favourites";          ///< list of preset keys, default empty
inline constexpr const char* recentPresets       = "recentPresets";       ///< list of preset keys, newest first, at most 10
inline constexpr const char* checkForUpdates     = "checkForUpdates";     ///< bool, default true
inline constexpr const char* lastUpdateCheck     = "lastUpdateCheck";     ///< ms since 1970 as text, default "0"
inline constexpr const char* updateUrl           = "updateUrl";           ///< text, default: the built-in address; never written by the program
inline constexpr const char* criticalShownPrefix = "criticalShown_";      ///< followed by a version: bool, default false
} // namespace keys

/** The defaults of the keys above. */
namespace defaults
{
inline constexpr bool tooltips            = true;
inline constexpr bool presetKeepOpen      = false;
inline constexpr bool quickStartAtStartup = false;
inline constexpr bool quickStartSeen      = false;
inline constexpr bool showHiddenPresets   = false;
inline constexpr bool checkForUpdates     = true;
inline constexpr const char* lastUpdateCheck = "0";
inline constexpr bool criticalShown       = false;

/** The built-in update address, used while the settings hold no "updateUrl". */
inline constexpr const char* updateUrl = "https://velkdsp.com/updates/kalvex.json";
} // namespace defaults
} // namespace velk::settings
