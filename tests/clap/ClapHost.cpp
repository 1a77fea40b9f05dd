/*
 * Loads the built CLAP plug-in as a shared library and plays the host for it, so tests can drive
 * it through the plain C interface. ClapLibrary opens the file once and supplies the factory from
 * which each ClapInstance creates its plug-in. Calls from the plug-in come back through host_data
 * to the instance, which records them under a lock or sets a flag. Flagged requests and timers are
 * served only while pump runs, so a test has to pump or wait to see their effect. Audio runs on a
 * short-lived second thread, between activate and deactivate.
 */
#include "ClapHost.h"

#ifdef KALVEX_CLAP_FILE

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dlfcn.h>

namespace kalvex::test
{
//==============================================================================
ClapLibrary& ClapLibrary::get()
{
    // Loaded at the first call and kept until the process ends, so all instances share one loaded
    // library and one init.
    static ClapLibrary library;
    return library;
}

// Each step that fails leaves its reason in `failure` and returns. An entryPoint that is still set
// afterwards means init succeeded, and the destructor relies on that.
ClapLibrary::ClapLibrary()
{
    const char* path = KALVEX_CLAP_FILE;
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test; RTLD_LOCAL
    // keeps the plug-in's symbols from being used to resolve those of libraries loaded later.
    handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        failure = "dlopen failed: " + juce::String (dlerror());
        return;
    }

    // The symbol is a structure, not a function, so its address is used directly.
    entryPoint = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));

    if (entryPoint == nullptr)
    {
        failure = "no clap_entry in " + juce::String (path);
        return;
    }

    if (! clap_version_is_compatible (entryPoint->clap_version))
    {
        failure = "incompatible CLAP version";
        // Cleared so that the destructor doesn't call deinit on an entry that was never
        // initialised.
        entryPoint = nullptr;
        return;
    }

    if (! entryPoint->init (path))
    {
        failure = "clap_entry.init failed";
        // A failed init must not be paired with a deinit either.
        entryPoint = nullptr;
        return;
    }

    pluginFactory = static_cast<const clap_plugin_factory*> (entryPoint->get_factory (CLAP_PLUGIN_FACTORY_ID));

    // entryPoint stays set here, because init did succeed and still needs its deinit.
    if (pluginFactory == nullptr)
        failure = "no plug-in factory";
}

// deinit has to come first: its code lives in the library that dlclose may unmap.
ClapLibrary::~ClapLibrary()
{
    if (entryPoint != nullptr)
        entryPoint->deinit();

    if (handle != nullptr)
        dlclose (handle);
}

//==============================================================================
namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Presents a vector of event pointers as a CLAP input list. It owns neither the vector nor the
// events, so both must outlive it, and since ctx points at this object it must not be copied or
// moved.
struct InputEvents
{
    clap_input_events list {};
    const std::vector<const clap_event_header*>* events = nullptr;

    explicit InputEvents (const std::vector<const clap_event_header*>& e) : events (&e)
    {
        list.ctx = this;
        list.size = [] (const clap_input_events* l) { return (uint32_t) static_cast<InputEvents*> (l->ctx)->events->size(); };
        list.get = [] (const clap_input_events* l, uint32_t i) -> const clap_event_header*
        {
            const auto& v = *static_cast<InputEvents*> (l->ctx)->events;
            // An index past the end gives null instead of reading outside the vector.
            return i < v.size() ? v[i] : nullptr;
        };
    }
};

// Hands each event the plug-in pushes to `sink`, during the push itself. The event need not
// outlive that call, so the sink has to copy what it wants to keep.
struct OutputEvents
{
    clap_output_events list {};
    std::function<void (const clap_event_header*)> sink;

    explicit OutputEvents (std::function<void (const clap_event_header*)> s) : sink (std::move (s))
    {
        list.ctx = this;
        list.try_push = [] (const clap_output_events* l, const clap_event_header* e)
        {
            static_cast<OutputEvents*> (l->ctx)->sink (e);
            // Every event is accepted; the plug-in never meets a full queue here.
            return true;
        };
    }
};

