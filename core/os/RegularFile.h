#pragma once

#include <juce_core/juce_core.h>

/** Reading a file that comes from outside the plug-in (a preset, the settings file)
    without ever blocking on it: only regular files are read. A named pipe, a device or
    a socket (or a link to one) is refused before any blocking call, so a FIFO dropped
    into the presets folder cannot freeze the message thread in open(). Any thread.
*/
namespace velk::os
{
/** What `readRegularFile` found. */
enum class FileRead
{
    ok,          ///< the bytes are in the block
    missing,     ///< nothing at that path (or the path is empty)
    notRegular,  ///< a folder, pipe, device or socket: not read
    unreadable,  ///< there, but it cannot be opened or read (permissions, I/O error)
    tooLarge     ///< more than the limit: not kept
};

/** Reads the whole file into `bytes` when it is a regular file of at most maxBytes
    (symbolic links are followed). The file is opened without blocking and its type
    checked on the open descriptor, so what is read is what was checked. */
FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

/** True when the path names a regular file (following symbolic links). Never opens it. */
bool isRegularFile (const juce::File& file);
} // namespace velk::os
