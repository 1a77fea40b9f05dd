#include "ui/presets/PresetAdapter.h"

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"
#include "core/params/ParameterIds.h"
#include "core/presets/Presets.h"
#include "online/SystemOpen.h"
#include "ui/look/Theme.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace vindral::ui
{
namespace
{
    using Item = velk::PresetBrowser::Item;

    /** The integer nearest to x, halves going to the even neighbour. */
    int nearest (double x)
    {
        if (! std::isfinite (x))
            return 0;

        const auto down = std::floor (x);
        const auto fraction = x - down;

        if (fraction > 0.5)
            return (int) down + 1;
        if (fraction < 0.5)
            return (int) down;

        return std::fmod (down, 2.0) == 0.0 ? (int) down : (int) down + 1;
    }

    /** A user preset's name: its file name up to the last dot (all of it when the
        only dot starts the name). */
    juce::String nameOfFile (const juce::File& file)
    {
        const auto fileName = file.getFileName();
        const auto dot = fileName.lastIndexOfChar ('.');
        return dot > 0 ? fileName.substring (0, dot) : fileName;
    }

    /** The position in the quick-start list of the entry of that name (the last one
        when there are several), or -1. */
    int quickStartOrder (const juce::String& name)
    {
        const auto& list = kalvex::quickStartPresets();
        auto order = -1;

        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                order = (int) i;

        return order;
    }

    /** What identifies one state of a file's contents: a rewrite (JUCE writes through a
        temporary file, so the inode changes), an edit in place (size or change time)
        or a replaced file all give a different signature. */
    struct FileSignature
    {
        juce::int64 size = -1, inode = 0, device = 0;
        juce::int64 modifiedNs = 0, changedNs = 0;

        bool operator== (const FileSignature& o) const
        {
            return size == o.size && inode == o.inode && device == o.device
                && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
        }
    };

    std::optional<FileSignature> signatureOf (const juce::File& file)
    {
       #if JUCE_WINDOWS
        if (! file.existsAsFile())
            return std::nullopt;

        FileSignature s;
        s.size = file.getSize();
        s.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
        s.changedNs = file.getCreationTime().toMilliseconds() * 1000000;
        return s;
       #else
        struct stat st {};

        if (::stat (file.getFullPathName().toRawUTF8(), &st) != 0)
            return std::nullopt;

        FileSignature s;
        s.size = (juce::int64) st.st_size;
        s.inode = (juce::int64) st.st_ino;
        s.device = (juce::int64) st.st_dev;
        s.modifiedNs = (juce::int64) st.st_mtim.tv_sec * 1000000000 + (juce::int64) st.st_mtim.tv_nsec;
        s.changedNs = (juce::int64) st.st_ctim.tv_sec * 1000000000 + (juce::int64) st.st_ctim.tv_nsec;
        return s;
       #endif
    }

    /** File system timestamps move in coarse steps, so a file (or the folder) changed
        again within the same step as an earlier change keeps its timestamps. Whatever
        was changed less than this long before it was read is read again next time. */
    constexpr juce::int64 settleTimeNs = 2000000000;

    juce::int64 nowNs()
    {
        return juce::Time::currentTimeMillis() * 1000000;
    }

    bool isSettled (const FileSignature& s, juce::int64 readAtNs)
    {
        return readAtNs - std::max (s.modifiedNs, s.changedNs) >= settleTimeNs;
    }

    /** The user preset files as last read. Every use checks the presets folder and
        every file in it again; the folder is listed again whenever it changed, and a
        file is parsed again whenever its signature changed, so the result is what a
        fresh read gives. Files no longer listed are dropped. */
    class UserPresetCache
    {
    public:
        struct Cached
        {
            FileSignature signature;
            bool settled = false;                          ///< changed well before it was read
            std::optional<PresetEntry> entry;              ///< nothing: the file cannot be read
            std::optional<velk::PresetBrowser::Item> item; ///< the entry's row, made on first use
            juce::uint32 pass = 0;                         ///< the last visit that listed the file
        };

        /** Calls fn (position in the file list, cached file) for every readable user
            preset file, in the order of the list. */
        template <typename Fn>
        void visit (const juce::AudioProcessorValueTreeState& tree, Fn&& fn)
        {
            const juce::ScopedLock sl (lock);
            ++pass;

            const auto& list = listing();

            for (int i = 0; i < list.size(); ++i)
            {
                const auto& [file, path] = list.getReference (i);
                const auto signature = signatureOf (file);

                if (! signature.has_value())
                    continue; // gone since the listing

                auto& cached = files[path];

                if (! (cached.settled && cached.signature == *signature))
                {
                    cached.signature = *signature;
                    cached.settled = isSettled (*signature, nowNs());
                    cached.entry = readEntry (file, tree);
                    cached.item.reset();
                }

                cached.pass = pass;

                if (cached.entry.has_value())
                    fn (i, cached);
            }

            for (auto it = files.begin(); it != files.end();)
                it = it->second.pass == pass ? std::next (it) : files.erase (it);
        }

    private:
        using Listed = std::pair<juce::File, juce::String>; // file, full path

        /** The library's file list, made again whenever the folder changed. */
        const juce::Array<Listed>& listing()
        {
            const auto folder = velk::presets::presetsFolder();
            const auto signature = signatureOf (folder);

            if (signature.has_value() && listSettled && listSignature == *signature && listFolder == folder)
                return listed;

            listed.clearQuick();

            for (const auto& file : velk::presets::listUserPresetFiles())
                listed.add ({ file, file.getFullPathName() });

            listFolder = folder;
            listSignature = signature.value_or (FileSignature {});
            listSettled = signature.has_value() && isSettled (*signature, nowNs());
            return listed;
        }

        static std::optional<PresetEntry> readEntry (const juce::File& file, const juce::AudioProcessorValueTreeState& tree)
        {
            const auto preset = velk::presets::readPresetFile (file);

            if (! preset.has_value())
                return std::nullopt;

            PresetEntry e;
            e.isUser = true;
            e.name = nameOfFile (file);
            e.category = preset->meta.category;
            e.description = preset->meta.description;
            e.tags = preset->meta.tags;
            e.hidden = false;
            e.order = -1;
            e.values = velk::presets::completeValues (tree, preset->values);
            return e;
        }

        juce::CriticalSection lock;
        std::unordered_map<juce::String, Cached> files;
        juce::uint32 pass = 0;

        juce::Array<Listed> listed;
        juce::File listFolder;
        FileSignature listSignature;
        bool listSettled = false;
    };

    UserPresetCache& userPresetCache()
    {
        static UserPresetCache cache;
        return cache;
    }

    /** The factory rows listed now, with their entries, in table order. */
    std::vector<PresetEntry> factoryEntries (const juce::AudioProcessorValueTreeState& tree)
    {
        std::vector<PresetEntry> entries;

        const auto hiddenNames = velk::presets::hiddenPresets();
        const auto showHidden = velk::presets::showHidden();
        const auto& factory = kalvex::factoryPresets();

        for (size_t i = 0; i < factory.size(); ++i)
        {
            const auto& row = factory[i];
            const auto hidden = hiddenNames.contains (row.name);

            if (hidden && ! showHidden)
                continue;

            PresetEntry e;
            e.isUser = false;
            e.index = (int) i;
            e.name = row.name;
            e.category = row.category;
            e.description = row.description;
            e.tags = row.tags;
            e.hidden = hidden;
            e.order = quickStartOrder (row.name);
            e.values = velk::presets::completeValues (tree, velk::presets::valuesFromFactoryRow (row));
            entries.push_back (std::move (e));
        }

        return entries;
    }

    /** The same rows as toBrowserItems (collectPresets (tree)), without making the rows
        of unchanged user presets again. */
    std::vector<velk::PresetBrowser::Item> collectBrowserItems (const juce::AudioProcessorValueTreeState& tree)
    {
        auto items = toBrowserItems (factoryEntries (tree));

        userPresetCache().visit (tree, [&items] (int index, UserPresetCache::Cached& cached)
        {
            if (! cached.item.has_value())
                cached.item = toBrowserItem (*cached.entry);

            items.push_back (*cached.item);
            items.back().index = index;
        });

        return items;
    }

    velk::PresetBrowser::DeleteResult deletePreset (vindral::Platform& platform, const juce::String& name)
    {
        using Result = velk::PresetBrowser::DeleteResult;

        bool movedToTrash = false;

        if (! platform.deleteUserPreset (name, movedToTrash))
            return Result::failed;

        return movedToTrash ? Result::movedToTrash : Result::deletedPermanently;
    }
} // namespace

//==============================================================================
double PresetEntry::value (const juce::Identifier& parameterId, double defaultValue) const
{
    if (const auto* v = values.getVarPointer (parameterId))
        return static_cast<double> (*v);

    return defaultValue;
}

//==============================================================================
std::vector<PresetEntry> collectPresets (const juce::AudioProcessorValueTreeState& tree)
{
    auto entries = factoryEntries (tree);

    userPresetCache().visit (tree, [&entries] (int index, UserPresetCache::Cached& cached)
    {
        entries.push_back (*cached.entry);
        entries.back().index = index;
    });

    return entries;
}

//==============================================================================
juce::String presetSummary (const PresetEntry& entry)
{
    juce::StringArray parts;

    const auto& gains = kalvex::ids::gainA;
    static const std::pair<juce::Identifier, const char*> bands[] = {
        { gains[0], "50" }, { gains[1], "130" }, { gains[2], "320" }, { gains[3], "800" },
        { gains[4], "2k" }, { gains[5], "5k" }, { gains[6], "12k" }
    };
    static const juce::Identifier hpf (kalvex::ids::hpf), lpf (kalvex::ids::lpf), range (kalvex::ids::range),
        stereo (kalvex::ids::stereo), drive (kalvex::ids::drive), focus (kalvex::ids::focus), mix (kalvex::ids::mix),
        autoGain (kalvex::ids::autoGain);

    for (const auto& [id, label] : bands)
    {
        const auto g = entry.value (id, 0.0);

        if (std::abs (g) >= 0.05)
            parts.add (juce::String (label) + " " + (g > 0.0 ? "+" : "") + juce::String (g, 1));
    }

    if (parts.isEmpty())
        parts.add ("FLAT");

    if (const auto h = nearest (entry.value (hpf, 0.0)); h > 0)
        parts.add ("HPF " + juce::String (h == 1 ? 20 : h == 2 ? 40 : h == 3 ? 80 : 160));

    if (const auto l = nearest (entry.value (lpf, 0.0)); l > 0)
        parts.add ("LPF " + juce::String (l == 1 ? 20 : l == 2 ? 14 : l == 3 ? 9 : 6) + "k");

    if (nearest (entry.value (range, 0.0)) == 1)
        parts.add ("RANGE 4");

    if (const auto s = nearest (entry.value (stereo, 0.0)); s > 0)
        parts.add (s == 1 ? "L/R" : "M/S");

    if (const auto d = entry.value (drive, 0.0); std::abs (d) >= 0.5)
        parts.add ("DRIVE " + juce::String (d > 0.0 ? "+" : "") + juce::String (nearest (d)));

    if (const auto f = nearest (entry.value (focus, 50.0)); f != 50)
        parts.add ("FOCUS " + juce::String (f));

    if (const auto m = nearest (entry.value (mix, 100.0)); m != 100)
        parts.add ("MIX " + juce::String (m) + "%");

    if (entry.value (autoGain, 0.0) >= 0.5)
        parts.add ("AUTO");

    return parts.joinIntoString (juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")));
}

velk::PresetBrowser::Item toBrowserItem (const PresetEntry& entry)
{
    Item item;
    item.isUser = entry.isUser;
    item.index = entry.index;
    item.name = entry.name;
    item.category = entry.category;
    item.description = entry.description;
    item.tags = entry.tags;
    item.hidden = entry.hidden;
    item.order = entry.order;
    item.summary = presetSummary (entry);

    static const char* const preampChips[] = { "OFF", "CLEAN", "IRON" };
    static const juce::Identifier preamp (kalvex::ids::preamp);
    item.chip = preampChips[juce::jlimit (0, 2, nearest (entry.value (preamp, 1.0)))];
    return item;
}

std::vector<velk::PresetBrowser::Item> toBrowserItems (const std::vector<PresetEntry>& entries)
{
    std::vector<Item> items;
    items.reserve (entries.size());

    for (const auto& e : entries)
        items.push_back (toBrowserItem (e));

    return items;
}

velk::PresetBrowser::ChipLook preampChipLook (const juce::String& chip)
{
    if (chip == "OFF")
        return { velk::theme::moss, velk::theme::foam };

    if (chip == "IRON")
        return { velk::theme::brick, velk::theme::blush };

    return { velk::theme::sage, velk::theme::pine };
}

//==============================================================================
velk::PresetBrowser::Callbacks presetCallbacks (KalvexProcessor& processor)
{
    velk::PresetBrowser::Callbacks c;
    auto* p = &processor;

    c.items = [p] { return collectBrowserItems (p->getParameterTree()); };
    c.extraCategories = kalvex::factoryCategories();
    c.showQuickStart = ! kalvex::quickStartPresets().empty();
    c.extraColumnTitle = "PREAMP";
    c.chipLook = [] (const Item& item) { return preampChipLook (item.chip); };

    c.getFavourites = [] { return velk::presets::favourites(); };
    c.setFavourites = [] (const juce::StringArray& keys) { velk::presets::setFavourites (keys); };

    c.renamePreset = [p] (const Item& item, const juce::String& newName) -> juce::String
    {
        if (! p->getPlatform().renameUserPreset (item.name, newName))
            return {};

        return velk::presets::safeFileName (newName);
    };

    c.deletePreset = [p] (const Item& item) { return deletePreset (p->getPlatform(), item.name); };

    // The file manager is shown the presets folder, where every user preset lies.
    c.showInFolder = [] (const Item&) { velk::online::openWithSystem (velk::presets::presetsFolder().getFullPathName()); };

    c.currentKey = [p]
    {
        const auto id = p->getPlatform().identity();

        if (id.bank == 2)
            return juce::String();

        return velk::presets::presetKey (id.bank == 1, id.name);
    };

    c.setHidden = [] (const Item& item, bool hidden) { velk::presets::setHidden (item.name, hidden); };
    c.getRecent = [] { return velk::presets::recentPresets(); };

    return c;
}
} // namespace vindral::ui
