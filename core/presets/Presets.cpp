#include "Presets.h"
#include "Trash.h"

#include "../factory/FactoryPresets.h"
#include "../params/ParameterGesture.h"
#include "../params/ParameterIds.h"
#include "../params/ValueCompare.h"
#include "../settings/Settings.h"
#include "../text/Numbers.h"
#include "../text/XmlReader.h"
#include "../text/Utf8.h"
#include "../os/AtomicFile.h"
#include "../os/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace velk::presets
{
namespace
{
    constexpr const char* metaName        = "presetName";
    constexpr const char* metaCategory    = "presetCategory";
    constexpr const char* metaTags        = "presetTags";
    constexpr const char* metaDescription = "presetDescription";
    constexpr const char* defaultCategory = "User";

    /** Preset files larger than this are not preset files (ours are a few kB). */
    constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

    /** The longest file name (in UTF-8 bytes) common Linux file systems accept. */
    constexpr int maxFileNameBytes = 255;

    /** The longest name, in UTF-8 bytes, that a new preset gets: files are written
        through a temporary file beside them named after the preset, followed by
        "_temp", up to eight hex digits and ".kalvex", which must fit as well. */
    constexpr int maxNewNameBytes = maxFileNameBytes - 7 - 13;

    template <typename Fn>
    void forEachStoredParameter (const juce::AudioProcessorValueTreeState& tree, Fn&& fn)
    {
        for (auto* p : tree.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (! isExcluded (ranged->getParameterID()))
                    fn (*ranged);
    }

    /** The normalised value `applyValues` would give the parameter. */
    float targetNormalised (const juce::RangedAudioParameter& p, const juce::NamedValueSet& values)
    {
        const auto& range = p.getNormalisableRange();
        return range.convertTo0to1 (range.snapToLegalValue (plainValueFor (p, values)));
    }

    /** True for the identifier of a parameter of this version. */
    bool isParameterId (const juce::String& id)
    {
        static const auto all = []
        {
            std::unordered_set<juce::String> ids;

            for (int set = 0; set < 2; ++set)
                for (int band = 0; band < kalvex::ids::numBands; ++band)
                    for (const auto* name : { kalvex::ids::gains (set)[(size_t) band], kalvex::ids::shapes (set)[(size_t) band] })
                        ids.insert (name);

            for (const auto* name : { kalvex::ids::inTrim, kalvex::ids::outTrim, kalvex::ids::preamp, kalvex::ids::eqIn,
                                      kalvex::ids::stereo, kalvex::ids::bypass, kalvex::ids::step, kalvex::ids::range,
                                      kalvex::ids::hpf, kalvex::ids::lpf, kalvex::ids::autoGain, kalvex::ids::mix,
                                      kalvex::ids::delta, kalvex::ids::tolerance, kalvex::ids::focus, kalvex::ids::drive,
                                      kalvex::ids::os })
                ids.insert (name);

            jassert ((int) ids.size() == kalvex::ids::numParameters);
            return ids;
        }();

        return all.count (id) > 0;
    }

    juce::String withoutControlCharacters (const juce::String& text)
    {
        juce::String result;
        result.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto c : text)
            if (c >= 0x20 && c != 0x7f)
                result += c;

        return result;
    }

    /** A preset name whose file can only be a plain file directly inside the presets
        folder: not empty, not "." or "..", no path separator, no control character,
        valid UTF-8, and a file name (with the extension) of at most maxFileNameBytes. */
    bool isPlainPresetName (const juce::String& name)
    {
        if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\")
            || ! text::isValidUtf8 (name)
            || (int) (name.getNumBytesAsUTF8() + std::strlen (fileExtension)) > maxFileNameBytes)
            return false;

        return ! hasControlCharacter (name);
    }

    /** The name cut at a character boundary to at most maxBytes of UTF-8. Like
        juce::File::createLegalFileName, a tail that looks like an extension (from a dot
        in the last 12 characters) is kept and the text before it shortened. */
    juce::String fitToBytes (const juce::String& name, int maxBytes)
    {
        if ((int) name.getNumBytesAsUTF8() <= maxBytes)
            return name;

        const auto length = name.length();
        const auto lastDot = name.lastIndexOfChar ('.');
        const auto tail = lastDot > juce::jmax (0, length - 12) ? name.substring (lastDot) : juce::String();
        auto head = name.dropLastCharacters (tail.length());

        while (head.isNotEmpty() && (int) (head + tail).getNumBytesAsUTF8() > maxBytes)
            head = head.dropLastCharacters (1);

        return head + tail;
    }

    bool isDeviceName (const juce::String& name)
    {
        for (auto* device : { "CON", "PRN", "AUX", "NUL" })
            if (name.equalsIgnoreCase (device))
                return true;

        for (int n = 1; n <= 9; ++n)
            if (name.equalsIgnoreCase ("COM" + juce::String (n)) || name.equalsIgnoreCase ("LPT" + juce::String (n)))
                return true;

        return false;
    }

    bool namesEqualForFileSystem (const juce::String& a, const juce::String& b)
    {
        return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
    }

    /** True when both paths name one and the same file (for example the same file
        reached under another letter case on a case-insensitive file system). */
    bool isSameFile (const juce::File& a, const juce::File& b)
    {
       #if JUCE_WINDOWS
        return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
       #else
        struct stat sa {}, sb {};

        if (::stat (a.getFullPathName().toRawUTF8(), &sa) != 0 || ::stat (b.getFullPathName().toRawUTF8(), &sb) != 0)
            return false;

        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
       #endif
    }

    void saveSettings()
    {
        settings::file()->saveIfNeeded();
    }

    /** The preset as the bytes of a preset file. */
    /** The file of a preset, or nothing when it would not read back. Only what the
        reader takes is written (finite numbers under XML names), and the whole stays
        within the reader's limits: values of identifiers that are no parameter of this
        version (kept from a file that had them) are written only as far as they fit;
        the parameters' values always are. */
    std::optional<juce::MemoryBlock> presetFileBytes (const Preset& preset)
    {
        std::vector<const juce::NamedValueSet::NamedValue*> stored;
        int others = 0;

        for (const auto& value : preset.values)
        {
            const auto id = value.name.toString();
            const auto number = static_cast<double> (value.value);

            if (isExcluded (id) || isMetaKey (id) || ! juce::XmlElement::isValidXmlName (id) || ! std::isfinite (number))
                continue;

            stored.push_back (&value);
            others += isParameterId (id) ? 0 : 1;
        }

        const auto bytesWith = [&] (bool withOthers) -> std::optional<juce::MemoryBlock>
        {
            juce::XmlElement root (rootTag);

            // What the attribute limit leaves beside the parameters and the metadata.
            auto room = withOthers ? text::maxXmlAttributesPerElement - 4 - ((int) stored.size() - others) : 0;

            for (const auto* value : stored)
            {
                if (! isParameterId (value->name.toString()) && room-- <= 0)
                    continue;

                root.setAttribute (value->name, static_cast<double> (value->value));
            }

            const auto category = preset.meta.category.trim();

            root.setAttribute (metaName, preset.name.trim());
            root.setAttribute (metaCategory, category.isEmpty() ? juce::String (defaultCategory) : category);
            root.setAttribute (metaTags, preset.meta.tags.joinIntoString (", "));
            root.setAttribute (metaDescription, preset.meta.description.trim());

            juce::MemoryOutputStream out;
            root.writeTo (out, {});

            if (out.getDataSize() > (size_t) maxPresetFileBytes || ! text::isWithinXmlLimits (root))
                return std::nullopt;

            return out.getMemoryBlock();
        };

        if (auto bytes = bytesWith (true))
            return bytes;

        return others > 0 ? bytesWith (false) : std::nullopt;
    }
} // namespace

