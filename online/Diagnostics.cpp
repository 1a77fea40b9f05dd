#include "Diagnostics.h"

#include "ProductInfo.h"
#include "SystemOpen.h"
#include "core/os/RegularFile.h"
#include "core/os/UserFolders.h"
#include "core/settings/Settings.h"
#include "core/ProcessorLifetime.h"
#include "core/log/Log.h"

#include <array>
#include <cstring>
#include <mutex>
#include <sstream>

#if JUCE_INTEL && (JUCE_GCC || JUCE_CLANG)
 #include <cpuid.h>
#endif

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <stdio.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace velk::diag
{
namespace
{
constexpr juce::int64 maxLogBytes = 1048576;

std::mutex& logLock()
{
    static std::mutex lock;
    return lock;
}

/** The processor's brand string, trimmed; empty when the processor has none. */
juce::String cpuBrand()
{
   #if JUCE_INTEL && (JUCE_GCC || JUCE_CLANG)
    unsigned int regs[4] = {};

    if (__get_cpuid (0x80000000u, &regs[0], &regs[1], &regs[2], &regs[3]) == 0 || regs[0] < 0x80000004u)
        return {};

    char brand[49] = {};

    for (unsigned int i = 0; i < 3; ++i)
    {
        __get_cpuid (0x80000002u + i, &regs[0], &regs[1], &regs[2], &regs[3]);
        std::memcpy (brand + 16 * i, regs, 16);
    }

    return juce::String (brand).trim();
   #else
    return {};
   #endif
}

/** A double the way a default-formatted output stream writes it (6 significant digits). */
juce::String plainNumber (double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

/** The folders that stand for the user, with the text shown in their place. */
struct UserFolder
{
    juce::String path;
    juce::String placeholder;
};

std::array<UserFolder, 3> userFolders()
{
    return { { { velk::os::userConfigFolder().getFullPathName(), "~/.config" },
               { velk::os::userDocumentsFolder().getFullPathName(), "~/Documents" },
               { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(), "~" } } };
}

juce::String busChannels (const juce::AudioProcessor& processor, bool isInput)
{
    if (const auto* bus = processor.getBus (isInput, 0))
        return juce::String (bus->getNumberOfChannels());

    return "0";
}
} // namespace

juce::File logDirectory()
{
    return velk::settings::folder().getChildFile ("logs");
}

juce::File logFile()
{
    return logDirectory().getChildFile ("kalvex.log");
}

juce::File rotatedLogFile (int n)
{
    const auto log = logFile();
    return log.getSiblingFile (log.getFileNameWithoutExtension() + "." + juce::String (n) + log.getFileExtension());
}

#if ! JUCE_WINDOWS
namespace
{
/** A descriptor closed at the end of the scope. */
struct Descriptor
{
    int fd = -1;
    ~Descriptor() { if (fd >= 0) ::close (fd); }
};

/** The entry is a regular file this process's user owns, with no other name: one
    the log made (a link, a hard link to someone's file, a pipe or a folder is not). */
bool isOwnLogFile (const struct stat& info) noexcept
{
    return S_ISREG (info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

/** The entry of that name in the folder, not followed when it is a link, is a file
    the log made. */
bool isOwnLogFileAt (int folder, const char* name) noexcept
{
    struct stat info {};
    return ::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && isOwnLogFile (info);
}

/** Moves a file the log made on to the next older name when that name is free;
    never replaces whatever is there. When something the log did not make holds the
    name, the file is deleted instead (it is the oldest the log can keep). */
void retireOwnLogFile (int folder, const char* from, const char* to) noexcept
{
    if (isOwnLogFileAt (folder, from)
        && ::renameat2 (folder, from, folder, to, RENAME_NOREPLACE) != 0 && errno == EEXIST)
        ::unlinkat (folder, from, 0);
}
} // namespace

void appendLogLine (const juce::String& text)
{
    const auto line = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S ")
                    + text.replaceCharacters ("\r\n", "  ") + "\n";
    const auto bytes = line.toStdString();

    const std::lock_guard<std::mutex> guard (logLock());

    const auto folderPath = logDirectory();

    if (! folderPath.isDirectory() && ! folderPath.createDirectory().wasOk())
        return;

    // Everything below works on names inside the log folder, opened once, and follows
    // no link: a link named like a log file (to a notes file, say) is never written,
    // moved onto or deleted, nor is any file the log did not make.
    const Descriptor folder { ::open (folderPath.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) };

    if (folder.fd < 0)
        return;

    const auto current = logFile().getFileName().toStdString();
    const auto first = rotatedLogFile (1).getFileName().toStdString();
    const auto second = rotatedLogFile (2).getFileName().toStdString();

    // Opening never blocks (a pipe in its place would), never follows a link and
    // creates the file only for this user.
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor log { ::openat (folder.fd, current.c_str(), flags | O_CREAT, 0600) };
    struct stat info {};

    if (log.fd < 0 || ::fstat (log.fd, &info) != 0 || ! isOwnLogFile (info))
        return;

    if ((juce::int64) info.st_size + (juce::int64) bytes.size() > maxLogBytes)
    {
        // Only files the log made are deleted or moved.
        if (isOwnLogFileAt (folder.fd, second.c_str()))
            ::unlinkat (folder.fd, second.c_str(), 0);

        retireOwnLogFile (folder.fd, first.c_str(), second.c_str());
        retireOwnLogFile (folder.fd, current.c_str(), first.c_str());

        // A new log, made here and now: whatever has taken the name meanwhile is left alone.
        ::close (log.fd);
        log.fd = ::openat (folder.fd, current.c_str(), flags | O_CREAT | O_EXCL, 0600);

        if (log.fd < 0 || ::fstat (log.fd, &info) != 0 || ! isOwnLogFile (info))
            return;
    }

    for (size_t written = 0; written < bytes.size();)
    {
        const auto n = ::write (log.fd, bytes.data() + written, bytes.size() - written);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return;

        written += (size_t) n;
    }
}
#else
void appendLogLine (const juce::String& text)
{
    const auto line = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S ")
                    + text.replaceCharacters ("\r\n", "  ") + "\n";
    const auto bytes = line.toStdString();

    const std::lock_guard<std::mutex> guard (logLock());

    const auto folder = logDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return;

    const auto log = logFile();

    if (log.getSize() + (juce::int64) bytes.size() > maxLogBytes)
    {
        // A step that fails is skipped; the append below goes on regardless.
        rotatedLogFile (2).deleteFile();
        rotatedLogFile (1).moveFileTo (rotatedLogFile (2));
        log.moveFileTo (rotatedLogFile (1));
    }

    if (log.exists() && ! velk::os::isRegularFile (log))
        return;

    juce::FileOutputStream out (log, 16384);

    if (out.failedToOpen())
        return;

    out.write (bytes.data(), bytes.size());
}
#endif

juce::String anonymisePath (const juce::String& path)
{
    for (const auto& folder : userFolders())
    {
        if (folder.path.isEmpty())
            continue;

        // Whole folders only: "/home/al" is no part of "/home/alice".
        if (path == folder.path)
            return folder.placeholder;

        if (path.startsWith (folder.path) && path[folder.path.length()] == '/')
            return folder.placeholder + path.substring (folder.path.length());
    }

    return path.fromLastOccurrenceOf ("/", false, false);
}

juce::StringArray pathLines()
{
    return { "Settings: " + anonymisePath (velk::settings::folder().getFullPathName()),
             "Log: " + anonymisePath (logFile().getFullPathName()) };
}

juce::String hostName()
{
    const juce::String known (juce::PluginHostType().getHostDescription());
    const auto& reported = juce::PluginHostType::hostIdReportedByWrapper;

    return known == "Unknown" && reported.trim().isNotEmpty() ? reported.trim() : known;
}

juce::String wrapperTypeName (const juce::AudioProcessor& processor)
{
    switch (processor.wrapperType)
    {
        case juce::AudioProcessor::wrapperType_Undefined:   return "CLAP";
        case juce::AudioProcessor::wrapperType_VST:         return "VST";
        case juce::AudioProcessor::wrapperType_VST3:        return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:   return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AUv3";
        case juce::AudioProcessor::wrapperType_AAX:         return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone:  return "Standalone";
        case juce::AudioProcessor::wrapperType_Unity:       return "Unity";
        case juce::AudioProcessor::wrapperType_LV2:         return "LV2";
        default:                                            return {};
    }
}

juce::StringArray environmentReport (const juce::AudioProcessor& processor, int buildNumber)
{
    juce::StringArray lines;

    // __DATE__ pads a one-digit day with a space: "Nov  6 2026".
    const auto buildDate = juce::String (__DATE__).replace ("  ", " ");

    lines.add (juce::String (velk::online::productWord) + " " + velk::online::productVersion + " (build "
               + juce::String (buildNumber) + ", " + wrapperTypeName (processor) + ", 64-bit, built " + buildDate + ")");

    lines.add ("Host: " + hostName());
    lines.add ("OS: " + juce::SystemStats::getOperatingSystemName() + " 64-bit");

    const auto memoryGb = (double) (juce::SystemStats::getMemorySizeInMegabytes() + 1) / 1024.0;
    lines.add ("CPU: " + cpuBrand() + ", " + juce::String (juce::SystemStats::getNumPhysicalCpus()) + " cores / "
               + juce::String (juce::SystemStats::getNumCpus()) + " threads"
               + (juce::SystemStats::hasAVX2() ? ", AVX2" : "") + "; RAM " + juce::String (memoryGb, 1) + " GB");

    const auto rate = processor.getSampleRate();
    const auto latency = processor.getLatencySamples();
    auto audio = "Audio: " + (rate > 0.0 ? plainNumber (rate) + " Hz" : juce::String ("not playing"))
               + ", buffer " + juce::String (processor.getBlockSize()) + ", latency " + juce::String (latency) + " samples";

    if (rate > 0.0)
        audio << " (" << juce::String (latency * 1000.0 / rate, 2) << " ms)";

    if (processor.isNonRealtime())
        audio << ", offline render";

    lines.add (audio);

    const auto* sidechain = processor.getBus (true, 1);
    lines.add ("Layout: " + busChannels (processor, true) + " in / " + busChannels (processor, false) + " out, sidechain "
               + (sidechain != nullptr && sidechain->isEnabled() ? "on" : "off"));

    return lines;
}

bool openLogFolder()
{
    const auto folder = logDirectory();

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder.isDirectory() && velk::online::openWithSystem (folder.getFullPathName());
}

void installLog()
{
    velk::log::setSink (&appendLogLine);
    kalvex::lifetime::setLoadedHook ([] (const juce::AudioProcessor& processor)
    {
        appendLogLine (juce::String ("Loaded: ") + velk::online::productWord + " " + velk::online::productVersion
                       + " (" + wrapperTypeName (processor) + ") in " + hostName());
    });
}
} // namespace velk::diag
