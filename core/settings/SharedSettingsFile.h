#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <unordered_map>

namespace velk::settings
{
/** The settings object behind `velk::settings::file`: a juce::PropertiesFile whose
    file is read and written here, so that several objects (instances in other
    processes, the other deliverable, a second object in this process) share one
    settings file without undoing each other's changes.

    - Reading: only a regular file of at most `maxBytes` is read, opened without
      blocking (a pipe in its place cannot hang the first settings use), and parsed
      through the checked XML reader (depth and counts bounded, so a hostile file can
      neither overflow the stack nor stall loading). A file that is there but could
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

    Disk readDisk (Entries& entries) const;
    bool setAside() const;
    bool writeChanges();
    void takeIn (const Entries& entries);

    const juce::File path;
    const juce::String damagedName;
    std::unordered_map<juce::String, juce::String> synced; // the settings as last read or written
    bool memoryOnly = false;
    bool unreadableLogged = false;
};
} // namespace velk::settings