//==============================================================================
bool hasControlCharacter (const juce::String& text)
{
    for (auto c : text)
        if (c < 0x20 || c == 0x7f)
            return true;

    return false;
}

juce::StringArray excludedIds()
{
    return { kalvex::ids::bypass, kalvex::ids::delta, kalvex::ids::os, kalvex::ids::tolerance };
}

bool isExcluded (const juce::String& parameterId)
{
    static const auto excluded = excludedIds();
    return excluded.contains (parameterId); // case-sensitive
}

bool isMetaKey (const juce::String& name)
{
    return name == metaName || name == metaCategory || name == metaTags || name == metaDescription;
}

float plainValueFor (const juce::RangedAudioParameter& parameter, const juce::NamedValueSet& values)
{
    const auto& range = parameter.getNormalisableRange();
    const auto fallback = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue())));

    const auto* value = values.getVarPointer (juce::Identifier (parameter.getParameterID()));

    // A text counts only when the whole of it is a number; the value is limited to the
    // range as a double, before it becomes a float.
    const auto number = value != nullptr ? text::decimalFrom (*value) : std::nullopt;

    if (! number.has_value() || ! std::isfinite (*number))
        return fallback;

    return (float) juce::jlimit ((double) range.start, (double) range.end, *number);
}

juce::NamedValueSet captureValues (const juce::AudioProcessorValueTreeState& tree)
{
    juce::NamedValueSet values;

    forEachStoredParameter (tree, [&] (const juce::RangedAudioParameter& p)
    {
        const auto& range = p.getNormalisableRange();
        const auto plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValue())));
        values.set (juce::Identifier (p.getParameterID()), (double) plain);
    });

    return values;
}

