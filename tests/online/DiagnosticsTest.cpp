// The diagnostic log (real files in the temporary settings folder) and the
// system-information report.

#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"
#include "core/settings/Settings.h"
#include "online/Diagnostics.h"
#include "online/SystemInfo.h"
#include "tests/support/BareProcessor.h"
#include "tests/support/HostedPlugin.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <unistd.h>
#include <thread>

namespace
{
// Runs the log functions against real files and the system report against newly built processors,
// then compares the resulting text and file sizes. The log files on disk are shared by the whole
// process, so tests that write to them call removeLogs first; a leftover line would shift the
// counts and sizes. They then put files or links in place, append through appendLogLine and read
// back through linesOf and textOf. The report tests split systemInfoText into lines and address
// them by position, so adding or moving a report line breaks them. Process-wide values such as the
// wrapper type are set back after use.
const std::regex stampedLine (R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d .*)");

juce::StringArray linesOf (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    // With false only strings of length zero go; a line holding just spaces stays and still counts
    // in the size checks.
    lines.removeEmptyStrings (false);
    return lines;
}

juce::String textOf (const juce::String& line)
{
    // Ten characters of date, a space, eight of time and a space make 20, so the logged text
    // starts at index 20. A shorter line gives an empty string.
    return line.substring (20); // after "YYYY-MM-DD HH:MM:SS "
}

// The rotated copies lie in the same folder and go with it. The folder goes too, so a test that
// places files by hand has to create it again, while appendLogLine creates it when needed.
void removeLogs()
{
    velk::diag::logDirectory().deleteRecursively();
}
} // namespace

TEST (DiagnosticLog, LivesBesideTheSettings)
{
    EXPECT_EQ (velk::diag::logDirectory(), velk::settings::folder().getChildFile ("logs"));
    EXPECT_EQ (velk::diag::logFile().getFileName(), "kalvex.log");
    EXPECT_EQ (velk::diag::rotatedLogFile (1), velk::diag::logDirectory().getChildFile ("kalvex.1.log"));
    EXPECT_EQ (velk::diag::rotatedLogFile (2), velk::diag::logDirectory().getChildFile ("kalvex.2.log"));
}

TEST (DiagnosticLog, OneStampedLineWithLineBreaksMadeSpaces)
{
    removeLogs();
    velk::diag::appendLogLine ("first");
    // Each break character becomes a space of its own: the lone \r gives one space, \r\n gives two
    // and the final \n gives one at the end. The expected text below therefore has a double space
    // and a trailing space.
    velk::diag::appendLogLine ("carriage\rreturn and\r\nline feed\n");

    const auto raw = velk::diag::logFile().loadFileAsString();
    // Checked on the raw text, because splitting into lines would hide a stray carriage return.
    EXPECT_FALSE (raw.containsChar ('\r'));
    EXPECT_TRUE (raw.endsWithChar ('\n'));

    const auto lines = linesOf (velk::diag::logFile());
    // An assertion rather than an expectation, since the indexing below relies on both lines being
    // there.
    ASSERT_EQ (lines.size(), 2);

    for (const auto& line : lines)
        EXPECT_TRUE (std::regex_match (line.toStdString(), stampedLine)) << line;

    EXPECT_EQ (textOf (lines[0]), "first");
    EXPECT_EQ (textOf (lines[1]), "carriage return and  line feed ");

    const auto now = juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    EXPECT_TRUE (lines[1].startsWith (now));
}

