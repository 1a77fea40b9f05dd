#include "SharedSettingsFile.h"
#include "Settings.h"

#include "core/os/AtomicFile.h"
#include "core/os/RegularFile.h"
#include "core/text/XmlReader.h"
#include "core/log/Log.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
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
        memory, to be written as soon as the lock is free. */
    constexpr int lockWaitMs = 2000;

    /** How often changes left in memory by a lock that could not be had are tried again. */
    constexpr int retryIntervalMs = 250;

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
        process exclude each other as two processes do. A lock file this user may not
        write (another user's) is locked through a read-only descriptor when it can be
        read; when it cannot be opened at all, the lock cannot be had. */
    class ScopedFileLock
    {
    public:
        ScopedFileLock (const juce::File& lockFile, int timeoutMs)
        {
           #if ! JUCE_WINDOWS
            const auto* path = lockFile.getFullPathName().toRawUTF8();
            fd = ::open (path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0600);

            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
                fd = ::open (path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);

            if (fd < 0)
            {
                unusable = true;
                return;
            }

            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
            {
                if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() > deadline)
                {
                    unusable = errno != EWOULDBLOCK && errno != EINTR;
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

        /** Not locked because the lock file cannot be opened or locked at all (rather
            than because someone else holds the lock). */
        bool isUnusable() const noexcept { return unusable; }

    private:
        int fd = -1;
        bool unusable = false;
    };

    /** Whether an element somewhere in the tree follows a text piece among its
        siblings. */
    bool hasElementAfterText (const juce::XmlElement& root)
    {
        std::vector<const juce::XmlElement*> pending { &root };

        while (! pending.empty())
        {
            const auto* element = pending.back();
            pending.pop_back();
            bool afterText = false;

            for (auto* child : element->getChildIterator())
            {
                if (! child->isTextElement() && afterText)
                    return true;

                afterText = child->isTextElement();
                pending.push_back (child);
            }
        }

        return false;
    }

    /** A value held as XML, as text: on one line without a header, as JUCE's own
        properties file reads it. JUCE's one-line writer, though, goes on to write line
        breaks it has none of (a null text) for an element that follows a text piece,
        which crashes it: such a value is written over several lines instead. */
    juce::String xmlValueText (const juce::XmlElement& value)
    {
        const auto format = juce::XmlElement::TextFormat().withoutHeader();
        return value.toString (hasElementAfterText (value) ? format : format.singleLine());
    }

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

    /** The settings in JUCE's format. */
    std::unique_ptr<juce::XmlElement> documentOf (const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        auto doc = std::make_unique<juce::XmlElement> (rootTag);

        // Prepending costs nothing; appending walks the whole list each time.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        {
            auto* e = new juce::XmlElement (valueTag);
            e->setAttribute (nameAttribute, it->first);
            e->setAttribute (valueAttribute, it->second);
            doc->prependChildElement (e);
        }

        return doc;
    }

    /** A key the plug-in reads (the rest are kept for whoever wrote them). */
    bool isOwnKey (const juce::String& name)
    {
        for (const auto* key : { keys::tooltips, keys::presetKeepOpen, keys::quickStartAtStartup, keys::quickStartSeen,
                                 keys::showHiddenPresets, keys::hiddenPresets, keys::favourites, keys::recentPresets,
                                 keys::checkForUpdates, keys::lastUpdateCheck, keys::updateUrl })
            if (name == key)
                return true;

        return name.startsWith (keys::criticalShownPrefix);
    }

    /** The document, or nothing when even without the keys that are not ours it would
        be more than the settings reader takes (then nothing is written: a file that
        could not be read again would be set aside as damaged, all settings with it).
        Keys that are not ours are dropped as far as needed to fit. */
    std::unique_ptr<juce::XmlElement> documentWithinLimits (std::vector<std::pair<juce::String, juce::String>>& entries,
                                                            juce::int64 maxBytes)
    {
        const auto fits = [maxBytes] (const juce::XmlElement& doc)
        {
            juce::MemoryOutputStream text;
            doc.writeTo (text, {});
            return (juce::int64) text.getDataSize() <= maxBytes && text::isWithinXmlLimits (doc);
        };

        // One element per key besides the root.
        for (auto i = entries.size(); i-- > 0 && (int) entries.size() >= text::maxXmlElements;)
            if (! isOwnKey (entries[i].first))
                entries.erase (entries.begin() + (std::ptrdiff_t) i);

        if (auto doc = documentOf (entries); fits (*doc))
            return doc;

        entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const auto& e) { return ! isOwnKey (e.first); }),
                       entries.end());

        if (auto doc = documentOf (entries); fits (*doc))
            return doc;

        return {};
    }

    /** Writes the document through a temporary file beside the target, which then
        replaces it at once (keeping its permissions). */
    bool writeDocument (const juce::File& target, const juce::XmlElement& doc)
    {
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
    stopRetrying();

    // Changes that could not be written so far get one more try.
    if (memoryOnly)
        return;

    const juce::ScopedLock sl (getLock());

    if (writeChanges (lockWaitMs) != Write::done && hasUnsavedChanges())
        velk::log::write ("Settings changes not saved: the settings file could not be locked or written before the plug-in closed");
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

    const auto xml = text::readXml (bytes);

    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return Disk::damaged;

    std::unordered_map<juce::String, size_t> index;

    for (auto* e : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        // JUCE keeps a value that reads as XML as a child element.
        auto value = e->getFirstChildElement() != nullptr ? xmlValueText (*e->getFirstChildElement())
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
    // Called by setValue and removeValue with the property set's lock held.
    sendChangeMessage();

    if (memoryOnly)
        return;

    // While the lock is not to be had, changes gather in memory and the retry writes
    // them all as soon as it is free, without keeping the caller waiting again.
    if (retryPending)
        return;

    if (writeChanges (lockWaitMs) == Write::lockBusy)
        startRetrying();
}

bool SharedSettingsFile::hasUnsavedChanges()
{
    const juce::ScopedLock sl (getLock());
    const auto& all = getAllProperties();
    const auto& keys = all.getAllKeys();
    const auto& values = all.getAllValues();

    if ((size_t) keys.size() != synced.size())
        return true;

    for (int i = 0; i < keys.size(); ++i)
        if (const auto it = synced.find (keys[i]); it == synced.end() || it->second != values[i])
            return true;

    return false;
}

SharedSettingsFile::Write SharedSettingsFile::writeChanges (int waitMs)
{
    const juce::ScopedLock sl (getLock());

    if (! hasUnsavedChanges())
        return Write::done;

    if (! path.getParentDirectory().createDirectory())
        return Write::failed;

    const ScopedFileLock fileLock (path.getSiblingFile (lockFileName), waitMs);

    if (! fileLock.isLocked())
    {
        noteLockProblem (fileLock.isUnusable());
        return Write::lockBusy;
    }

    return writeLocked() ? Write::done : Write::failed;
}

void SharedSettingsFile::noteLockProblem (bool unusable)
{
    const auto problem = unusable ? LockProblem::unusable : LockProblem::busy;

    if (problem == lockProblem)
        return;

    lockProblem = problem;
    velk::log::write (unusable ? "Settings lock file cannot be opened or locked (another user's?): changes kept in memory, "
                                 "written as soon as it can be locked"
                               : "Settings file locked by another process: changes kept in memory, written as soon as the lock is free");
}

bool SharedSettingsFile::writeLocked()
{
    const juce::ScopedLock sl (getLock());

    if (lockProblem != LockProblem::none)
    {
        lockProblem = LockProblem::none;
        velk::log::write ("Settings lock free again: the changes kept in memory are being written");
    }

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

    const auto doc = documentWithinLimits (merged, maxBytes);

    if (doc == nullptr)
    {
        velk::log::write ("Settings not saved: they would make a file larger than the settings reader takes");
        return false;
    }

    if (! writeDocument (resolvedTarget (path), *doc))
        return false;

    takeIn (merged);
    return true;
}

//==============================================================================
struct SharedSettingsFile::Retry
{
    std::mutex mutex;
    std::condition_variable wake;
    bool exit = false;
    std::thread thread;
};

void SharedSettingsFile::startRetrying()
{
    // Under the property set's lock (from propertyChanged), with no retry pending: a
    // retry thread still there has written and is ending, or has ended.
    retryPending = true;

    if (retry == nullptr)
        retry = std::make_unique<Retry>();

    if (retry->thread.joinable())
        retry->thread.join();

    retry->thread = std::thread ([this] { retryUntilWritten(); });
}

void SharedSettingsFile::stopRetrying()
{
    if (retry == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> guard (retry->mutex);
        retry->exit = true;
    }

    retry->wake.notify_one();

    if (retry->thread.joinable())
        retry->thread.join();
}

void SharedSettingsFile::retryUntilWritten()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> guard (retry->mutex);
            retry->wake.wait_for (guard, std::chrono::milliseconds (retryIntervalMs), [this] { return retry->exit; });

            if (retry->exit)
                return;
        }

        // The file lock first, the property set's lock only once it is held: whoever
        // changes a setting meanwhile is never kept waiting for another process.
        const ScopedFileLock fileLock (path.getSiblingFile (lockFileName), 0);

        const juce::ScopedLock sl (getLock());

        if (! fileLock.isLocked())
        {
            noteLockProblem (fileLock.isUnusable());
            continue;
        }

        // A write that fails for another reason leaves the changes for the next change.
        writeLocked();
        retryPending = false;
        return;
    }
}
} // namespace velk::settings