// Serves a saved state back to the plug-in. It refers to the caller's block without copying it.
struct ReadStream
{
    clap_istream stream {};
    const juce::MemoryBlock& data;
    size_t position = 0;

    explicit ReadStream (const juce::MemoryBlock& d) : data (d)
    {
        stream.ctx = this;
        stream.read = [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<ReadStream*> (s->ctx);
            // Limited to what is left: with 2500 bytes stored, a request for 4096 returns 2500 and
            // the next returns 0, which CLAP defines as the end of the stream.
            const auto n = (size_t) std::min<uint64_t> (size, self.data.getSize() - self.position);
            std::memcpy (buffer, static_cast<const char*> (self.data.getData()) + self.position, n);
            self.position += n;
            return (int64_t) n;
        };
    }
};

// Collects the state the plug-in saves. A write of 2500 bytes takes three calls, which accept
// 1000, 1000 and 500; a plug-in that ignored the returned count would lose the rest.
struct WriteStream
{
    clap_ostream stream {};
    juce::MemoryBlock data;

    WriteStream()
    {
        stream.ctx = this;
        stream.write = [] (const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t
        {
            // Take at most 1000 bytes a call, as a host may: the plug-in must loop.
            const auto n = std::min<uint64_t> (size, 1000);
            static_cast<WriteStream*> (s->ctx)->data.append (buffer, (size_t) n);
            return (int64_t) n;
        };
    }
};
} // namespace

//==============================================================================
ClapInstance& ClapInstance::of (const clap_host* h)
{
    // Valid for any callback, because the constructor sets host_data before the host structure is
    // handed to the plug-in.
    return *static_cast<ClapInstance*> (h->host_data);
}

// The tables are static, so the pointers handed out stay valid for as long as the plug-in keeps
// them. All instances share them, which is why each callback that needs state finds its instance
// through of().
const void* ClapInstance::getExtension (const clap_host*, const char* id)
{
    static const clap_host_timer_support timerSupport {
        [] (const clap_host* h, uint32_t periodMs, clap_id* timerId)
        {
            auto& self = of (h);
            *timerId = self.nextTimerId++;
            // The period is stored as at least 1 ms. pump looks at the due time; nothing fires by
            // itself.
            self.timers.push_back ({ *timerId, std::max<uint32_t> (periodMs, 1), nowMs() + periodMs });
            return true;
        },
        [] (const clap_host* h, clap_id timerId)
        {
            auto& timers = of (h).timers;
            const auto before = timers.size();
            timers.erase (std::remove_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.id == timerId; }),
                          timers.end());
            // The list is shorter only if the id was known, so an unknown timer gives false.
            return timers.size() < before;
        }
    };

    // Outside runOnAudioThread, audioThread holds the empty id, so no thread counts as the audio
    // thread then.
    static const clap_host_thread_check threadCheck {
        [] (const clap_host* h) { return std::this_thread::get_id() == of (h).mainThread; },
        [] (const clap_host* h) { return std::this_thread::get_id() == of (h).audioThread.load(); }
    };

    static const clap_host_params params {
        [] (const clap_host* h, clap_param_rescan_flags flags) { report (h, "rescan " + juce::String ((int) flags)); },
        [] (const clap_host* h, clap_id param, clap_param_clear_flags) { report (h, "clear " + juce::String (param)); },
        [] (const clap_host* h) { of (h).flushRequested = true; }
    };

    static const clap_host_log log {
        [] (const clap_host* h, clap_log_severity severity, const char* message)
        {
            auto& self = of (h);
            // The plug-in may log from any thread, so both lists are changed under the lock.
            const std::lock_guard<std::mutex> lock (self.reportLock);
            const auto line = juce::String (severity) + ": " + juce::String::fromUTF8 (message);
            self.allMessages.add (line);

            // CLAP's levels rise with severity, and its two misbehaviour levels lie above the
            // errors, so all of those are kept here too.
            if (severity >= CLAP_LOG_WARNING)
                self.messages.add (line);
        }
    };

    static const clap_host_state state { [] (const clap_host* h) { report (h, "dirty"); } };
    static const clap_host_latency latency { [] (const clap_host* h) { report (h, "latency"); } };
    // No rescan flag is supported, so the first callback always answers false.
    static const clap_host_audio_ports audioPorts { [] (const clap_host*, uint32_t) { return false; },
                                                    [] (const clap_host* h, uint32_t) { report (h, "audio ports"); } };
    static const clap_host_note_ports notePorts { [] (const clap_host*) { return (uint32_t) CLAP_NOTE_DIALECT_MIDI; },
                                                  [] (const clap_host* h, uint32_t) { report (h, "note ports"); } };
    // Requests from the editor are granted, but no window is resized, shown or hidden.
    static const clap_host_gui gui {
        [] (const clap_host* h) { report (h, "resize hints"); },
        [] (const clap_host*, uint32_t, uint32_t) { return true; },
        [] (const clap_host*) { return true; },
        [] (const clap_host*) { return true; },
        [] (const clap_host*, bool) {}
    };

    const std::pair<const char*, const void*> offered[] {
        { CLAP_EXT_TIMER_SUPPORT, &timerSupport }, { CLAP_EXT_THREAD_CHECK, &threadCheck },
        { CLAP_EXT_PARAMS, &params },              { CLAP_EXT_LOG, &log },
        { CLAP_EXT_STATE, &state },                { CLAP_EXT_LATENCY, &latency },
        { CLAP_EXT_AUDIO_PORTS, &audioPorts },     { CLAP_EXT_NOTE_PORTS, &notePorts },
        { CLAP_EXT_GUI, &gui },
    };

    // Compares the text, since the plug-in's id strings lie at other addresses than the host's.
    for (const auto& [name, extension] : offered)
        if (std::strcmp (id, name) == 0)
            return extension;

    // Null tells the plug-in that this host lacks the extension.
    return nullptr;
}