TEST (DiagnosticLog, RotatesBeforeALineWouldPassOneMebibyte)
{
    constexpr juce::int64 limit = 1048576;
    const juce::String text = "0123456789";
    // 20 bytes of stamp, 10 of text and 1 line feed make 31. All characters are ASCII, so length
    // and byte count agree.
    const auto lineBytes = (juce::int64) (20 + text.length() + 1);

    // The limit itself is still allowed: 1048545 existing bytes plus 31 give exactly 1048576 and
    // stay in one file, while 1048546 plus 31 would be one byte over and rotate first. The last
    // row has 6 bytes left, too few for even the stamp.
    const struct { const char* what; juce::int64 existing; bool rotates; } cases[] = {
        { "fits exactly", limit - lineBytes, false },
        { "one byte over", limit - lineBytes + 1, true },
        { "almost full", limit - 6, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case needs its own start, as the previous one may have moved all three files.
        removeLogs();
        ASSERT_TRUE (velk::diag::logDirectory().createDirectory());

        // One x less than the wanted size leaves room for the line feed, so the file has exactly
        // c.existing bytes. The line feed also makes the appended text a line of its own.
        const auto filler = juce::String::repeatedString ("x", (int) c.existing - 1) + "\n";
        // The line ending is passed explicitly because JUCE writes \r\n by default, which would
        // add a byte and upset the size calculation.
        ASSERT_TRUE (velk::diag::logFile().replaceWithText (filler, false, false, "\n"));
        ASSERT_TRUE (velk::diag::rotatedLogFile (1).replaceWithText ("older\n", false, false, "\n"));
        ASSERT_TRUE (velk::diag::rotatedLogFile (2).replaceWithText ("oldest\n", false, false, "\n"));

        velk::diag::appendLogLine (text);

        if (c.rotates)
        {
            // Rotation moves each file up one place: the former first copy is now the second, and
            // the text "oldest" is gone.
            EXPECT_EQ (velk::diag::rotatedLogFile (2).loadFileAsString(), "older\n");
            // The full log moves over whole, without the new line, which starts the new log alone
            // with its 31 bytes.
            EXPECT_EQ (velk::diag::rotatedLogFile (1).getSize(), c.existing);
            EXPECT_EQ (velk::diag::logFile().getSize(), lineBytes);
        }
        else
        {
            EXPECT_EQ (velk::diag::rotatedLogFile (2).loadFileAsString(), "oldest\n");
            EXPECT_EQ (velk::diag::rotatedLogFile (1).loadFileAsString(), "older\n");
            EXPECT_EQ (velk::diag::logFile().getSize(), limit);
        }

        // Holds in both branches: rotated or not, the new text is the last line of the current
        // log.
        EXPECT_EQ (textOf (linesOf (velk::diag::logFile()).strings.getLast()), text);
    }
}

TEST (DiagnosticLog, LinesFromManyThreadsStayWholeAndRotateOnce)
{
    removeLogs();
    ASSERT_TRUE (velk::diag::logDirectory().createDirectory());

    // Close enough to the limit that the threads' lines cross it once.
    const auto filler = juce::String::repeatedString ("f", 1048576 - 20000 - 1) + "\n";
    // Leaves 20000 bytes free. The 2000 lines take 117 to 119 bytes each, 237120 in all, so about
    // 170 fit before the rotation and the rest, some 217000 bytes, stay far below a second one.
    ASSERT_TRUE (velk::diag::logFile().replaceWithText (filler, false, false, "\n"));

    constexpr int threads = 8, linesPerThread = 250;
    std::vector<std::thread> writers;

    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([t]
        {
            // Each thread repeats its own letter, thread 0 an a and thread 7 an h, so text mixed
            // from two threads shows up in the pattern below.
            const auto body = juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) ('a' + t)), 80);

            for (int i = 0; i < linesPerThread; ++i)
                velk::diag::appendLogLine ("thread " + juce::String (t) + " line " + juce::String (i) + " " + body);
        });

    // The files are read only after all writers have ended; otherwise the counts would depend on
    // timing.
    for (auto& w : writers)
        w.join();

    // A second rotation would have moved the first copy here, so this file's absence proves there
    // was just one.
    EXPECT_FALSE (velk::diag::rotatedLogFile (2).exists()) << "rotated once only";

    auto lines = linesOf (velk::diag::rotatedLogFile (1));
    ASSERT_GT (lines.size(), 0);
    EXPECT_TRUE (lines[0].startsWith ("fffff"));
    // The filler is one long line and not a thread's, so it is dropped before counting. The
    // rotated copy holds the earlier lines and the current log the later ones.
    lines.remove (0);
    lines.addArray (linesOf (velk::diag::logFile()));

    // No line may be lost or doubled while the files change places: 8 times 250 gives 2000 across
    // both.
    ASSERT_EQ (lines.size(), threads * linesPerThread);
    // The back-reference demands 79 more of the same letter, 80 in all, so a cut or interleaved
    // body does not match.
    const std::regex whole (R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d thread (\d) line \d+ ([a-h])\2{79})");
    std::array<int, threads> counts {};

    for (const auto& line : lines)
    {
        std::smatch m;
        const auto s = line.toStdString();
        ASSERT_TRUE (std::regex_match (s, m, whole)) << s;
        // Ties the number to the letter: a line from thread 3 must carry d, as 'a' + 3 is 'd'. A
        // line joined from two threads' halves would fail here.
        EXPECT_EQ (m[2].str()[0], 'a' + std::stoi (m[1].str()));
        ++counts[(size_t) std::stoi (m[1].str())];
    }

    // The total alone could hide one thread's loss behind another's duplicate, so each thread is
    // counted separately.
    for (auto n : counts)
        EXPECT_EQ (n, linesPerThread);
}

