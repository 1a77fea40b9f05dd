#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The diagnostic log and the parts of the system report.

    The log is "kalvex.log" in the folder "logs" beside the settings file: one
    time-stamped line per event, rotated before it would grow past 1 MiB into
    kalvex.1.log and kalvex.2.log. It never holds a preset's contents or personal
    data; paths are anonymised where they appear.
*/
namespace velk::diag
{
/** The log folder: "logs" in the settings folder (not created here). Any thread. */
juce::File logDirectory();

/** The current log: "kalvex.log" in the log folder. Any thread. */
juce::File logFile();

/** The n-th older log beside the current one (kalvex.1.log, kalvex.2.log). Any thread. */
juce::File rotatedLogFile (int n);

/** Appends one line: local time "%Y-%m-%d %H:%M:%S ", the text with every CR and LF
    made a space, then a line feed. Rotates first when the line would take the log
    past 1,048,576 bytes. Lines from different threads never mix. Failures drop the
    line silently.

    The log writes, moves and deletes only regular files it made: its folder and its
    files are opened without following links (a link named like a log file, or a
    "logs" that is a link, gets nothing written through it), a file this user does not
    own or that has another name (a hard link) is left alone, and a rotation never
    moves a file onto a name that something else holds. Any thread but the audio
    thread (it writes a file). */
void appendLogLine (const juce::String& text);

/** The path with the user's own folders shown as "~/.config", "~/Documents" or "~"
    (matched whole, case-sensitively); any other path is shortened to its last
    component. Any thread. */
juce::String anonymisePath (const juce::String& path);

/** "Settings: " + the anonymised settings folder, "Log: " + the anonymised log file. */
juce::StringArray pathLines();

/** The report's first six lines: title (version, build number, format, build date),
    "Host: ", "OS: ", "CPU: ", "Audio: " and "Layout: ". Message thread. */
juce::StringArray environmentReport (const juce::AudioProcessor& processor, int buildNumber);

/** The plug-in format the processor runs in, as JUCE names it ("VST3", ...); the
    undefined wrapper type is the CLAP deliverable's and reads "CLAP". Any thread. */
juce::String wrapperTypeName (const juce::AudioProcessor& processor);

/** The host's name for the log: JUCE's description of a host it knows; for one it
    does not, the name the host gave the plug-in's wrapper (a CLAP host gives one),
    else "Unknown". */
juce::String hostName();

/** Makes this log the core's log sink (velk::log) and writes the line "Loaded: "
    for every processor once it is constructed. The plug-in entry calls it at
    start-up, before the first processor. Any thread. */
void installLog();

/** Creates the log folder when it is missing and opens it in the file manager.
    False when it does not exist or could not be opened. Message thread. */
bool openLogFolder();
} // namespace velk::diag
