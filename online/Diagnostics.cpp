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

    // Only ever a regular file: a pipe in its place would take lines until its buffer
    // filled and then block whoever logs.
    if (log.exists() && ! velk::os::isRegularFile (log))
        return;

    juce::FileOutputStream out (log, 16384);

    if (out.failedToOpen())
        return;

    out.write (bytes.data(), bytes.size());
}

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