TEST (DiagnosticLog, AnUnwritableFolderDropsTheLineQuietly)
{
    removeLogs();
    // A file where the folder should be.
    ASSERT_TRUE (velk::settings::folder().createDirectory());
    // A plain file with the folder's name makes it impossible to create the folder or a log inside
    // it.
    ASSERT_TRUE (velk::diag::logDirectory().replaceWithText ("in the way"));
    velk::diag::appendLogLine ("lost");
    // The call has to return normally and must not clear the obstacle away to make room for its
    // folder.
    EXPECT_EQ (velk::diag::logDirectory().loadFileAsString(), "in the way");
    // Removed so that later tests can create the log folder again.
    velk::diag::logDirectory().deleteFile();
}

TEST (DiagnosticLog, WritesMovesAndDeletesOnlyFilesItMade)
{
    // A user's notes file, and the ways the log could be led to it: links named like
    // the log or its older copies, a hard link, the log folder itself a link.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto notes = home.getChildFile ("notes.txt");
    const juce::String notesText ("my own notes\n");
    // That is 1048571 x's and a line feed, 1048572 bytes. Only 4 remain, less than the stamp of
    // any line.
    const auto full = juce::String::repeatedString ("x", 1048576 - 5) + "\n"; // the next line rotates
    const auto write = [] (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, "\n"); };

    const auto log = velk::diag::logFile();
    const auto older = velk::diag::rotatedLogFile (1);
    const auto oldest = velk::diag::rotatedLogFile (2);
    const auto folder = velk::diag::logDirectory();
    const auto elsewhere = home.getChildFile ("elsewhere");

    // In each row, make builds the trap after the common reset, and logs tells whether the line is
    // expected in a fresh kalvex.log. It is false where the log itself or its folder leads
    // elsewhere: the line is then given up rather than written through.
    const struct
    {
        const char* label;
        std::function<void()> make;
        bool logs; // a new kalvex.log of the log's own gets the line
    } cases[] {
        { "kalvex.log a link to the notes", [&] { ASSERT_TRUE (notes.createSymbolicLink (log, true)); }, false },
        { "kalvex.log a link to nothing yet", [&] { ASSERT_TRUE (home.getChildFile ("new.txt").createSymbolicLink (log, true)); }, false },
        { "kalvex.log a hard link to the notes",
          [&] { ASSERT_EQ (::link (notes.getFullPathName().toRawUTF8(), log.getFullPathName().toRawUTF8()), 0); }, false },
        { "a full log, kalvex.1.log a link to the notes",
          [&] { ASSERT_TRUE (write (log, full)); ASSERT_TRUE (notes.createSymbolicLink (older, true)); }, true },
        { "a full log, kalvex.2.log a link to the notes",
          [&] { ASSERT_TRUE (write (log, full)); ASSERT_TRUE (write (older, "older\n"));
                ASSERT_TRUE (notes.createSymbolicLink (oldest, true)); }, true },
        { "the log folder a link to another folder", [&]
          {
              // The real folder has to go first, as createSymbolicLink does not replace a
              // directory.
              ASSERT_TRUE (folder.deleteRecursively());
              ASSERT_TRUE (elsewhere.createDirectory());
              ASSERT_TRUE (elsewhere.createSymbolicLink (folder, true));
          }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Clears whatever the previous case left, the possible link targets included, so that a
        // file found after the append can only come from this case.
        removeLogs();
        folder.deleteFile();
        elsewhere.deleteRecursively();
        home.getChildFile ("new.txt").deleteFile();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (write (notes, notesText));
        c.make();

        // The targets are noted before the append, because afterwards a replaced link could no
        // longer be told from the original. A hard link is not listed here; for that case the
        // unchanged notes are the evidence.
        std::map<juce::String, juce::File> links;
        for (const auto& file : { log, older, oldest })
            if (file.isSymbolicLink())
                links[file.getFileName()] = file.getLinkedTarget();

        velk::diag::appendLogLine ("a line");

        EXPECT_EQ (notes.loadFileAsString(), notesText) << "the notes are untouched";
        EXPECT_FALSE (home.getChildFile ("new.txt").exists()) << "no file made through a link";
        // Also zero in the cases that do not create this folder.
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles), 0) << "nothing written through a linked folder";

        for (const auto& [name, target] : links)
            EXPECT_EQ (folder.getChildFile (name).getLinkedTarget(), target) << "the user's links stay as they are";

        if (c.logs)
        {
            // Checked first, since reading through a link would show the target's text as if it
            // were the log's own.
            ASSERT_FALSE (log.isSymbolicLink());
            EXPECT_EQ (textOf (linesOf (log)[0]), "a line") << "a new log of its own";
        }
    }

    removeLogs();
    notes.deleteFile();
}

