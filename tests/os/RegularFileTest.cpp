// Reading outside files in bounded time: what is no regular file is refused by its
// type before anything opens it, and a read whose bytes do not come is given up.

#include "core/os/RegularFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using velk::os::FileRead;
using Clock = std::chrono::steady_clock;

namespace
{
double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Creates the folder but not the named file, so a name that is not written, such as "nothing",
// stands for a missing file.
juce::File scratch (const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("read-test");
    folder.createDirectory();
    return folder.getChildFile (name);
}

/** A pipe whose reading end the test reads; closed when it goes. */
struct Pipe
{
    int fds[2] { -1, -1 };
    Pipe() { EXPECT_EQ (::pipe (fds), 0); }
    ~Pipe() { closeWriter(); ::close (fds[0]); }
    // The descriptor is set to -1 once closed, so that the destructor, which calls this again,
    // does not close a number that may by then belong to another open file.
    void closeWriter() { if (fds[1] >= 0) ::close (fds[1]); fds[1] = -1; }
};
} // namespace

TEST (RegularFile, AReadWhoseBytesDoNotComeIsGivenUpAtTheLimit)
{
    constexpr int limitMs = 200;

    {
        SCOPED_TRACE ("a writer that never writes (as /proc/kmsg with nothing new)");
        Pipe pipe;
        juce::MemoryBlock bytes;
        const auto start = Clock::now();
        // The Pipe still holds its writing end open, so the reader gets neither bytes nor an end
        // of file, and the time limit is what ends the call.
        EXPECT_EQ (velk::os::readDescriptor (pipe.fds[0], 1024, bytes, limitMs), FileRead::timedOut);
        EXPECT_GE (msSince (start), limitMs - 5.0);
        EXPECT_LT (msSince (start), limitMs + 1000.0);
        EXPECT_EQ (bytes.getSize(), 0u);
    }

    {
        SCOPED_TRACE ("a writer that trickles a byte at a time and never ends");
        Pipe pipe;
        std::atomic<bool> stop { false };
        // One byte about every 10 ms makes some 20 bytes within the 200 ms limit, far short of the
        // 1 MiB cap. A limit that started afresh with each byte would not run out, so this holds
        // the limit to the whole read.
        std::thread writer ([&]
        {
            while (! stop && ::write (pipe.fds[1], "<", 1) == 1)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        });

        juce::MemoryBlock bytes;
        const auto start = Clock::now();
        EXPECT_EQ (velk::os::readDescriptor (pipe.fds[0], 1024 * 1024, bytes, limitMs), FileRead::timedOut);
        EXPECT_LT (msSince (start), limitMs + 1000.0);
        // The thread uses stop and pipe by reference, so it must be joined before they go out of
        // scope; destroying a joinable std::thread would also terminate the program.
        stop = true;
        writer.join();
    }

    {
        SCOPED_TRACE ("bytes that come at once and end");
        Pipe pipe;
        ASSERT_EQ (::write (pipe.fds[1], "<A/>", 4), 4);
        // Closing the one writing end gives the reader its end of file after the 4 bytes; with it
        // open the read would wait for more.
        pipe.closeWriter();
        juce::MemoryBlock bytes;
        EXPECT_EQ (velk::os::readDescriptor (pipe.fds[0], 1024, bytes, limitMs), FileRead::ok);
        EXPECT_EQ (bytes.toString(), "<A/>");
    }

    {
        SCOPED_TRACE ("more than the limit, endlessly");
        // This device delivers bytes without waiting or ending, so the cap of 100000 has to stop
        // the read before the time limit does.
        const auto fd = ::open ("/dev/zero", O_RDONLY | O_CLOEXEC);
        ASSERT_GE (fd, 0);
        juce::MemoryBlock bytes;
        EXPECT_EQ (velk::os::readDescriptor (fd, 100000, bytes, limitMs), FileRead::tooLarge);
        EXPECT_EQ (bytes.getSize(), 0u);
        ::close (fd);
    }
}

TEST (RegularFile, WhatIsNoRegularFileIsRefusedUnopened)
{
    const auto fifo = scratch ("pipe");
    // mkfifo fails when the name already exists, as does bind below, so both names must be free
    // when the test starts.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto socketFile = scratch ("socket");
    const auto listening = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", socketFile.getFullPathName().toRawUTF8());
    // bind is what puts the socket's entry into the folder; nobody has to listen or connect for
    // the type check.
    ASSERT_EQ (::bind (listening, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    const auto linkTo = [] (const char* name, const juce::File& target)
    {
        const auto link = scratch (name);
        EXPECT_TRUE (target.createSymbolicLink (link, true));
        return link;
    };

    const auto regular = scratch ("preset.kalvex");
    ASSERT_TRUE (regular.replaceWithText ("<KALVEXPRESET/>"));

    const struct { const char* label; juce::File file; FileRead expected; } cases[] {
        { "a named pipe", fifo, FileRead::notRegular },
        { "a link to a named pipe", linkTo ("link to pipe", fifo), FileRead::notRegular },
        { "an endless device", juce::File ("/dev/zero"), FileRead::notRegular },
        { "a link to a device that waits", linkTo ("link to tty", juce::File ("/dev/tty")), FileRead::notRegular },
        { "a socket", socketFile, FileRead::notRegular },
        { "a folder", scratch ("pipe").getParentDirectory(), FileRead::notRegular },
        { "nothing", scratch ("nothing"), FileRead::missing },
        { "a dangling link", linkTo ("dangling", scratch ("nothing")), FileRead::missing },
        { "a regular file", regular, FileRead::ok },
        { "a link to a regular file", linkTo ("link to preset", regular), FileRead::ok },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::MemoryBlock bytes;
        const auto start = Clock::now();
        EXPECT_EQ (velk::os::readRegularFile (c.file, 1024, bytes), c.expected);
        EXPECT_LT (msSince (start), 100.0) << "refused by its type, not by the time limit";
        // The text written to the regular file is 15 bytes long; a refusal has to leave the block
        // empty.
        EXPECT_EQ (bytes.getSize(), c.expected == FileRead::ok ? 15u : 0u);
    }

    juce::MemoryBlock bytes;
    // One byte below the file's 15, the nearest limit that must be refused.
    EXPECT_EQ (velk::os::readRegularFile (regular, 14, bytes), FileRead::tooLarge);
    ::close (listening);
}
