#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/midi/MidiLearn.h"
#include "core/platform/Clock.h"
#include "core/platform/DeclickGate.h"
#include "core/presets/Presets.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace vindral
{
/** The processor's state platform: preset identity, A/B slots, undo transactions,
    deferred switching behind the declick gate, host programs, MIDI learn and the
    state blob.

    One per processor, created in its constructor and destroyed in its destructor.
    Every operation runs on the message thread unless its comment says otherwise.
    "Message thread" includes a thread that holds JUCE's message-manager lock, during
    which the message thread itself cannot run.

    Every preset load, preset step, A/B switch, slot copy and undo/redo goes through
    `enqueue`: while audio is live, a switch that would be heard waits until the gate
    has faded the output out, and everything queued behind it runs in order.

    The state blob and host program changes may arrive on any thread the host uses.
    A restore that arrives off the message thread runs on the message thread while
    the calling thread waits for it; a program change runs on the calling thread
    while it holds the message thread's lock (handed over through an atomic and the
    asynchronous update only when that lock cannot be had in time). The undo manager,
    the parameter tree's state, the queue and the slots are therefore only ever
    changed on the message thread, or while its lock is held.
*/
class Platform : public juce::AudioProcessorListener,
                 public juce::Timer,
                 public juce::AsyncUpdater
{
public:
    /** The loaded preset: name, bank (0 factory, 1 user preset in the presets folder,
        2 any other preset file) and active slot (0 A, 1 B). */
    struct Identity
    {
        juce::String name { "Init" };
        int bank = 0;
        int slot = 0;
    };

    /** What a preset load or an A/B switch applies: plain values by parameter
        identifier (never the four excluded ones; a missing one takes its default),
        with the preset's name and bank. */
    struct Target
    {
        juce::NamedValueSet values;
        juce::String name;
        int bank = 0;
    };

    /** One of the two A/B slots; empty (not filled) until first used. */
    struct Slot
    {
        bool filled = false;
        Target target;
    };

    /** The undoable change of identity that a switch records. */
    class IdentityAction;

    /** The declick gate the audio thread runs after the DSP of every processed block. */
    using Declick = DeclickGate;

    /** "factory", "user" or "file" for bank 0, 1, 2 (anything else gives "factory"). */
    static juce::String bankText (int bank);

    /** 1 for "user", 2 for "file", 0 for anything else (case-sensitive). */
    static int bankFromText (const juce::String& text);

    /** True for a transaction name beginning with "Preset: " or "A/B: ". */
    static bool isSwitchTransaction (const juce::String& transactionName);

    //==============================================================================
    /** Registers as the processor's listener, clears the undo history and starts the
        33 ms timer. Any thread the host constructs the processor on. Time (the live-audio
        window, the armed switch's time-out) is read from the clock, which must outlive
        the platform. */
    Platform (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undo,
              const Clock& clock = steadyClock());

    /** Stops the timer and the asynchronous update, removes the listener, clears the
        undo history and drops queued actions without running them. */
    ~Platform() override;

    /** Change messages for the editor: every identity change, every restored state,
        metadata rewrites and preset files saved outside the presets folder. */
    juce::ChangeBroadcaster broadcaster;

    //==============================================================================
    /** Any thread: the identity, read under the platform lock. */
    Identity identity() const;
    juce::String presetName() const;
    int presetBank() const;
    int activeSlot() const;

    /** Stores the identity, moves the current program to its factory row (0 for "Init",
        user and file presets), sends a change message and, when notifyHost is set and
        the host's program changed, tells the host. */
    void setIdentity (const Identity& newIdentity, bool notifyHost);

    /** "A → B" while slot A is active, "B → A" while slot B is. */
    juce::String copyLabel() const;

    /** Any thread: stores the editor's scale, clamped to 0.75..2 (0, unset, when it is
        not a positive finite number). */
    void setUiSize (float scale) noexcept;

    /** Any thread: the editor's scale, 0 while none has been set. */
    float uiSize() const noexcept { return uiScale.load(); }

    /** The MIDI-learn map. */
    MidiLearn& midiLearn() noexcept { return learn; }

    /** Any thread: a copy of slot 0 (A) or 1 (B). */
    Slot slot (int index) const;

    //==============================================================================
    /** Loads row `index` of the factory list ("Init" is 0); false (and nothing queued)
        for an index outside it. markRecent adds a row other than "Init" to the recent
        list at once. Waits for the gate, while audio is live, when it changes a value. */
    bool loadFactory (int index, bool markRecent);

    /** Loads the factory row of that exact name (and marks it recent); false when none. */
    bool loadFactoryByName (const juce::String& name);

    /** Loads "Init". */
    bool loadInit();

    /** Loads a preset file: a user preset (bank 1, named after its file) when it lies
        directly in the presets folder, else a file preset (bank 2, named by its
        "presetName", or after its file when that is blank). False when unreadable. */
    bool loadPresetFile (const juce::File& file);

    /** Loads the user preset of that name; false for an empty or unusable name or a
        file that cannot be read. */
    bool loadUserPreset (const juce::String& name);

    /** Steps delta entries through the factory list (hidden ones left out unless shown)
        followed by the user presets, wrapping around at both ends. Always waits for
        the gate while audio is live. */
    void step (int delta);

    /** Switches to slot 0 (A) or 1 (B). The first switch to an empty slot copies the
        current settings into it. Waits for the gate when the slot is filled and not
        already active. */
    void selectSlot (int index);

    /** Copies the current settings into both slots; never waits, records no undo step. */
    void copySlotToOther();

    /** Undoes or redoes one transaction; waits for the gate when it is a switch. */
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    //==============================================================================
    /** Runs the action at once, or queues it behind the actions already waiting, or,
        when deferWhileLive is set and audio is live, queues it and arms the gate. */
    void enqueue (std::function<void()> action, bool deferWhileLive);

    /** Runs every queued action now, without waiting for the gate, and releases an
        armed switch. */
    void runDeferred();

    /** Any thread: rendering in real time, not bypassed by the host nor by "bypass",
        and the last block began less than max(4 block durations, 100 ms) ago. */
    bool isAudioLive() const noexcept;

    /** Any thread: the block-age half of isAudioLive. */
    bool hadRecentBlock() const noexcept;

    /** Whether a switch is waiting for the gate. */
    bool isSwitchArmed() const noexcept { return armed; }

    //==============================================================================
    /** The gate state. The audio thread runs gate.process after the DSP of every block
        that is not host-bypassed. */
    Declick gate;

    /** Audio thread, at the start of every block (hostBypassed from the bypassed
        path): the MIDI-learn scan and the block timing of the switching rule. Takes no
        lock and allocates nothing. */
    void processMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypassed) noexcept;

    //==============================================================================
    /** Any thread: writes the state blob (JUCE's binary XML wrapping of the "KALVEX"
        tree with one PARAM child per parameter, unknown PARAM children of the last
        restored blob, and the MIDI bindings). */
    void getState (juce::MemoryBlock& destination);

    /** Any thread: restores a state blob. Off the message thread the restore is run on
        the message thread while the caller waits (a bounded wait; should the message
        thread not get to it in time, it still runs there later and getState answers
        with the blob being restored until then). */
    void setState (const void* data, int sizeInBytes);

    //==============================================================================
    /** Any thread: the host programs are the factory list ("Init" and 59 presets). */
    int numPrograms() const;

    /** Any thread: the program the host is shown: the factory row of the loaded preset,
        or -1 while no factory row is loaded (a user or file preset, or a factory name
        that is no row), so that choosing any program from the host's list, "Init"
        included, is a change. */
    int currentProgram() const noexcept { return loadedFactoryRow.load(); }

    /** Any thread: "Init" for 0, otherwise the row's category, " - " and its name;
        empty outside the list. */
    juce::String programName (int index) const;

    /** Any thread but the audio thread: loads factory row `index` unless that row is
        the loaded preset (so "Init" loads over a user or file preset). The load runs
        before this returns, on the calling thread (off the message thread while
        holding its lock; a bounded wait, after which it is handed over to the
        asynchronous update): with no audio live the switch lands at once, so the
        parameters hold the program's values when the host's call returns. While audio
        is live the switch waits for the declick gate like any preset load: on the
        message thread it lands later, from the platform's timer; off it, the call
        waits for the gate (at most the switch's time-out) and the switch lands before
        it returns. Until a switch lands getState writes the values and preset that
        were current before it. */
    void setCurrentProgram (int index);

    //==============================================================================
    /** What savePresetFile did. */
    enum class FileSaveResult
    {
        saved,   ///< the file was written
        exists,  ///< the file name was given the ".kalvex" extension and a different file of that name exists: nothing written
        failed   ///< the file could not be written
    };

    /** The preset a save dialog starts from: the loaded preset's name ("My preset" for
        "Init") and metadata (its file's for a user preset, its row's for a factory
        preset, the defaults otherwise), with the current values. */
    velk::presets::Preset currentPresetMeta() const;

    /** Runs the queued switches, then saves the current values as a user preset.
        Returns the library's code: 0 saved (the identity becomes that user preset),
        1 a preset of that name exists and overwrite is false, 2 the name is no usable
        file name, 3 the folder or the file could not be written. */
    int saveUserPreset (const juce::String& name, const velk::presets::PresetMeta& meta, bool overwrite);

    /** Runs the queued switches, then rewrites the loaded user preset's own file with
        the current values (keeping its metadata). 2 when the loaded preset is no
        readable user preset, or its name is not a name under which it could be
        saved to that same file. */
    int saveOverCurrent();

    /** Runs the queued switches, then writes the current preset to a file named by the
        user, with the extension ".kalvex" (replacing any other). The preset inside is
        named after the file. When that extension lands on a different file that
        already exists, nothing is written unless replaceExisting is set. A file
        directly in the presets folder becomes the loaded user preset; any other file
        leaves the identity as it was (a change message is sent). */
    FileSaveResult savePresetFile (const juce::File& file, bool replaceExisting = false);

    /** Rewrites a user preset's metadata; sends a change message whatever happened.
        Returns whether the file was written. */
    bool updateUserPresetMeta (const juce::String& name, const velk::presets::PresetMeta& meta);

    /** Runs the queued switches, then renames a user preset; the identity and any slot
        holding it follow. False when the library could not rename it. */
    bool renameUserPreset (const juce::String& oldName, const juce::String& newName);

    /** Runs the queued switches, then deletes a user preset; when it is the loaded one,
        the identity becomes a file preset of the same name. */
    bool deleteUserPreset (const juce::String& name);

    /** The same, and tells where the file went: movedToTrash is true when it went to
        the trash, false when it was deleted (or when nothing was removed). */
    bool deleteUserPreset (const juce::String& name, bool& movedToTrash);

    //==============================================================================
    /** @internal */
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    /** @internal */
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    /** @internal Any thread: counts open gestures; on the message thread also closes
        the current undo transaction so one gesture makes one transaction. */
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override;
    /** @internal */
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override;
    /** @internal */
    void timerCallback() override;
    /** @internal */
    void handleAsyncUpdate() override;

private:
    struct Lifeline;

    static bool onMessageThread() noexcept;

    void flushTransaction();
    void load (const Target& target);
    void applyTarget (const Target& target, const Identity& newIdentity, const juce::String& transactionName);
    void applyPreset (const Target& target);
    void applySlot (int index);
    void stepNow (int delta);
    Slot captureTarget() const;
    void undoNow (bool isRedo);
    void writeParametersBack();
    void releaseArmedSwitch();
    bool armedSwitchMayRun() const noexcept;
    void landArmedSwitch();
    void takePendingProgram();

    /** Runs the action on this thread while holding the message thread's lock, unless
        the lock cannot be had within timeoutMs; returns whether it ran. */
    static bool runWithMessageThreadLocked (const std::function<void()>& action, int timeoutMs);

    juce::ValueTree readStateTree (const void* data, int sizeInBytes) const;
    void restore (juce::ValueTree state);
    void finishRestoreFromHost (const juce::ValueTree& state, juce::uint64 ticket);

    std::vector<juce::RangedAudioParameter*> rangedParameters() const;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;
    const Clock& clock;
    const juce::Identifier stateType;

    MidiLearn learn;

    juce::CriticalSection lock;
    Identity current;
    Slot slots[2];
    juce::ValueTree lastRestored;
    std::deque<std::function<void()>> queue;
    juce::MemoryBlock restoreInFlight;   // a host blob handed to the message thread, not yet restored
    juce::uint64 restoreTicket = 0;

    std::atomic<int> loadedFactoryRow { 0 };   // -1 while a user or file preset is loaded
    std::atomic<int> pendingProgram { -1 };
    std::atomic<float> uiScale { 0.0f };
    std::atomic<int> openGestures { 0 };

    bool applying = false;
    bool armed = false;
    int requestedGeneration = 0;
    double armTime = 0.0;

    std::atomic<double> lastBlockTime { -1.0e12 };
    std::atomic<double> blockDuration { 0.0 };
    std::atomic<bool> hostBypassed { false };
    std::atomic<float>* bypassValue = nullptr;

    std::shared_ptr<Lifeline> lifeline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Platform)
};
} // namespace vindral
