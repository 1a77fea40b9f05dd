#include "SharedSettingsFile.h"
#include "Settings.h"

#include "core/os/AtomicFile.h"
#include "core/os/RegularFile.h"
#include "core/text/CheckedXml.h"
#include "core/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace velk::settings
{
namespace
{
    // JUCE's XML properties format, which JUCE's own PropertiesFile reads as well.
    constexpr const char* rootTag = "PROPERTIES";
    constexpr const char* valueTag = "VALUE";
    constexpr const char* nameAttribute = "name";
    constexpr const char* valueAttribute = "val";

    /** The lock file that every writer of the settings file holds while it reads,
        merges and replaces it. */
    constexpr const char* lockFileName = "settings.lock";

    /** How long a writer waits for another one before it leaves its changes in
        memory for the next write. */
    constexpr int lockWaitMs = 2000;

    /** The file a path finally names: symbolic links followed (at most 32 of them),
        so that writing replaces the link's target rather than the link. */
    juce::File resolvedTarget (const juce::File& file)
    {
        auto target = file;

        for (int i = 0; i < 32 && target.isSymbolicLink(); ++i)
        {
            const auto link = target.getNativeLinkedTarget();

            if (link.isEmpty())
                break;

            target = target.getParentDirectory().getChildFile (link);
        }

        return target;
    }

    /** An exclusive advisory lock (flock) on a lock file, taken for the scope; waits at
        most the given time. flock locks belong to the open file, so two objects in one
        process exclude each other as two processes do. */
    class ScopedFileLock
    {
    public:
        ScopedFileLock (const juce::File& lockFile, int timeoutMs)
        {
           #if ! JUCE_WINDOWS
            fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0600);

            if (fd < 0)
                return;

            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
            {
                if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() > deadline)
                {
                    ::close (fd);
                    fd = -1;
                    return;
                }

                juce::Thread::sleep (2);
            }
           #else
            juce::ignoreUnused (lockFile, timeoutMs);
            fd = 0;
           #endif
        }

        ~ScopedFileLock()
        {
           #if ! JUCE_WINDOWS
            if (fd >= 0)
            {
                ::flock (fd, LOCK_UN);
                ::close (fd);
            }
           #endif
        }

        bool isLocked() const noexcept { return fd >= 0; }

    private:
        int fd = -1;
    };

    /** The settings that hold lists (entries one a line). Two writers that each changed
        such a list both keep their changes: see `mergeList`. */
    bool isListKey (const juce::String& name)
    {
        return name == keys::favourites || name == keys::hiddenPresets || name == keys::recentPresets;
    }

    juce::StringArray linesOf (const juce::String& text)
    {
        auto lines = juce::StringArray::fromLines (text);
        lines.removeEmptyStrings (false);
        return lines;
    }

    /** A list that this writer changed from `base` to `ours` while another changed it
        from `base` to `theirs`: what either side removed is gone, what either side
        added is there. The recent list (newest first) puts our entries first and keeps
        ten; the other lists keep the file's order and add ours at the end. */
    juce::String mergeList (const juce::String& name, const juce::String& base, const juce::String& ours, const juce::String& theirs)
    {
        const auto baseLines = linesOf (base), ourLines = linesOf (ours), theirLines = linesOf (theirs);
        const std::unordered_set<juce::String> inBase (baseLines.begin(), baseLines.end());
        const std::unordered_set<juce::String> inOurs (ourLines.begin(), ourLines.end());
        const std::unordered_set<juce::String> inTheirs (theirLines.begin(), theirLines.end());

        juce::StringArray result;
        std::unordered_set<juce::String> taken;

        const auto add = [&] (const juce::StringArray& lines, const std::unordered_set<juce::String>& otherSide)
        {
            for (const auto& line : lines)
                if ((inBase.count (line) == 0 || otherSide.count (line) > 0) && taken.insert (line).second)
                    result.add (line);
        };

        if (name == keys::recentPresets)
        {
            add (ourLines, inTheirs);
            add (theirLines, inOurs);

            while (result.size() > 10)
                result.remove (result.size() - 1);
        }
        else
        {
            add (theirLines, inOurs);
            add (ourLines, inTheirs);
        }

        return result.joinIntoString ("\n");
    }

    /** Writes the entries in JUCE's format through a temporary file beside the target,
        which then replaces it at once (keeping its permissions). */
    bool writeEntries (const juce::File& target, const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        juce::XmlElement doc (rootTag);

        // Prepending costs nothing; appending walks the whole list each time.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        {
            auto* e = new juce::XmlElement (valueTag);
            e->setAttribute (nameAttribute, it->first);
            e->setAttribute (valueAttribute, it->second);
            doc.prependChildElement (e);
        }

        if (! target.getParentDirectory().createDirectory())
            return false;

        // Written whole beside it, then put in its place in one rename (keeping its
        // permissions): a reader sees the old settings or the new ones, never half.
        juce::MemoryOutputStream out;
        doc.writeTo (out, {});
        return velk::os::replaceFile (target, out.getData(), out.getDataSize());
    }
} // namespace

SharedSettingsFile::SharedSettingsFile (const juce::File& settingsFile, const juce::PropertiesFile::Options& settingsOptions,
                                        const juce::String& asideName)
    : juce::PropertiesFile (juce::File(), settingsOptions), // JUCE itself never touches the file
      path (settingsFile),
      damagedName (asideName)
{
    Entries entries;

    switch (readDisk (entries))
    {
        case Disk::read:
            takeIn (entries);
            break;

        case Disk::missing:
            break;

        case Disk::damaged:
            if (! setAside())
            {
                memoryOnly = true;
                velk::log::write ("Settings file unreadable and could not be set aside: defaults in use, nothing saved");
            }
            break;

        case Disk::unreadable:
            memoryOnly = true;
            velk::log::write ("Settings file could not be read: settings kept in memory for this session, the file is left as it is");
            break;
    }
}

