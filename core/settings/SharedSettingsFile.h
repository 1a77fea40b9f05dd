#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <unordered_map>

namespace velk::settings
{
/** The settings object behind `velk::settings::file`: a juce::PropertiesFile whose
    file is read and written here, so that several objects (instances in other
    processes, the other deliverable, a second object in this process) share one
    settings file without undoing each other's changes.

    - Reading: only a regular file of at most `maxBytes` is read, opened without
      blocking (a pipe in its place cannot hang the first settings use), and parsed
      by velk::text::readXml (no recursion, depth and counts bounded, so a hostile
      file can neither overflow the stack nor stall loading). A file that is there but could
      not be read (permissions, not a regular file) is never written over: the
      settings live in memory for the session, and that is logged once. A damaged file
      (not one we could have written) is moved aside under the name given first.
    - Writing, on every change: under an advisory lock on a lock file beside the
      settings file, the file is read again, only the keys this object changed since
      it last read or wrote the file are applied on top of it (set or removed), and the
      result replaces the file through a temporary file beside it. A preset list
      (favourites, hidden, recent) that both this object and another writer changed
      keeps both sides' changes: what either removed is gone, what either added is
      there (the recent list puts ours first and keeps ten). For any other key that
      both changed, this object's value wins. A settings file that
      is a symbolic link is written through to the link's target. Afterwards this
      object holds the merged settings, so it sees what others wrote. When the write
      fails, the changes stay in memory and go with the next write.
    - A lock that cannot be had within two seconds (another process holds it, or the
      lock file is another user's and cannot be opened): the change stays in memory,
      the log says so, and a background retry writes every change made meanwhile as
      soon as the lock can be had (every quarter of a second, without keeping anyone
      who changes a setting waiting). Changes still unwritten when the object is
      destroyed get one last try; if that fails too, the log says they were not saved.
    - Writing keeps within what reading takes: keys that are not the plug-in's own are
      dropped as far as needed to keep the file within the reader's limits; settings
      that would not fit even so are not written (kept in memory, logged).

    Reads and writes run under the property set's own lock. Any thread. */
class SharedSettingsFile final : public juce::PropertiesFile
{
public:
    SharedSettingsFile (const juce::File& settingsFile, const juce::PropertiesFile::Options& settingsOptions,
                        const juce::String& asideName);
    ~SharedSettingsFile() override;

    /** The settings file this object reads and writes. */
    const juce::File& settingsFile() const noexcept { return path; }

    /** The largest settings file that is read (ours are a few kB). */
    static constexpr juce::int64 maxBytes = 1024 * 1024;

protected:
    void propertyChanged() override;

private:
    using Entries = std::vector<std::pair<juce::String, juce::String>>;
    enum class Disk { missing, read, unreadable, damaged };
    enum class Write { done, lockBusy, failed };
    enum class LockProblem { none, busy, unusable };
    struct Retry;

    Disk readDisk (Entries& entries) const;
    bool setAside() const;
    bool hasUnsavedChanges();
    Write writeChanges (int lockWaitMs);
    bool writeLocked();
    void noteLockProblem (bool unusable);
    void takeIn (const Entries& entries);

    void startRetrying();
    void stopRetrying();
    void retryUntilWritten();

    const juce::File path;
    const juce::String damagedName;
    std::unordered_map<juce::String, juce::String> synced; // the settings as last read or written
    bool memoryOnly = false;
    bool unreadableLogged = false;

    // Guarded by the property set's lock.
    bool retryPending = false;
    LockProblem lockProblem = LockProblem::none;
    std::unique_ptr<Retry> retry;
};
} // namespace velk::settings