juce::NamedValueSet completeValues (const juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values)
{
    juce::NamedValueSet result;

    forEachStoredParameter (tree, [&] (const juce::RangedAudioParameter& p)
    {
        result.set (juce::Identifier (p.getParameterID()), (double) plainValueFor (p, values));
    });

    return result;
}

juce::NamedValueSet valuesFromFactoryRow (const kalvex::FactoryPreset& row)
{
    juce::NamedValueSet values;

    for (const auto& [id, value] : row.values)
        values.set (juce::Identifier (id), (double) value);

    return values;
}

int applyValues (juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values)
{
    int changed = 0;

    for (auto* p : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr || isExcluded (ranged->getParameterID()))
            continue;

        const auto target = targetNormalised (*ranged, values);

        if (kalvex::valuesDiffer (target, ranged->getValue()))
        {
            kalvex::setAsGesture (*ranged, target);
            ++changed;
        }
    }

    return changed;
}

int countDifferences (const juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values)
{
    int count = 0;

    forEachStoredParameter (tree, [&] (const juce::RangedAudioParameter& p)
    {
        if (kalvex::valuesDiffer (targetNormalised (p, values), p.getValue()))
            ++count;
    });

    return count;
}

//==============================================================================
juce::File presetsFolder()
{
    return settings::folder().getChildFile ("Presets");
}

juce::File userPresetFile (const juce::String& name)
{
    // Names reach us from host state, preset files, the folder's listing and the user.
    // Any name of a plain file directly in the folder is accepted, as presets placed
    // there by hand carry them ("Kick #1", "Bass, warm"); nothing that could leave it.
    if (! isPlainPresetName (name))
        return {};

    // Joined as text: getChildFile would take a name beginning with '~' for a path
    // below the home folder.
    const auto folder = presetsFolder();
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + name + fileExtension);

    if (file.getParentDirectory() != folder || file.getFileName() != name + fileExtension)
        return {};

    return file;
}

bool isUserPresetFile (const juce::File& file)
{
    return file != juce::File()
        && namesEqualForFileSystem (file.getFileExtension(), fileExtension)
        && namesEqualForFileSystem (file.getParentDirectory().getFullPathName(), presetsFolder().getFullPathName());
}