TEST (DiagnosticLog, AnonymisedPathsShowNoUserFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    // With an empty home or just "/", the paths built below would not test what they are meant to.
    ASSERT_TRUE (home.length() > 1);

    // A path in the home folder keeps its tail behind "~"; any other path is cut to its last name,
    // so no outside folder is shown. The match has to end at a separator: home + "x/secret.txt"
    // starts with the same characters but is another folder, and gives "secret.txt".
    const struct { juce::String path; juce::String expected; } cases[] = {
        { home + "/.config/Velk DSP/KALVEX EQ", "~/.config/Velk DSP/KALVEX EQ" },
        { home + "/.config", "~/.config" },
        { home + "/Documents/Mixes/take.kalvex", "~/Documents/Mixes/take.kalvex" },
        { home + "/Music/a b.wav", "~/Music/a b.wav" },
        { home, "~" },
        { home + "x/secret.txt", "secret.txt" },        // only a prefix of the name, not the folder
        { home.toUpperCase() + "/notes.txt", "notes.txt" }, // case matters
        { "/opt/studio/session.xml", "session.xml" },
        { "/", "" },
        { "plain name", "plain name" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (velk::diag::anonymisePath (c.path), c.expected) << c.path;

    // A configuration folder set elsewhere is still the configuration folder.
    const kalvex::test::ScopedEnv restore ("XDG_CONFIG_HOME");
    setenv ("XDG_CONFIG_HOME", "/srv/cfg", 1);
    // The real location /srv/cfg is shown as ~/.config, so the text is the same wherever the
    // configuration folder lies.
    EXPECT_EQ (velk::diag::anonymisePath ("/srv/cfg/Velk DSP/KALVEX EQ/logs/kalvex.log"),
               "~/.config/Velk DSP/KALVEX EQ/logs/kalvex.log");
    // The separator rule holds for this folder as well: /srv/cfgx is not inside /srv/cfg.
    EXPECT_EQ (velk::diag::anonymisePath ("/srv/cfgx/a"), "a");
}

TEST (SystemReport, NineLinesForAnUnpreparedProcessor)
{
    KalvexProcessor processor;
    const auto lines = juce::StringArray::fromLines (vindral::ui::systemInfoText (processor));

    // Guards the fixed indices below.
    ASSERT_EQ (lines.size(), 9);
    // The build date varies, so only its shape is checked. Exactly one space may precede a
    // one-digit day, whereas the compiler's __DATE__ pads it with two.
    const std::regex title (R"(KALVEX 1\.1\.3 \(build 40, CLAP, 64-bit, built [A-Z][a-z]{2} \d{1,2} \d{4}\))");
    EXPECT_TRUE (std::regex_match (lines[0].toStdString(), title)) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("Host: "));
    EXPECT_EQ (lines[2], "OS: " + juce::SystemStats::getOperatingSystemName() + " 64-bit");

    const std::regex cpu (R"(CPU: .*, \d+ cores / \d+ threads(, AVX2)?; RAM \d+\.\d GB)");
    EXPECT_TRUE (std::regex_match (lines[3].toStdString(), cpu)) << lines[3];
    // The pattern makes the AVX2 part optional; this ties its presence to the processor the test
    // runs on.
    EXPECT_EQ (juce::SystemStats::hasAVX2(), lines[3].contains (", AVX2"));

    EXPECT_EQ (lines[4], "Audio: not playing, buffer 0, latency 0 samples");
    EXPECT_EQ (lines[5], "Layout: 2 in / 2 out, sidechain off");

    auto text = [&] (const char* id) { return processor.getParameterTree().getParameter (id)->getCurrentValueAsText(); };
    EXPECT_EQ (lines[6], "Setup: preamp " + text (kalvex::ids::preamp) + ", EQ " + text (kalvex::ids::eqIn) + ", stereo "
                             + text (kalvex::ids::stereo) + ", range " + text (kalvex::ids::range) + ", OS "
                             + text (kalvex::ids::os) + ", drive " + text (kalvex::ids::drive));
    // A question mark stands for a parameter that was not found, so none may appear for the real
    // processor.
    EXPECT_FALSE (lines[6].contains ("?"));

    EXPECT_EQ (lines[7], "Settings: ~/.config/Velk DSP/KALVEX EQ");
    EXPECT_EQ (lines[8], "Log: ~/.config/Velk DSP/KALVEX EQ/logs/kalvex.log");
}

TEST (SystemReport, AudioLineOfAPreparedProcessor)
{
    const struct { double rate; int block; int latency; bool offline; const char* expected; } cases[] = {
        { 48000.0, 512, 0, false, "Audio: 48000 Hz, buffer 512, latency 0 samples (0.00 ms)" },
        { 44100.0, 256, 64, false, "Audio: 44100 Hz, buffer 256, latency 64 samples (1.45 ms)" },
        { 96000.0, 1024, 0, true, "Audio: 96000 Hz, buffer 1024, latency 0 samples (0.00 ms), offline render" },
    };

    for (const auto& c : cases)
    {
        KalvexProcessor processor;
        // prepareToPlay does not store rate and block size in the JUCE base class; a host sets
        // them with this call first, and so does the test.
        processor.setRateAndBufferSizeDetails (c.rate, c.block);
        processor.prepareToPlay (c.rate, c.block);
        // Set after prepareToPlay so that the row's value is the last one written. The report
        // converts it by the rate: 64 / 44100 * 1000 is 1.451, shown as 1.45 ms.
        processor.setLatencySamples (c.latency);
        processor.setNonRealtime (c.offline);

        const auto lines = juce::StringArray::fromLines (vindral::ui::systemInfoText (processor));
        ASSERT_EQ (lines.size(), 9);
        EXPECT_EQ (lines[4], c.expected);
    }
}

TEST (SystemReport, TheFormatIsNamedAsTheWrapperReportsIt)
{
    // JUCE has no wrapper type for CLAP, so a processor of undefined type is reported as CLAP.
    const struct { juce::AudioProcessor::WrapperType type; const char* name; } cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, "VST3" },
        { juce::AudioProcessor::wrapperType_Undefined, "CLAP" },
        { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
        { juce::AudioProcessor::wrapperType_LV2, "LV2" },
    };

    for (const auto& c : cases)
    {
        // JUCE reads this value in the AudioProcessor constructor, so it must be set before the
        // processor is built. It is put back right after, or later processors would take over the
        // type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        KalvexProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        EXPECT_EQ (velk::diag::wrapperTypeName (processor), c.name);
        const auto title = vindral::ui::systemInfoText (processor).upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (title.startsWith ("KALVEX 1.1.3 (build 40, " + juce::String (c.name) + ", 64-bit, built ")) << title;
    }
}

