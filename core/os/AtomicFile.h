#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Placing files in folders that other processes share (the presets folder, the
    settings folder, the trash): every step that must not replace a file is one call
    that fails when the target is there, never a look followed by an act, since another
    process may act between any two calls. Files are written whole under a temporary
    name first, so no reader ever sees one half-written. Any thread.
*/
namespace velk::os
{
/** What a placing call did. */
enum class Placed
{
    done,    ///< the file is in place
    exists,  ///< something is at the target: nothing was changed there
    failed   ///< it could not be done (missing source, permissions, file system): nothing was changed
};

/** Moves (renames) `from` to `to` in one step that fails when anything, even a
    dangling link, is at `to`: renameat2 with RENAME_NOREPLACE, or, on a file system
    that refuses that, a hard link under the new name followed by removing the old one.
    Both must lie on one file system (`failed` otherwise, with errno EXDEV). Never
    replaces. */
Placed moveWithoutReplacing (const juce::File& from, const juce::File& to);

/** Creates a new file holding the bytes, failing with `exists` when anything is at
    that path: the bytes go into a temporary file beside it (created exclusively), which
    then moves to the name with `moveWithoutReplacing`; the temporary file is removed
    whatever happens. flushToDisk: the bytes reach the disk before the file gets its
    name (for a copy whose original is removed next; a new file whose writing a crash
    cuts short loses nothing that was there before). */
Placed writeNewFile (const juce::File& file, const void* data, size_t size, bool flushToDisk = false);

/** Replaces the file on purpose (or creates it): the bytes go into a temporary file
    beside it, flushed to disk, which then takes its place in one rename, keeping the old
    file's permissions. Readers see the old file or the new one, whole, and so does the
    disk after a crash. A symbolic link at the path is replaced by the file, not
    followed. */
bool replaceFile (const juce::File& file, const void* data, size_t size);
} // namespace velk::os