juce::Array<juce::File> listUserPresetFiles()
{
    auto files = presetsFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension);

    // Each file name is made once, not twice per comparison: with thousands of
    // presets that is most of the listing's time. A name that is not valid UTF-8
    // could not be shown, kept in a list or named by a host's state: such a file is
    // no preset of ours.
    std::vector<std::pair<juce::String, juce::File>> named;
    named.reserve ((size_t) files.size());

    for (const auto& file : files)
        if (auto name = file.getFileName(); text::isValidUtf8 (name))
            named.emplace_back (std::move (name), file);

    std::sort (named.begin(), named.end(), [] (const auto& a, const auto& b)
    {
        return a.first.compareNatural (b.first, false) < 0;
    });

    juce::Array<juce::File> sorted;
    sorted.ensureStorageAllocated ((int) named.size());

    for (auto& entry : named)
        sorted.add (std::move (entry.second));

    return sorted;
}

juce::String safeFileName (const juce::String& name)
{
    // Control characters go too: a line feed inside a name would split the preset
    // lists (kept one entry a line) into bogus entries.
    auto result = juce::File::createLegalFileName (withoutControlCharacters (name.trim())).trim();

    // 128 characters can still be more bytes than a file name holds.
    result = fitToBytes (result, maxNewNameBytes).trim();

    while (result.endsWithChar ('.'))
        result = result.dropLastCharacters (1).trimEnd();

    if (result.isEmpty() || isDeviceName (result))
        return {};

    return result;
}

juce::StringArray parseTags (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",;", "\"");

    juce::StringArray tags;
    std::unordered_set<juce::String> seen;

    for (const auto& token : tokens)
    {
        // Hash signs and white space are taken off the front until neither is left
        // ("# #warm" is "warm"), so that a tag read again from the text it is written
        // as stays the same tag.
        auto tag = token.trim();

        while (tag.startsWithChar ('#'))
            tag = tag.trimCharactersAtStart ("#").trim();

        tag = tag.toLowerCase();

        if (tag.isNotEmpty() && seen.insert (tag).second)
            tags.add (tag);
    }

    return tags;
}

bool writePresetFile (const juce::File& file, const Preset& preset)
{
    if (file == juce::File())
        return false;

    const auto bytes = presetFileBytes (preset);
    return bytes.has_value() && os::replaceFile (file, bytes->getData(), bytes->getSize());
}

os::Placed writeNewPresetFile (const juce::File& file, const Preset& preset)
{
    if (file == juce::File())
        return os::Placed::failed;

    const auto bytes = presetFileBytes (preset);
    return bytes.has_value() ? os::writeNewFile (file, bytes->getData(), bytes->getSize()) : os::Placed::failed;
}

std::optional<Preset> readPresetFile (const juce::File& file)
{
    if (file == juce::File() || ! text::isValidUtf8 (file.getFileName()))
        return std::nullopt;

    // Only a regular file is opened, without blocking: a pipe named like a preset
    // would otherwise hold the message thread in open() until someone writes to it.
    juce::MemoryBlock data;

    if (os::readRegularFile (file, maxPresetFileBytes, data) != os::FileRead::ok)
        return std::nullopt;

    // Text that is not UTF-8, declares a document type, is cut short or nests or counts
    // beyond what a preset can hold is no preset of ours; reading the text (not the
    // file) means no external resource can be loaded.
    const auto root = text::readXml (data);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return std::nullopt;

    Preset preset;
    preset.name = root->hasAttribute (metaName) ? root->getStringAttribute (metaName)
                                                : file.getFileNameWithoutExtension();

    preset.meta.category = root->getStringAttribute (metaCategory, defaultCategory).trim();
    if (preset.meta.category.isEmpty())
        preset.meta.category = defaultCategory;

    preset.meta.tags = parseTags (root->getStringAttribute (metaTags));
    preset.meta.description = root->getStringAttribute (metaDescription).trim();

    // The attributes in document order. JUCE keeps them in a list that only gives
    // them by index, counting from the first each time: taking the first one off
    // again and again reads them all in one pass.
    for (;;)
    {
        const auto attributeName = root->getAttributeName (0);

        if (attributeName.isEmpty())
            break;

        if (! isMetaKey (attributeName))
        {
            // The whole (trimmed) text must be a number: "1e4294967297" is no 10 and
            // "4x" no 4. One too large for a double would only ever give the default.
            if (const auto number = text::parseDecimal (root->getAttributeValue (0).trim());
                number.has_value() && std::isfinite (*number))
                preset.values.set (juce::Identifier (attributeName), *number);
        }

        root->removeAttribute (juce::Identifier (attributeName));
    }

    return preset;
}

