#include "Trash.h"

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

    /** Writes the info record, failing when the file already exists (so two deletions
        never claim the same name). */
    bool writeInfoExclusively (const juce::File& infoFile, const juce::String& content, bool& nameTaken)
    {
        nameTaken = false;
        const auto fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

        if (fd < 0)
        {
            nameTaken = (errno == EEXIST);
            return false;
        }

        const auto* bytes = content.toRawUTF8();
        auto remaining = content.getNumBytesAsUTF8();
        bool ok = true;

        while (remaining > 0)
        {
            const auto written = ::write (fd, bytes, remaining);

            if (written <= 0)
            {
                if (written < 0 && errno == EINTR)
                    continue;

                ok = false;
                break;
            }

            bytes += written;
            remaining -= (size_t) written;
        }

        if (::close (fd) != 0)
            ok = false;

        if (! ok)
            infoFile.deleteFile();

        return ok;
    }

    /** Moves the file, copying it when the trash lies on another file system. */
    bool moveInto (const juce::File& source, const juce::File& target)
    {
        if (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        // Only a regular file is copied: opening a pipe would block.
        if (errno != EXDEV || ! velk::os::isRegularFile (source))
            return false;

        if (source.copyFileTo (target) && source.deleteFile())
            return true;

        target.deleteFile();
        return false;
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

    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const auto name = attempt == 1 ? file.getFileName() : stem + " " + juce::String (attempt) + extension;
        const auto target = filesFolder.getChildFile (name);
        const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");

        if (pathTaken (target))
            continue;

        bool nameTaken = false;

        if (! writeInfoExclusively (infoFile, info, nameTaken))
        {
            if (nameTaken)
                continue;

            return false;
        }

        const bool raced = pathTaken (target); // claimed by someone else since the check above

        if (! raced && moveInto (file, target))
            return true;

        infoFile.deleteFile();

        if (! raced)
            return false;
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