// Callable from any thread. The order of the entries is the order in which the calls arrived.
void ClapInstance::report (const clap_host* h, const juce::String& what)
{
    auto& self = of (h);
    const std::lock_guard<std::mutex> lock (self.reportLock);
    self.changes.add (what);
}

// The constructing thread counts as the main thread from here on, so the instance should be used
// and destroyed on it.
ClapInstance::ClapInstance (const char* pluginId)
    : mainThread (std::this_thread::get_id())
{
    // The structure is filled completely before create_plugin, as the plug-in may call back from
    // then on.
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "KALVEX test host";
    host.vendor = "Velk DSP";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host* h) { report (h, "restart"); };
    // Ignored, because blocks run only when a test calls process.
    host.request_process = [] (const clap_host*) {};
    // Only noted here: the plug-in may ask from any thread, while on_main_thread has to be called
    // from pump.
    host.request_callback = [] (const clap_host* h) { of (h).callbackRequested = true; };

    const auto& library = ClapLibrary::get();
    // Leaves `instance` null when the library didn't load.
    if (library.factory() == nullptr)
        return;

    // Without an id, the first plug-in in the factory is taken.
    if (pluginId == nullptr)
    {
        const auto* descriptor = library.factory()->get_plugin_descriptor (library.factory(), 0);
        if (descriptor == nullptr)
            return;
        pluginId = descriptor->id;
    }

    instance = library.factory()->create_plugin (library.factory(), &host, pluginId);

    if (instance != nullptr)
    {
        initialised = instance->init (instance);

        if (! initialised)
        {
            // A plug-in whose init failed still has to be destroyed; the pointer is cleared so
            // that nothing uses it afterwards.
            instance->destroy (instance);
            instance = nullptr;
        }
    }
}

ClapInstance::~ClapInstance()
{
    if (instance == nullptr)
        return;

    // CLAP wants the editor gone and the plug-in inactive before destroy. Both calls do nothing
    // when there is nothing to undo.
    destroyGui();
    deactivate();
    instance->destroy (instance);
}