int saveUserPreset (const Preset& preset, bool overwrite, juce::String& savedName)
{
    // A user preset that exists under exactly this name (one placed in the folder by
    // hand, whose name need not be a safe file name) is saved under that name; any
    // other name is made a safe file name first.
    const auto fileName = userPresetFile (preset.name).existsAsFile() ? preset.name : safeFileName (preset.name);

    if (fileName.isEmpty())
        return unusableName;

    if (! presetsFolder().createDirectory())
        return writeFailed;

    const auto file = userPresetFile (fileName);

    if (file == juce::File())
        return unusableName;

    auto copy = preset;
    copy.name = fileName;

    // A new preset appears in one step that fails when the name is taken, also by a
    // preset another process saved a moment ago; replacing is only ever asked for.
    if (overwrite)
    {
        if (! writePresetFile (file, copy))
            return writeFailed;
    }
    else
    {
        switch (writeNewPresetFile (file, copy))
        {
            case os::Placed::done:   break;
            case os::Placed::exists: return nameExists;
            case os::Placed::failed: return writeFailed;
        }
    }

    savedName = fileName;
    return saved;
}

bool updateMetadata (const juce::String& name, const PresetMeta& meta)
{
    const auto file = userPresetFile (name);
    auto preset = readPresetFile (file);

    if (! preset.has_value())
        return false;

    preset->meta = meta;
    preset->meta.tags = parseTags (meta.tags.joinIntoString (","));

    return writePresetFile (file, *preset);
}

juce::String renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    const auto name = safeFileName (newName);

    if (name.isEmpty())
        return {};

    const auto oldFile = userPresetFile (oldName);

    if (! oldFile.existsAsFile())
        return {};

    const auto newFile = userPresetFile (name);

    if (newFile == juce::File())
        return {};

    auto preset = readPresetFile (oldFile);

    if (! preset.has_value())
        return {};

    preset->name = name;

    if (oldFile.getFullPathName() == newFile.getFullPathName())
    {
        // The same name: only the name inside is written again.
        if (! writePresetFile (oldFile, *preset))
            return {};
    }
    else
    {
        // The file moves first, in one step that fails when the new name is taken (by
        // another preset, or by one that another process renamed or saved a moment
        // ago): then nothing has changed at all.
        switch (os::moveWithoutReplacing (oldFile, newFile))
        {
            case os::Placed::done:
                break;

            case os::Placed::exists:
                // On a case-sensitive file system "warm" and "Warm" are two presets; only a
                // new name that reaches this very file (a change of case where the file
                // system ignores case) is taken by the preset itself, and only then may
                // the rename go over it.
                if (! isSameFile (oldFile, newFile)
                    || std::rename (oldFile.getFullPathName().toRawUTF8(), newFile.getFullPathName().toRawUTF8()) != 0)
                    return {};
                break;

            case os::Placed::failed:
                return {};
        }

        // Then the name inside follows, written over the file that was moved: read again,
        // so that a save made to it just before the move is kept.
        if (auto moved = readPresetFile (newFile))
        {
            moved->name = name;
            preset = std::move (moved);
        }

        if (! writePresetFile (newFile, *preset))
        {
            // Moved back when it can be, so that a failure leaves everything as it was.
            if (os::moveWithoutReplacing (newFile, oldFile) == os::Placed::done)
                return {};
        }
    }

    renameInList (settings::keys::favourites, presetKey (true, oldName), presetKey (true, name));
    renameInList (settings::keys::recentPresets, presetKey (true, oldName), presetKey (true, name));

    return name;
}

