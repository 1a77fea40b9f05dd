#pragma once

// A small CLAP host for the built KALVEX EQ.clap: the library is opened the way a
// DAW opens it (dlopen, `clap_entry`, the plug-in factory) and one plug-in at a time
// runs inside a host that offers timers, thread checks, parameter flushes and a log.
//
// Only built when the build made a .clap (KALVEX_CLAP_FILE names it).

#ifdef KALVEX_CLAP_FILE

#include <clap/clap.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kalvex::test
{
/** The built .clap, opened once per process and closed (deinit, dlclose) at exit.
    Main thread only. */
class ClapLibrary
{
public:
    static ClapLibrary& get();

    ~ClapLibrary();

    /** Why the library could not be used; empty when it is open and initialised. */
    const juce::String& error() const noexcept { return failure; }

    const clap_plugin_entry* entry() const noexcept { return entryPoint; }
    const clap_plugin_factory* factory() const noexcept { return pluginFactory; }

private:
    ClapLibrary();

    void* handle = nullptr;
    const clap_plugin_entry* entryPoint = nullptr;
    const clap_plugin_factory* pluginFactory = nullptr;
    juce::String failure;
};

/** One plug-in from the factory inside a host of its own.

    The test's thread is the host's main thread: create, activate, the state calls,
    the parameter queries and pump() run there. Audio runs on an audio thread the
    host starts for each process() call, as does a parameter flush while the
    plug-in is active. Timers and main-thread callbacks the plug-in asks for run
    only while the test pumps.
*/
class ClapInstance
{
public:
    /** Creates the factory's plug-in with the given identifier and initialises it. */
    explicit ClapInstance (const char* pluginId = nullptr);
    ~ClapInstance();

    /** The plug-in, or nullptr when it could not be created or initialised. */
    const clap_plugin* plugin() const noexcept { return instance; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return instance != nullptr ? static_cast<const Extension*> (instance->get_extension (instance, id)) : nullptr;
    }

    //==============================================================================
    std::vector<clap_param_info> parameters() const;
    std::optional<clap_param_info> parameterNamed (const juce::String& name) const;
    double value (clap_id id) const;
    juce::String text (clap_id id, double value) const;
    /** The plug-in's text for the parameter's current value. */
    juce::String currentText (const juce::String& name) const;

    //==============================================================================
    /** A parameter value for the first block of the next process() call. */
    void queueParameter (clap_id id, double value);
    /** A three-byte MIDI message on note port 0 for the first block of the next process() call. */
    void queueMidi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);

    bool activate (double sampleRate, uint32_t maxBlockSize);
    void deactivate();

    /** Processes the buffer (one stereo input, one stereo output) in blocks of at most
        blockSize samples on an audio thread; the queued events go into the first block. */
    void process (juce::AudioBuffer<float>& buffer, int blockSize);

    //==============================================================================
    std::optional<juce::MemoryBlock> saveState() const;
    bool loadState (const juce::MemoryBlock& state);

    //==============================================================================
    /** Runs the host's main loop (timers, callbacks, flushes) for a while. */
    void pump (int milliseconds);
    /** Pumps until the condition holds, for at most timeoutMs; returns the condition. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 3000);

    /** The last value the plug-in sent the host for each parameter in its output events. */
    std::optional<double> reportedValue (clap_id id) const;
    /** The gestures (begin and end) the plug-in reported for each parameter. */
    int reportedGestures (clap_id id) const;
    /** What the plug-in logged at warning level or above, and any misbehaviour. */
    juce::StringArray logged() const;
    /** What the plug-in logged at any level. */
    juce::StringArray loggedAtAnyLevel() const;

    /** Every change the plug-in reported to the host since the last clearReports, in
        order: "restart", "rescan <flags>", "clear <id>", "dirty", "latency",
        "audio ports", "note ports", "resize hints" (host calls), "value <id>" and
        "gesture <id>" (output events). */
    juce::StringArray reports() const;
    void clearReports();

    //==============================================================================
    /** The plug-in's X11 editor, created embedded (not yet given a parent window). */
    bool createGui();
    void destroyGui();

private:
    struct Timer
    {
        clap_id id;
        uint32_t periodMs;
        double due;
    };

    union Event
    {
        clap_event_header header;
        clap_event_param_value param;
        clap_event_midi midi;
    };

    static const void* getExtension (const clap_host*, const char*);
    static void report (const clap_host*, const juce::String& what);
    static ClapInstance& of (const clap_host*);
    void runOnAudioThread (const std::function<void()>& work);
    void collect (const clap_event_header* event);
    void flushParameters();

    clap_host host {};
    const clap_plugin* instance = nullptr;
    bool initialised = false, active = false;

    std::thread::id mainThread;
    std::atomic<std::thread::id> audioThread {};
    std::atomic<bool> callbackRequested { false }, flushRequested { false };

    std::vector<Timer> timers;
    clap_id nextTimerId = 1;

    std::vector<Event> queued;

    mutable std::mutex reportLock;
    std::map<clap_id, double> reported;
    std::map<clap_id, int> gestures;
    juce::StringArray messages, allMessages, changes;
    bool guiCreated = false;
};
} // namespace kalvex::test

#endif
