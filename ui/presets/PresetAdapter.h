#pragma once

#include "ui/presets/PresetBrowser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class KalvexProcessor;

/** The preset adapter: connects the preset browser to the plug-in core (factory
    table, preset library, settings, state platform) and turns presets into rows.

    Keeps nothing: every call reads the factory table, the settings and the presets
    folder again. Message thread only.
*/
namespace vindral::ui
{
/** One preset with its values. */
struct PresetEntry
{
    bool isUser = false;          ///< user preset file (true) or factory row (false)
    int index = 0;                ///< factory row index, or position in the user preset file list
    juce::String name;
    juce::String category;
    juce::String description;
    juce::StringArray tags;
    bool hidden = false;          ///< factory preset in the hidden list (user presets: false)
    int order = -1;               ///< position in the quick-start list, -1 when not there
    juce::NamedValueSet values;   ///< plain value of every parameter stored in presets

    /** The value stored under the identifier, as a number, or the default when none is. */
    double value (const juce::Identifier& parameterId, double defaultValue) const;
};

/** The browser's callbacks for one processor: list, chip column, favourites, recent,
    hiding, renaming, deleting and revealing. The editor adds load, saveAs, editMeta,
    close, getKeepOpen and setKeepOpen. The callbacks hold a reference to the
    processor, which outlives its editor and so every browser. */
velk::PresetBrowser::Callbacks presetCallbacks (KalvexProcessor& processor);

/** Every preset with its values: the factory rows first ("Init" first; hidden ones
    only while hidden presets are shown), then every readable user preset file, named
    after its file. */
std::vector<PresetEntry> collectPresets (const juce::AudioProcessorValueTreeState& tree);

/** The browser rows of the entries, in the same order. */
std::vector<velk::PresetBrowser::Item> toBrowserItems (const std::vector<PresetEntry>& entries);

/** One browser row: the entry's fields, its summary and its preamp chip ("OFF",
    "CLEAN" or "IRON"). */
velk::PresetBrowser::Item toBrowserItem (const PresetEntry& entry);

/** The one-line settings summary, parts joined by " · ", e.g.
    "130 +2.5 · 5k -1.0 · HPF 40 · M/S · DRIVE +3 · MIX 80%"; "FLAT" when no band moves. */
juce::String presetSummary (const PresetEntry& entry);

/** The chip colours by chip text: "OFF", "IRON", anything else ("CLEAN"). */
velk::PresetBrowser::ChipLook preampChipLook (const juce::String& chip);
} // namespace vindral::ui
