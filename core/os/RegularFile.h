#pragma once

#include <juce_core/juce_core.h>

/** Reading a file that comes from outside the plug-in (a preset, the settings file)
    in bounded time, whatever the file is. Only regular files are opened: a named
    pipe, a device or a socket (or a link to one) is refused by its type before
    anything opens it, so a FIFO dropped into the presets folder cannot freeze the
    message thread in open(), and opening a device cannot set it going. What passes as
    a regular file can still block on read (the kernel's /proc/kmsg does, a file on a
    stalled network share may): the file is therefore read without blocking, and a read
    that has not finished within the time limit is given up. Every refusal and every
    read given up is logged. Any thread.
*/
namespace velk::os
{
/** What `readRegularFile` found. */
enum class FileRead
{
    ok,          ///< the bytes are in the block
    missing,     ///< nothing at that path (or the path is empty)
    notRegular,  ///< a folder, pipe, device or socket: not opened
    unreadable,  ///< there, but it cannot be opened or read (permissions, I/O error)
    tooLarge,    ///< more than the limit: not kept
    timedOut     ///< its bytes did not come within the time limit: given up, nothing kept
};

/** How long reading one file may take before it is given up. Files of ours are read
    in well under a millisecond. */
inline constexpr int readTimeLimitMs = 500;

/** Reads the whole file into `bytes` when it is a regular file of at most maxBytes
    (symbolic links are followed), within timeLimitMs. The type is checked before the
    file is opened and again on the open descriptor, so what is read is what was
    checked. */
FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes,
                          int timeLimitMs = readTimeLimitMs);

/** True when the path names a regular file (following symbolic links). Never opens it. */
bool isRegularFile (const juce::File& file);

#if ! JUCE_WINDOWS
/** The reading half of `readRegularFile`, for a descriptor already open: switches it
    to non-blocking and reads until its end, keeping at most maxBytes; a read that would
    block waits (poll) for at most what is left of timeLimitMs, and the whole read is
    given up once that time has passed. */
FileRead readDescriptor (int fd, juce::int64 maxBytes, juce::MemoryBlock& bytes, int timeLimitMs);
#endif
} // namespace velk::os
