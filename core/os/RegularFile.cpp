#include "RegularFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace velk::os
{
#if ! JUCE_WINDOWS
FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (file == juce::File())
        return FileRead::missing;

    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::missing : FileRead::unreadable;

    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };

    struct stat info {};

    if (::fstat (fd, &info) != 0)
        return FileRead::unreadable;

    if (! S_ISREG (info.st_mode))
        return FileRead::notRegular;

    if ((juce::int64) info.st_size > maxBytes)
        return FileRead::tooLarge;

    // Regular files never block; the flag only mattered for the open.
    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);

    // Read one byte past the limit, so a file that grew since fstat is refused too.
    const auto capacity = (size_t) maxBytes + 1;
    bytes.ensureSize (juce::jmin ((size_t) info.st_size, capacity));
    size_t size = 0;
    char buffer[16384];

    for (;;)
    {
        const auto got = ::read (fd, buffer, sizeof (buffer));

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            bytes.reset();
            return FileRead::unreadable;
        }

        if (got == 0)
            break;

        if (size + (size_t) got > bytes.getSize())
            bytes.ensureSize (juce::jmax (size + (size_t) got, bytes.getSize() * 2));

        bytes.copyFrom (buffer, (int) size, (size_t) got);
        size += (size_t) got;

        if (size >= capacity)
            break;
    }

    if (size > (size_t) maxBytes)
    {
        bytes.reset();
        return FileRead::tooLarge;
    }

    bytes.setSize (size);
    return FileRead::ok;
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
#else
FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (file == juce::File() || ! file.exists())
        return FileRead::missing;

    if (! file.existsAsFile())
        return FileRead::notRegular;

    if (file.getSize() > maxBytes)
        return FileRead::tooLarge;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return FileRead::unreadable;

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