SharedSettingsFile::~SharedSettingsFile()
{
    // Changes a failed write left in memory get one more try.
    if (! memoryOnly)
        writeChanges();
}

SharedSettingsFile::Disk SharedSettingsFile::readDisk (Entries& entries) const
{
    entries.clear();
    juce::MemoryBlock bytes;

    switch (os::readRegularFile (path, maxBytes, bytes))
    {
        case os::FileRead::ok:         break;
        case os::FileRead::missing:    return Disk::missing;
        case os::FileRead::tooLarge:   return Disk::damaged;
        case os::FileRead::notRegular:
        case os::FileRead::timedOut:
        case os::FileRead::unreadable: return Disk::unreadable;
    }

    // An empty file holds no settings (JUCE reads it so too).
    if (bytes.getSize() == 0)
        return Disk::read;

    const auto xml = text::parseCheckedXml (bytes);

    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return Disk::damaged;

    std::unordered_map<juce::String, size_t> index;

    for (auto* e : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        // JUCE keeps a value that reads as XML as a child element.
        auto value = e->getFirstChildElement() != nullptr
                         ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                         : e->getStringAttribute (valueAttribute);

        if (const auto [it, added] = index.emplace (name, entries.size()); ! added)
            entries[it->second].second = std::move (value); // the last one wins, as in JUCE
        else
            entries.emplace_back (name, std::move (value));
    }

    return Disk::read;
}

bool SharedSettingsFile::setAside() const
{
    // Each name is claimed by the move itself, which never replaces: another process
    // may be setting the same damaged file aside at this moment.
    const auto first = path.getSiblingFile (damagedName);

    for (int n = 1; n < 1000; ++n)
    {
        const auto aside = n == 1 ? first
                                  : first.getSiblingFile (first.getFileNameWithoutExtension() + "(" + juce::String (n) + ")"
                                                          + first.getFileExtension());

        switch (velk::os::moveWithoutReplacing (path, aside))
        {
            case velk::os::Placed::done:
                velk::log::write ("Settings file unreadable: kept as " + aside.getFileName() + ", defaults in use");
                return true;

            case velk::os::Placed::exists:
                continue;

            case velk::os::Placed::failed:
               #if ! JUCE_WINDOWS
                // Gone already: another process has just set it aside.
                if (errno == ENOENT)
                    return true;
               #endif
                return false;
        }
    }

    return false;
}

void SharedSettingsFile::takeIn (const Entries& entries)
{
    std::unordered_map<juce::String, juce::String> map;
    map.reserve (entries.size());

    for (const auto& [name, value] : entries)
        map[name] = value;

    auto& all = getAllProperties();
    all.clear();
    all.addUnorderedMap (map);
    synced = std::move (map);
}

void SharedSettingsFile::propertyChanged()
{
    sendChangeMessage();

    if (! memoryOnly)
        writeChanges();
}

bool SharedSettingsFile::writeChanges()
{
    const juce::ScopedLock sl (getLock());

    // What this object changed since it last read or wrote the file.
    const auto& all = getAllProperties();
    const auto& keys = all.getAllKeys();
    const auto& values = all.getAllValues();

    Entries changed;
    std::unordered_set<juce::String> present;
    std::unordered_set<juce::String> removed;

    for (int i = 0; i < keys.size(); ++i)
    {
        present.insert (keys[i]);

        if (const auto it = synced.find (keys[i]); it == synced.end() || it->second != values[i])
            changed.emplace_back (keys[i], values[i]);
    }

    for (const auto& entry : synced)
        if (present.count (entry.first) == 0)
            removed.insert (entry.first);

    if (changed.empty() && removed.empty())
        return true;

    if (! path.getParentDirectory().createDirectory())
        return false;

    const ScopedFileLock fileLock (path.getSiblingFile (lockFileName), lockWaitMs);

    if (! fileLock.isLocked())
        return false;

    Entries merged;

    switch (readDisk (merged))
    {
        case Disk::read:
            break;

        case Disk::unreadable:
            // Never written over: the changes stay in memory.
            if (! unreadableLogged)
                velk::log::write ("Settings file could not be read: changes kept in memory, the file is left as it is");

            unreadableLogged = true;
            return false;

        case Disk::damaged:
            if (! setAside())
                return false;

            [[fallthrough]];

        case Disk::missing:
            // Nothing to merge with: the whole of this object's settings.
            for (int i = 0; i < keys.size(); ++i)
                merged.emplace_back (keys[i], values[i]);
            break;
    }

    std::unordered_map<juce::String, size_t> index;
    index.reserve (merged.size());

    for (size_t i = 0; i < merged.size(); ++i)
        index.emplace (merged[i].first, i);

    for (auto& [name, value] : changed)
    {
        if (const auto it = index.find (name); it == index.end())
        {
            merged.emplace_back (name, value);
        }
        else
        {
            // Changed by someone else too since this object last saw the file: a list
            // keeps both sides' changes, any other value is ours.
            auto& theirs = merged[it->second].second;
            const auto base = synced.find (name);
            const auto baseValue = base != synced.end() ? base->second : juce::String();

            theirs = (isListKey (name) && theirs != baseValue) ? mergeList (name, baseValue, value, theirs) : value;
        }
    }

    if (! removed.empty())
        merged.erase (std::remove_if (merged.begin(), merged.end(),
                                      [&] (const auto& entry) { return removed.count (entry.first) > 0; }),
                      merged.end());

    if (! writeEntries (resolvedTarget (path), merged))
        return false;

    takeIn (merged);
    return true;
}
} // namespace velk::settings
