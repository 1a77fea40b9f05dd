/*
 * Reads a file into memory under a size limit, on POSIX systems with a deadline as well. There,
 * readRegularFile rules a path out by type and size, opens it, checks both again on the descriptor
 * and passes that to readDescriptor, which alternates read and poll until the end, the limit or
 * the deadline. The Windows branch does the same checks through JUCE's file classes. The block is
 * cleared first and holds bytes only when the result is ok.
 */
#include "RegularFile.h"

#include "core/log/Log.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cmath>
 #include <fcntl.h>
 #include <poll.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace velk::os
{
namespace
{
    // Hands the result back unchanged, so a return statement can log and report in one expression.
    FileRead logged (FileRead result, const juce::File& file, int timeLimitMs)
    {
        if (result == FileRead::notRegular)
            velk::log::write ("Not read: \"" + file.getFileName() + "\" is no regular file (a folder, pipe, device or socket)");
        else if (result == FileRead::timedOut)
            velk::log::write ("Not read: \"" + file.getFileName() + "\" gave no end within " + juce::String (timeLimitMs) + " ms");

        return result;
    }
} // namespace

#if ! JUCE_WINDOWS
FileRead readDescriptor (int fd, juce::int64 maxBytes, juce::MemoryBlock& bytes, int timeLimitMs)
{
    bytes.reset();

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto remainingMs = [&] { return (double) timeLimitMs - (juce::Time::getMillisecondCounterHiRes() - started); };

    // A regular file never waits either way; whatever else got this far (a file of a
    // kernel or network file system that waits for data) must not hold this thread.
    if (const auto flags = ::fcntl (fd, F_GETFL); flags < 0 || ::fcntl (fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return FileRead::unreadable;

    // One byte past the limit is read, so a file that grew since it was measured is
    // refused too.
    const auto capacity = (size_t) juce::jmax ((juce::int64) 0, maxBytes) + 1;
    // Counts the bytes actually received; the block itself may be larger, as it grows ahead of
    // them.
    size_t size = 0;
    char buffer[16384];

    for (;;)
    {
        // Checked on every turn, so a source that keeps trickling bytes is cut off too. A limit of
        // 0 gives timedOut before the first read.
        if (remainingMs() <= 0.0)
        {
            bytes.reset();
            return FileRead::timedOut;
        }

        // size is below capacity here, so at least one byte is requested and a result of 0 can
        // only mean the end.
        const auto got = ::read (fd, buffer, juce::jmin (sizeof (buffer), capacity - size));

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            if (errno == EAGAIN || errno == EWOULDBLOCK)
            {
                pollfd waiting { fd, POLLIN, 0 };
                // Rounded up, since 0.4 ms cut to 0 would make poll return at once and the loop
                // spin. The floor of 0 matters because poll takes a negative time as "wait
                // forever".
                const auto waitMs = (int) std::ceil (juce::jmax (0.0, remainingMs()));

                if (::poll (&waiting, 1, waitMs) < 0 && errno != EINTR)
                {
                    bytes.reset();
                    return FileRead::unreadable;
                }

                continue;
            }

            bytes.reset();
            return FileRead::unreadable;
        }

        if (got == 0)
            break;

        // Doubling keeps reallocations few: full reads grow the block to 16384, 32768, then 65536
        // bytes. With maxBytes 40000 the last step stops at 40001. The growth must come before
        // copyFrom, which clips whatever lies past the block's end.
        if (size + (size_t) got > bytes.getSize())
            bytes.ensureSize (juce::jmin (capacity, juce::jmax (size + (size_t) got, bytes.getSize() * 2)));

        bytes.copyFrom (buffer, (int) size, (size_t) got);
        size += (size_t) got;

        if (size >= capacity)
        {
            bytes.reset();
            return FileRead::tooLarge;
        }
    }

    // Cuts off the surplus left by doubling, so the block's size is the file's size.
    bytes.setSize (size);
    return FileRead::ok;
}

FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes, int timeLimitMs)
{
    bytes.reset();

    if (file == juce::File())
        return FileRead::missing;

    const auto fullPath = file.getFullPathName();
    // Points into fullPath, which must therefore outlive both stat and open.
    const auto* path = fullPath.toRawUTF8();
    struct stat named {};

    // The type first: opening a device may start it, and opening a pipe waits for a
    // writer unless it is done without blocking.
    if (::stat (path, &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::missing : FileRead::unreadable;

    if (! S_ISREG (named.st_mode))
        return logged (FileRead::notRegular, file, timeLimitMs);

    // Only a shortcut: files under /proc report size 0, so the count in readDescriptor decides.
    if (named.st_size > maxBytes)
        return FileRead::tooLarge;

    // O_NONBLOCK keeps a pipe swapped in since the stat from holding the open, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    const auto fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::missing : FileRead::unreadable;

    // Closes the descriptor on every return below; readDescriptor leaves it open.
    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };

    struct stat opened {};

    if (::fstat (fd, &opened) != 0)
        return FileRead::unreadable;

    // Replaced by something else between the look and the open.
    if (! S_ISREG (opened.st_mode))
        return logged (FileRead::notRegular, file, timeLimitMs);

    if (opened.st_size > maxBytes)
        return FileRead::tooLarge;

    return logged (readDescriptor (fd, maxBytes, bytes, timeLimitMs), file, timeLimitMs);
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
#else
FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes, int timeLimitMs)
{
    bytes.reset();

    if (file == juce::File() || ! file.exists())
        return FileRead::missing;

    if (! file.existsAsFile())
        return logged (FileRead::notRegular, file, timeLimitMs);

    if (file.getSize() > maxBytes)
        return FileRead::tooLarge;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return FileRead::unreadable;

    // With a limit of 100 up to 101 bytes are requested: 101 received means too large.
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((juce::int64) bytes.getSize() > maxBytes)
    {
        bytes.reset();
        return FileRead::tooLarge;
    }

    return FileRead::ok;
}

bool isRegularFile (const juce::File& file)
{
    return file != juce::File() && file.existsAsFile();
}
#endif
} // namespace velk::os