//==============================================================================
std::vector<clap_param_info> ClapInstance::parameters() const
{
    // Asks the plug-in anew at each call. Without the params extension the list is empty, and an
    // index whose info fails is left out.
    std::vector<clap_param_info> result;

    if (auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS))
    {
        for (uint32_t i = 0, n = params->count (instance); i < n; ++i)
        {
            clap_param_info info {};
            if (params->get_info (instance, i, &info))
                result.push_back (info);
        }
    }

    return result;
}

// The name must match exactly; with duplicates the first one wins.
std::optional<clap_param_info> ClapInstance::parameterNamed (const juce::String& name) const
{
    for (const auto& info : parameters())
        if (juce::String::fromUTF8 (info.name) == name)
            return info;

    return std::nullopt;
}

double ClapInstance::value (clap_id id) const
{
    // Stays NaN if the parameter can't be read. NaN equals nothing, itself included, so a
    // comparison in a test fails instead of passing on a made-up 0.
    double v = std::numeric_limits<double>::quiet_NaN();
    if (auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS))
        params->get_value (instance, id, &v);
    return v;
}

juce::String ClapInstance::text (clap_id id, double v) const
{
    char buffer[256] {};
    if (auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS))
        if (params->value_to_text (instance, id, v, buffer, sizeof (buffer)))
            return juce::String::fromUTF8 (buffer);
    // A visible placeholder, so a failed conversion can be told from an empty text.
    return "<no text>";
}

juce::String ClapInstance::currentText (const juce::String& name) const
{
    const auto info = parameterNamed (name);
    return info.has_value() ? text (info->id, value (info->id)) : "<no parameter " + name + ">";
}

