#include "AtomicFile.h"

#include <atomic>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <sys/syscall.h>
 #include <unistd.h>
 #ifndef RENAME_NOREPLACE
  #define RENAME_NOREPLACE (1 << 0)
 #endif
#endif

namespace velk::os
{
namespace
{
    /** A name for a temporary file beside the target: hidden, and with an ending that
        no file pattern of ours (such as "*.kalvex") matches, so that no listing ever
        shows it. Unique enough; the exclusive create settles any collision. */
    juce::File temporarySibling (const juce::File& target)
    {
        static std::atomic<juce::uint32> counter { 0 };

        juce::Random random;
        random.setSeedRandomly();

        const auto mixed = (juce::uint64) random.nextInt64()
                         ^ (juce::uint64) juce::Time::getHighResolutionTicks()
                         ^ ((juce::uint64) counter.fetch_add (1) << 40);

        return target.getSiblingFile (".kalvex-" + juce::String::toHexString ((juce::int64) mixed) + ".tmp");
    }

   #if ! JUCE_WINDOWS
    int renameNoReplace (const char* from, const char* to)
    {
       #ifdef SYS_renameat2
        return (int) ::syscall (SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
       #else
        errno = ENOSYS;
        return -1;
       #endif
    }

    /** True for the errors of a file system (or kernel) that cannot rename without
        replacing. */
    bool noReplaceUnsupported (int error)
    {
        return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
    }

    bool writeAll (int fd, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::write (fd, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    /** Writes the bytes into a new temporary file beside the target; the file is
        created exclusively (never an existing file, never through a link) and, when
        asked, flushed to disk before it is closed. Returns the temporary file, or an
        empty File. */
    juce::File writeTemporary (const juce::File& target, const void* data, size_t size, mode_t permissions, bool flush)
    {
        for (int attempt = 0; attempt < 64; ++attempt)
        {
            const auto temp = temporarySibling (target);
            const auto fd = ::open (temp.getFullPathName().toRawUTF8(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, permissions);

            if (fd < 0)
            {
                if (errno == EEXIST)
                    continue;

                return {};
            }

            // The mode given to open() is narrowed by the umask; a replaced file keeps its own.
            bool ok = writeAll (fd, data, size) && (! flush || ::fsync (fd) == 0);
            ok = (::close (fd) == 0) && ok;

            if (ok)
                return temp;

            ::unlink (temp.getFullPathName().toRawUTF8());
            return {};
        }

        return {};
    }
   #endif
} // namespace

#if ! JUCE_WINDOWS
Placed moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
    if (from == juce::File() || to == juce::File())
        return Placed::failed;

    const auto source = from.getFullPathName(), target = to.getFullPathName();

    if (renameNoReplace (source.toRawUTF8(), target.toRawUTF8()) == 0)
        return Placed::done;

    if (errno == EEXIST)
        return Placed::exists;

    if (! noReplaceUnsupported (errno))
        return Placed::failed;

    // A file system without RENAME_NOREPLACE (network and some older ones): a hard
    // link fails on its own when the name is taken, and then the old name goes.
    if (::link (source.toRawUTF8(), target.toRawUTF8()) != 0)
        return errno == EEXIST ? Placed::exists : Placed::failed;

    ::unlink (source.toRawUTF8());
    return Placed::done;
}

Placed writeNewFile (const juce::File& file, const void* data, size_t size, bool flushToDisk)
{
    if (file == juce::File())
        return Placed::failed;

    const auto temp = writeTemporary (file, data, size, 0644, flushToDisk);

    if (temp == juce::File())
        return Placed::failed;

    const auto result = moveWithoutReplacing (temp, file);

    if (result != Placed::done)
        ::unlink (temp.getFullPathName().toRawUTF8());

    return result;
}

bool replaceFile (const juce::File& file, const void* data, size_t size)
{
    if (file == juce::File())
        return false;

    const auto target = file.getFullPathName();
    struct stat existing {};
    const auto keepMode = ::lstat (target.toRawUTF8(), &existing) == 0 && S_ISREG (existing.st_mode);

    // On disk before it takes the old file's place: after a crash the old file or the
    // new one is there, whole, never neither.
    const auto temp = writeTemporary (file, data, size, keepMode ? (existing.st_mode & 07777) : 0644, true);

    if (temp == juce::File())
        return false;

    if (keepMode)
        ::chmod (temp.getFullPathName().toRawUTF8(), existing.st_mode & 07777);

    if (std::rename (temp.getFullPathName().toRawUTF8(), target.toRawUTF8()) == 0)
        return true;

    ::unlink (temp.getFullPathName().toRawUTF8());
    return false;
}
#else
namespace
{
    /** Writes the bytes into a new temporary file beside the target (CREATE_NEW: never
        an existing file). Returns it, or an empty File. */
    juce::File writeTemporary (const juce::File& target, const void* data, size_t size, bool flush)
    {
        for (int attempt = 0; attempt < 64; ++attempt)
        {
            const auto temp = temporarySibling (target);
            const auto handle = ::CreateFileW (temp.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);

            if (handle == INVALID_HANDLE_VALUE)
            {
                if (::GetLastError() == ERROR_FILE_EXISTS)
                    continue;

                return {};
            }

            DWORD written = 0;
            bool ok = ::WriteFile (handle, data, (DWORD) size, &written, nullptr) && written == (DWORD) size
                   && (! flush || ::FlushFileBuffers (handle));
            ok = ::CloseHandle (handle) && ok;

            if (ok)
                return temp;

            ::DeleteFileW (temp.getFullPathName().toWideCharPointer());
            return {};
        }

        return {};
    }
} // namespace

Placed moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
    if (from == juce::File() || to == juce::File())
        return Placed::failed;

    // Without MOVEFILE_REPLACE_EXISTING the move itself fails when the name is taken.
    if (::MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), 0))
        return Placed::done;

    const auto error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Placed::exists : Placed::failed;
}

Placed writeNewFile (const juce::File& file, const void* data, size_t size, bool flushToDisk)
{
    const auto temp = writeTemporary (file, data, size, flushToDisk);

    if (temp == juce::File())
        return Placed::failed;

    const auto result = moveWithoutReplacing (temp, file);

    if (result != Placed::done)
        temp.deleteFile();
    else
        ::SetFileAttributesW (file.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);

    return result;
}

bool replaceFile (const juce::File& file, const void* data, size_t size)
{
    const auto temp = writeTemporary (file, data, size, true);

    if (temp == juce::File())
        return false;

    ::SetFileAttributesW (temp.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);

    if (::MoveFileExW (temp.getFullPathName().toWideCharPointer(), file.getFullPathName().toWideCharPointer(),
                       MOVEFILE_REPLACE_EXISTING))
        return true;

    temp.deleteFile();
    return false;
}
#endif
} // namespace velk::os