TEST (SystemReport, AProcessorWithoutTheParametersShowsQuestionMarks)
{
    kalvex::test::BareProcessor bare ("bare");

    const auto lines = juce::StringArray::fromLines (vindral::ui::systemInfoText (bare));
    ASSERT_EQ (lines.size(), 9);
    // This processor has no buses and none of the parameters, yet the report keeps its nine lines
    // and fills the gaps with zeros and question marks.
    EXPECT_EQ (lines[5], "Layout: 0 in / 0 out, sidechain off");
    EXPECT_EQ (lines[6], "Setup: preamp ?, EQ ?, stereo ?, range ?, OS ?, drive ?");
}

TEST (SystemReport, TheHostedVst3NamesItsFormatInTheLog)
{
    // Without this, the first line could come from an earlier load.
    removeLogs();
    auto plugin = kalvex::test::loadHosted (44100.0, 256);
    ASSERT_NE (plugin, nullptr);

    const auto lines = linesOf (velk::diag::logFile());
    ASSERT_GE (lines.size(), 2);
    EXPECT_TRUE (textOf (lines[0]).startsWith ("Loaded: KALVEX 1.1.3 (VST3) in ")) << lines[0];
    // Searched in the whole log, since other lines may stand between loading and preparing.
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("Prepared: 44100")) << lines.joinIntoString ("\n");
}