//==============================================================================
void ClapInstance::queueParameter (clap_id id, double v)
{
    // The event is set for time 0, the start of the next process call. The -1 fields are CLAP's
    // wildcards: the value applies to the whole parameter, not to one note, port, channel or key.
    Event e {};
    e.param.header = { sizeof (clap_event_param_value), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param.param_id = id;
    e.param.cookie = nullptr;
    e.param.note_id = -1;
    e.param.port_index = -1;
    e.param.channel = -1;
    e.param.key = -1;
    e.param.value = v;

    // The plug-in may use the cookie it gave out in the parameter's info.
    for (const auto& info : parameters())
        if (info.id == id)
            e.param.cookie = info.cookie;

    // Nothing reaches the plug-in yet; process delivers the queue.
    queued.push_back (e);
}

// `time` is a sample offset into the first block of the next process call, so it has to be smaller
// than that block.
void ClapInstance::queueMidi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    Event e {};
    e.midi.header = { sizeof (clap_event_midi), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    e.midi.port_index = 0;
    e.midi.data[0] = status;
    e.midi.data[1] = data1;
    e.midi.data[2] = data2;
    queued.push_back (e);
}

// Allows blocks of 1 to maxBlockSize frames, which binds the block size later given to process. A
// second activate without a deactivate between is refused.
bool ClapInstance::activate (double sampleRate, uint32_t maxBlockSize)
{
    if (instance == nullptr || active)
        return false;

    active = instance->activate (instance, sampleRate, 1, maxBlockSize);
    return active;
}

void ClapInstance::deactivate()
{
    if (instance == nullptr || ! active)
        return;

    instance->deactivate (instance);
    active = false;
}

// Starts a new thread for the work and waits for it, so the work may use the caller's locals by
// reference and never runs alongside the main thread's code.
void ClapInstance::runOnAudioThread (const std::function<void()>& work)
{
    std::thread audio ([&]
    {
        audioThread = std::this_thread::get_id();
        work();
        // Reset because the system may give the same id to a later thread, which would then pass
        // for the audio thread.
        audioThread = std::thread::id();
    });

    audio.join();
}

// Copies out what tests ask for, as the event may be gone after the push. Runs on whichever thread
// processes or flushes.
void ClapInstance::collect (const clap_event_header* event)
{
    // In another event space the same type number can mean something else.
    if (event->space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    const std::lock_guard<std::mutex> lock (reportLock);

    if (event->type == CLAP_EVENT_PARAM_VALUE)
    {
        const auto* p = reinterpret_cast<const clap_event_param_value*> (event);
        // A later value replaces the earlier one, while `changes` keeps an entry for each.
        reported[p->param_id] = p->value;
        changes.add ("value " + juce::String (p->param_id));
    }
    else if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END)
    {
        const auto id = reinterpret_cast<const clap_event_param_gesture*> (event)->param_id;
        // Begin and end both count, so one complete gesture adds 2.
        ++gestures[id];
        changes.add ("gesture " + juce::String (id));
    }
}

// Processes the buffer in place, in blocks of at most blockSize, and uses up the queued events.
// The plug-in must be active, the buffer stereo, and blockSize above 0, or the loop would not
// advance.
void ClapInstance::process (juce::AudioBuffer<float>& buffer, int blockSize)
{
    jassert (active && buffer.getNumChannels() == 2);

    // CLAP requires events in time order; the stable sort keeps events of equal time in the order
    // they were queued.
    std::stable_sort (queued.begin(), queued.end(), [] (const Event& a, const Event& b) { return a.header.time < b.header.time; });

    // These point into `queued`, which must not change until the audio thread has finished.
    std::vector<const clap_event_header*> firstBlockEvents, none;
    for (const auto& e : queued)
        firstBlockEvents.push_back (&e.header);

    // A copy, so the plug-in reads untouched input from separate memory while its output
    // overwrites `buffer`.
    const juce::AudioBuffer<float> input (buffer);
    OutputEvents out ([this] (const clap_event_header* e) { collect (e); });

    runOnAudioThread ([&]
    {
        // If the plug-in refuses to start, the buffer keeps its input and the queue is still
        // cleared below.
        if (! instance->start_processing (instance))
            return;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block may be shorter: 1000 samples in blocks of 512 give 512 and then 488.
            const auto n = std::min (blockSize, buffer.getNumSamples() - start);

            // The C structure takes non-const channel pointers for inputs as well, hence the cast.
            float* in[2] { const_cast<float*> (input.getReadPointer (0, start)), const_cast<float*> (input.getReadPointer (1, start)) };
            float* outs[2] { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };

            clap_audio_buffer inputPort { in, nullptr, 2, 0, 0 };
            clap_audio_buffer outputPort { outs, nullptr, 2, 0, 0 };
            // Only the first block gets the events; later ones see an empty list, so nothing is
            // delivered twice.
            InputEvents events (start == 0 ? firstBlockEvents : none);

            clap_process p {};
            p.steady_time = start;
            p.frames_count = (uint32_t) n;
            // A null transport means a free-running host, with no tempo or song position.
            p.transport = nullptr;
            p.audio_inputs = &inputPort;
            p.audio_outputs = &outputPort;
            p.audio_inputs_count = 1;
            p.audio_outputs_count = 1;
            p.in_events = &events.list;
            p.out_events = &out.list;

            instance->process (instance, &p);
        }

        instance->stop_processing (instance);
    });

    queued.clear();
}

//==============================================================================
std::optional<juce::MemoryBlock> ClapInstance::saveState() const
{
    auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);
    WriteStream stream;

    // A missing extension and a failed save both give an empty optional, which differs from a
    // successful save of no bytes.
    if (state == nullptr || ! state->save (instance, &stream.stream))
        return std::nullopt;

    return stream.data;
}

// False stands for a missing extension as well as for a state the plug-in rejected.
bool ClapInstance::loadState (const juce::MemoryBlock& data)
{
    auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);
    ReadStream stream (data);
    return state != nullptr && state->load (instance, &stream.stream);
}

//==============================================================================
void ClapInstance::flushParameters()
{
    auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    if (params == nullptr)
        return;

    std::vector<const clap_event_header*> none;
    InputEvents in (none);
    OutputEvents out ([this] (const clap_event_header* e) { collect (e); });

    // While the plug-in is active, flush belongs to the audio thread.
    if (active)
        runOnAudioThread ([&] { params->flush (instance, &in.list, &out.list); });
    else
        params->flush (instance, &in.list, &out.list);
}

