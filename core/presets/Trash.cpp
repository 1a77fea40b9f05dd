#include "Trash.h"

#include "../os/AtomicFile.h"
#include "../os/RegularFile.h"

#include "core/os/UserFolders.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace velk::presets
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    /** Creates the folder (and its parents) when missing; the trash folders are private. */
    bool makePrivateFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;

        if (! folder.getParentDirectory().isDirectory() && ! makePrivateFolder (folder.getParentDirectory()))
            return false;

        return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
    }

    /** True when anything, even a dangling link, has this path. */
    bool pathTaken (const juce::File& file)
    {
        struct stat st {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &st) == 0;
    }

    /** The path percent-encoded byte by byte, keeping unreserved characters and '/'. */
    juce::String encodePath (const juce::String& path)
    {
        juce::String result;

        for (auto* p = path.toRawUTF8(); *p != 0; ++p)
        {
            const auto byte = (unsigned char) *p;

            if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) && byte < 0x80)
                result += (char) byte;
            else if (byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~')
                result += (char) byte;
            else
                result += "%" + juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
        }

        return result;
    }

    /** Writes the info record as a new file, failing when the name is taken (so two
        deletions never claim the same name). */
    velk::os::Placed writeInfo (const juce::File& infoFile, const juce::String& content)
    {
        return velk::os::writeNewFile (infoFile, content.toRawUTF8(), content.getNumBytesAsUTF8());
    }

    /** The largest file copied into the trash when it lies on another file system. */
    constexpr juce::int64 maxCopiedBytes = 64 * 1024 * 1024;

    /** Moves the file to the target without ever replacing what is there; when the trash
        lies on another file system the file is copied (read in bounded time, written as
        a new file) and then removed. */
    velk::os::Placed moveInto (const juce::File& source, const juce::File& target)
    {
        const auto moved = velk::os::moveWithoutReplacing (source, target);

        if (moved != velk::os::Placed::failed || errno != EXDEV)
            return moved;

        juce::MemoryBlock bytes;

        if (velk::os::readRegularFile (source, maxCopiedBytes, bytes) != velk::os::FileRead::ok)
            return velk::os::Placed::failed;

        // On disk before the original goes.
        const auto copied = velk::os::writeNewFile (target, bytes.getData(), bytes.getSize(), true);

        if (copied != velk::os::Placed::done)
            return copied;

        if (::unlink (source.getFullPathName().toRawUTF8()) == 0)
            return velk::os::Placed::done;

        ::unlink (target.getFullPathName().toRawUTF8());
        return velk::os::Placed::failed;
    }
} // namespace

bool moveToTrash (const juce::File& file)
{
    if (file == juce::File() || ! pathTaken (file))
        return false;

    const auto trash = velk::os::userDataFolder().getChildFile ("Trash");
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");

    if (! makePrivateFolder (filesFolder) || ! makePrivateFolder (infoFolder))
        return false;

    const auto info = "[Trash Info]\nPath=" + encodePath (file.getFullPathName())
                    + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();

    // Each name is claimed by steps that fail when it is taken, never by a look first:
    // another process may be moving a file of the same name into the trash right now.
    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const auto name = attempt == 1 ? file.getFileName() : stem + " " + juce::String (attempt) + extension;
        const auto target = filesFolder.getChildFile (name);
        const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");

        if (pathTaken (target))
            continue; // a cheap skip; the steps below decide

        switch (writeInfo (infoFile, info))
        {
            case velk::os::Placed::done:   break;
            case velk::os::Placed::exists: continue;
            case velk::os::Placed::failed: return false;
        }

        switch (moveInto (file, target))
        {
            case velk::os::Placed::done:
                return true;

            case velk::os::Placed::exists:
                infoFile.deleteFile();
                continue;

            case velk::os::Placed::failed:
                infoFile.deleteFile();
                return false;
        }
    }

    return false;
}
#else
bool moveToTrash (const juce::File& file)
{
    return file.exists() && file.moveToTrash();
}
#endif
} // namespace velk::presets