TEST (SystemReport, AHostJuceDoesNotKnowIsNamedAsItsWrapperWasTold)
{
    // The test executable is no host JUCE knows.
    ASSERT_STREQ (juce::PluginHostType().getHostDescription(), "Unknown");
    // Restores the static value when the test ends, also after a failed assertion.
    const juce::ScopedValueSetter<juce::String> told (juce::PluginHostType::hostIdReportedByWrapper, {});

    struct Case
    {
        const char* told;
        const char* logged;
    };

    // The told name is trimmed, and a blank one counts as none, leaving JUCE's own "Unknown". So "
    // Qtractor\n" gives "Qtractor", and a line feed cannot split the report's host line.
    const Case cases[] { { "", "Unknown" }, { "  ", "Unknown" }, { "Qtractor", "Qtractor" }, { " Qtractor\n", "Qtractor" } };

    for (const auto& c : cases)
    {
        juce::PluginHostType::hostIdReportedByWrapper = c.told;
        EXPECT_EQ (velk::diag::hostName(), c.logged) << "told \"" << c.told << "\"";
    }

    juce::PluginHostType::hostIdReportedByWrapper = "Qtractor";
    KalvexProcessor processor;
    EXPECT_EQ (juce::StringArray::fromLines (vindral::ui::systemInfoText (processor))[1], "Host: Qtractor");
}