// Stands in for the host's main loop and must run on the main thread.
void ClapInstance::pump (int milliseconds)
{
    if (instance == nullptr)
        return;

    auto* timerSupport = extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT);
    const auto end = nowMs() + milliseconds;

    // Tests the time at the end, so even pump (0) serves pending requests once.
    do
    {
        // The flag is cleared before the call, so a request made inside on_main_thread is kept for
        // the next pass.
        if (callbackRequested.exchange (false))
            instance->on_main_thread (instance);

        if (flushRequested.exchange (false))
            flushParameters();

        if (timerSupport != nullptr)
        {
            // The due ids are gathered first, because on_timer may register or unregister timers
            // and so change the vector being walked.
            std::vector<clap_id> due;
            for (auto& t : timers)
            {
                if (nowMs() >= t.due)
                {
                    due.push_back (t.id);
                    // Counted from now, so a late timer doesn't catch up: with a period of 10, one
                    // due at 100 and seen at 137 is next due at 147.
                    t.due = nowMs() + t.periodMs;
                }
            }

            for (auto id : due)
                timerSupport->on_timer (instance, id);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    while (nowMs() < end);
}

// Checks the condition on the calling thread between short pumps, and before the first one, so
// something already true costs no time.
bool ClapInstance::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = nowMs() + timeoutMs;

    while (! condition())
    {
        // One last look after the deadline, since the final pump may just have made it true.
        if (nowMs() > end)
            return condition();

        pump (5);
    }

    return true;
}

// An empty result means the plug-in never reported this parameter, which a plain 0 could not
// express.
std::optional<double> ClapInstance::reportedValue (clap_id id) const
{
    const std::lock_guard<std::mutex> lock (reportLock);
    const auto found = reported.find (id);
    return found != reported.end() ? std::optional<double> (found->second) : std::nullopt;
}

// Counts begins and ends together; an odd number means a gesture is still open.
int ClapInstance::reportedGestures (clap_id id) const
{
    const std::lock_guard<std::mutex> lock (reportLock);
    const auto found = gestures.find (id);
    return found != gestures.end() ? found->second : 0;
}

// Holds only warnings and above. Returned as a copy made under the lock, so the caller can read it
// while the plug-in goes on logging.
juce::StringArray ClapInstance::logged() const
{
    const std::lock_guard<std::mutex> lock (reportLock);
    return messages;
}

juce::StringArray ClapInstance::loggedAtAnyLevel() const
{
    const std::lock_guard<std::mutex> lock (reportLock);
    return allMessages;
}

juce::StringArray ClapInstance::reports() const
{
    const std::lock_guard<std::mutex> lock (reportLock);
    return changes;
}

// Empties the list of changes only; the last reported values, gesture counts and log lines remain.
void ClapInstance::clearReports()
{
    const std::lock_guard<std::mutex> lock (reportLock);
    changes.clear();
}

//==============================================================================
bool ClapInstance::createGui()
{
    // Asks for an embedded X11 editor, the false meaning not floating. It is neither attached to a
    // parent window nor shown here, and a second call while one exists returns false.
    auto* gui = extension<clap_plugin_gui> (CLAP_EXT_GUI);

    if (gui == nullptr || guiCreated || ! gui->is_api_supported (instance, CLAP_WINDOW_API_X11, false))
        return false;

    guiCreated = gui->create (instance, CLAP_WINDOW_API_X11, false);
    return guiCreated;
}

// Can be called at any time and more than once: guiCreated makes sure that a create is matched by
// one destroy.
void ClapInstance::destroyGui()
{
    if (! guiCreated)
        return;

    if (auto* gui = extension<clap_plugin_gui> (CLAP_EXT_GUI))
        gui->destroy (instance);

    guiCreated = false;
}
} // namespace kalvex::test

#endif