bool deleteUserPreset (const juce::String& name)
{
    bool movedToTrash = false;
    return deleteUserPreset (name, movedToTrash);
}

bool deleteUserPreset (const juce::String& name, bool& movedToTrash)
{
    movedToTrash = false;

    if (name.isEmpty())
        return false;

    const auto file = userPresetFile (name);

    if (! file.existsAsFile())
        return false;

    movedToTrash = moveToTrash (file);

    // Removed by this call, not found gone: File::deleteFile counts a missing file as
    // deleted, and then two deletions of one preset would both succeed.
    if (! movedToTrash && std::remove (file.getFullPathName().toRawUTF8()) != 0)
        return false;

    renameInList (settings::keys::favourites, presetKey (true, name), {});
    renameInList (settings::keys::recentPresets, presetKey (true, name), {});
    return true;
}

//==============================================================================
juce::String presetKey (bool isUser, const juce::String& name)
{
    return (isUser ? "U:" : "F:") + name;
}

juce::StringArray readList (const juce::String& settingsKey)
{
    auto list = juce::StringArray::fromLines (settings::file()->getValue (settingsKey));
    list.removeEmptyStrings (false);
    return list;
}

void writeList (const juce::String& settingsKey, const juce::StringArray& entries)
{
    // One entry a line: an entry holding a line break (or any control character)
    // would come back as several bogus ones, so it is left out.
    juce::StringArray kept;
    kept.ensureStorageAllocated (entries.size());

    for (const auto& entry : entries)
        if (! hasControlCharacter (entry))
            kept.add (entry);

    settings::file()->setValue (settingsKey, kept.joinIntoString ("\n"));
    saveSettings();
}

juce::StringArray favourites()
{
    return readList (settings::keys::favourites);
}

void setFavourites (const juce::StringArray& keys)
{
    juce::StringArray unique;

    for (const auto& key : keys)
        if (key.isNotEmpty() && ! unique.contains (key))
            unique.add (key);

    writeList (settings::keys::favourites, unique);
}

juce::StringArray recentPresets()
{
    return readList (settings::keys::recentPresets);
}

void addRecent (bool isUser, const juce::String& name)
{
    const auto key = presetKey (isUser, name);
    auto list = recentPresets();

    list.removeString (key);
    list.insert (0, key);

    while (list.size() > 10)
        list.remove (list.size() - 1);

    writeList (settings::keys::recentPresets, list);
}

juce::StringArray hiddenPresets()
{
    return readList (settings::keys::hiddenPresets);
}

void setHidden (const juce::String& factoryName, bool hidden)
{
    // Index 0 is "Init", which cannot be hidden; -1 is no factory row.
    if (kalvex::factoryPresetIndex (factoryName) <= 0)
        return;

    auto list = hiddenPresets();

    if (hidden)
    {
        if (! list.contains (factoryName))
            list.add (factoryName);
    }
    else
    {
        list.removeString (factoryName);
    }

    writeList (settings::keys::hiddenPresets, list);
}

bool showHidden()
{
    return settings::boolValue (*settings::file(), settings::keys::showHiddenPresets, settings::defaults::showHiddenPresets);
}

void setShowHidden (bool show)
{
    settings::file()->setValue (settings::keys::showHiddenPresets, show);
    saveSettings();
}

void renameInList (const juce::String& settingsKey, const juce::String& oldEntry, const juce::String& newEntry)
{
    auto list = readList (settingsKey);
    const auto index = list.indexOf (oldEntry);

    // Renaming an entry to itself must keep it (the rule below would drop it as a duplicate).
    if (index < 0 || oldEntry == newEntry)
        return;

    if (newEntry.isNotEmpty() && ! list.contains (newEntry))
    {
        list.set (index, newEntry);

        for (int i = list.size(); --i > index;)
            if (list[i] == oldEntry)
                list.remove (i);
    }
    else
    {
        list.removeString (oldEntry);
    }

    writeList (settingsKey, list);
}
} // namespace velk::presets
