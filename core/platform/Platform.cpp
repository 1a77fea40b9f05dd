/*
 * Carries out preset loads, slot switches, undo and redo so that large parameter jumps happen
 * while the output is silent. Each request goes through enqueue(), which runs it at once or, while
 * audio is live, queues it and arms the gate; the timer then runs the queue when the gate is
 * silent, audio stops or a time-out passes. applyTarget() turns a switch into one named undo
 * transaction holding both the identity and the values. The audio thread supplies block timing
 * through processMidi(), from which isAudioLive() decides. The lock guards the identity, the two
 * slots and the queue, and is released before queued actions run.
 */
#include "Platform.h"

#include "core/factory/FactoryPresets.h"
#include "core/params/ParameterIds.h"
#include "core/platform/Clock.h"
#include "core/platform/PlatformDetail.h"
#include "core/params/ValueCompare.h"
#include "core/presets/Presets.h"
#include "core/log/Log.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vindral
{
// The block timing crosses from the audio thread without a lock.
static_assert (std::atomic<double>::is_always_lock_free);

//==============================================================================
class Platform::IdentityAction final : public juce::UndoableAction
{
public:
    IdentityAction (Platform& p, Identity beforeSwitch, Identity afterSwitch)
        : platform (p), before (std::move (beforeSwitch)), after (std::move (afterSwitch))
    {
    }

    bool perform() override
    {
        // The undo manager calls this for the first run and again for each redo, so the name, bank
        // and slot come back together with the values.
        platform.setIdentity (after, true);
        return true;
    }

    bool undo() override
    {
        platform.setIdentity (before, true);
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
    // The undo manager keeps these actions, so the platform's destructor clears the history before
    // this reference can dangle.
    Platform& platform;
    const Identity before, after;
};

//==============================================================================
juce::String Platform::bankText (int bank)
{
    return bank == 1 ? "user" : bank == 2 ? "file" : "factory";
}

int Platform::bankFromText (const juce::String& text)
{
    // The inverse of bankText() for banks 0 to 2; unknown text falls back to the factory bank.
    return text == "user" ? 1 : text == "file" ? 2 : 0;
}

bool Platform::isSwitchTransaction (const juce::String& transactionName)
{
    // undo() and redo() use this to decide whether to wait for silence, so the names given in
    // applyTarget() must keep these prefixes.
    return transactionName.startsWith (detail::presetTransactionPrefix)
        || transactionName.startsWith (detail::slotTransactionPrefix);
}

bool Platform::onMessageThread() noexcept
{
    // Also true on another thread while it holds the message manager's lock, as the action in
    // runWithMessageThreadLocked() does.
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

//==============================================================================
Platform::Platform (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& t, juce::UndoManager& u, const Clock& c)
    : processor (p),
      tree (t),
      undoManager (u),
      clock (c),
      stateType (t.state.getType()),
      learn (p),
      lifeline (std::make_shared<Lifeline>())
{
    lifeline->platform = this;
    bypassValue = tree.getRawParameterValue (kalvex::ids::bypass);

    processor.addListener (this);
    undoManager.clearUndoHistory();
    startTimer (detail::idleTimerMs);
}

Platform::~Platform()
{
    {
        // A restore handed to the message thread by a host thread must not reach us now.
        const std::lock_guard<std::mutex> guard (lifeline->mutex);
        lifeline->platform = nullptr;
    }

    // The timer and the pending update stop before the queue is cleared, because its actions
    // capture this object and must not run during destruction.
    stopTimer();
    cancelPendingUpdate();
    processor.removeListener (this);
    undoManager.clearUndoHistory();

    const juce::ScopedLock sl (lock);
    queue.clear();
}

std::vector<juce::RangedAudioParameter*> Platform::rangedParameters() const
{
    std::vector<juce::RangedAudioParameter*> result;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);

    return result;
}

//==============================================================================
Platform::Identity Platform::identity() const
{
    const juce::ScopedLock sl (lock);
    return current;
}

juce::String Platform::presetName() const { return identity().name; }
int Platform::presetBank() const { return identity().bank; }
int Platform::activeSlot() const { return identity().slot; }

void Platform::setIdentity (const Identity& newIdentity, bool notifyHost)
{
    {
        // The lock covers just the assignment; the host and other listeners are told after it is
        // released, so they cannot hold up a thread that reads the identity.
        const juce::ScopedLock sl (lock);
        current = newIdentity;
    }

    // User and file presets count as row -1. The host hears of a program change only when the row
    // differs, so going from one user preset to another tells it nothing.
    const auto row = newIdentity.bank == 0 ? kalvex::factoryPresetIndex (newIdentity.name) : -1;
    const auto previous = loadedFactoryRow.exchange (row);

    broadcaster.sendChangeMessage();

    if (notifyHost && previous != row)
        processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}

juce::String Platform::copyLabel() const
{
    // Names the direction in which copySlotToOther() copies: from the active slot to the other
    // one.
    return activeSlot() == 0 ? juce::String (juce::CharPointer_UTF8 ("A \xe2\x86\x92 B"))
                             : juce::String (juce::CharPointer_UTF8 ("B \xe2\x86\x92 A"));
}

void Platform::setUiSize (float scale) noexcept
{
    // A usable scale is clamped, so 3 becomes 2 and 0.5 becomes 0.75; zero, negative and
    // non-finite values are stored as 0.
    uiScale.store (std::isfinite (scale) && scale > 0.0f ? juce::jlimit (0.75f, 2.0f, scale) : 0.0f);
}

Platform::Slot Platform::slot (int index) const
{
    const juce::ScopedLock sl (lock);
    return slots[juce::jlimit (0, 1, index)];
}

//==============================================================================
void Platform::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int)
{
    // While this count is above 0, the timer does not split the open transaction, which keeps a
    // long drag in one undo step.
    openGestures.fetch_add (1);

    // Gestures begun on another thread only move the count.
    if (onMessageThread() && ! applying)
        flushTransaction();
}

void Platform::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int)
{
    auto count = openGestures.load();

    // Decrements without going below 0, so an end with no matching begin is ignored. A failed
    // exchange reloads count, and the test runs again.
    while (count > 0 && ! openGestures.compare_exchange_weak (count, count - 1))
    {
    }

    if (onMessageThread() && ! applying)
        flushTransaction();
}

void Platform::flushTransaction()
{
    if (! onMessageThread())
        return;

    // Writes every pending parameter value into the tree, so it lands in the
    // transaction that is still open; the copy itself is not needed.
    tree.copyState();
    // Changes made from here on form a separate undo step.
    undoManager.beginNewTransaction();
}

//==============================================================================
void Platform::applyTarget (const Target& target, const Identity& newIdentity, const juce::String& transactionName)
{
    // Earlier edits are closed off first; otherwise undoing the switch would take them back too.
    flushTransaction();
    undoManager.beginNewTransaction (transactionName);

    {
        // Keeps gesture callbacks raised by the value changes from flushing, which would cut this
        // switch into several undo steps.
        const juce::ScopedValueSetter<bool> applyingScope (applying, true);
        const auto before = identity();

        if (before.name != newIdentity.name || before.bank != newIdentity.bank || before.slot != newIdentity.slot)
            undoManager.perform (new IdentityAction (*this, before, newIdentity));

        // The same values, compared by the same rule, as `load` counted when it
        // decided whether this switch waits for the gate.
        velk::presets::applyValues (tree, target.values);
    }

    // Values that still wait in the parameters are written to the tree while the switch's
    // transaction is open, and then it is closed.
    flushTransaction();
}

void Platform::applyPreset (const Target& target)
{
    // Read when the action runs rather than when it was queued, so a slot switch ahead of it in
    // the queue is respected.
    const auto slotIndex = activeSlot();
    applyTarget (target, { target.name, target.bank, slotIndex }, detail::presetTransactionPrefix + target.name);
}

void Platform::load (const Target& target)
{
    // A preset that changes no value needs no fade, but it still queues behind earlier actions.
    // The target is copied because the caller's object may be gone by then.
    const auto changes = velk::presets::countDifferences (tree, target.values);
    enqueue ([this, copy = target] { applyPreset (copy); }, changes > 0);
}

bool Platform::loadFactory (int index, bool markRecent)
{
    const auto& list = kalvex::factoryPresets();

    // The unsigned cast turns a negative index into a huge one (-1 becomes 4294967295), so one
    // test refuses both ends.
    if ((size_t) (unsigned) index >= list.size())
        return false;

    const auto& row = list[(size_t) index];
    load ({ velk::presets::valuesFromFactoryRow (row), row.name, 0 });

    if (markRecent && index > 0)
        velk::presets::addRecent (false, row.name);

    // True means the load was accepted; while audio is live the values may arrive later.
    return true;
}

bool Platform::loadFactoryByName (const juce::String& name)
{
    return loadFactory (kalvex::factoryPresetIndex (name), true);
}

bool Platform::loadInit()
{
    return loadFactory (0, false);
}

bool Platform::loadPresetFile (const juce::File& file)
{
    // The file is read now, so a queued load uses its contents as they were at the request.
    const auto preset = velk::presets::readPresetFile (file);

    if (! preset.has_value())
    {
        velk::log::write ("Preset file refused: not a readable preset");
        return false;
    }

    const auto isUser = velk::presets::isUserPresetFile (file);
    const auto storedName = preset->name.trim();
    // User presets go by file name because stepNow() finds the current one that way; other files
    // keep their stored name unless it is blank.
    const auto name = (isUser || storedName.isEmpty()) ? file.getFileNameWithoutExtension() : storedName;

    load ({ detail::storedValues (preset->values), name, isUser ? 1 : 2 });

    if (isUser)
        velk::presets::addRecent (true, name);

    return true;
}

bool Platform::loadUserPreset (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    // An unusable name gives an empty file, which reads as nothing.
    return loadPresetFile (velk::presets::userPresetFile (name));
}

//==============================================================================
void Platform::step (int delta)
{
    // The destination is chosen when the action runs, so two quick steps forward from entry 3 end
    // at entry 5: the second starts from the identity the first has set.
    enqueue ([this, delta] { stepNow (delta); }, true);
}

void Platform::stepNow (int delta)
{
    struct Entry
    {
        bool isUser;
        juce::String name;
        juce::File file;
    };

    // Rebuilt for each step, factory rows first and user files after them, so newly hidden presets
    // and added or deleted files are taken into account.
    std::vector<Entry> entries;
    const auto hidden = velk::presets::hiddenPresets();
    const auto showHidden = velk::presets::showHidden();

    for (const auto& row : kalvex::factoryPresets())
        if (showHidden || ! hidden.contains (row.name))
            entries.push_back ({ false, row.name, {} });

    for (const auto& file : velk::presets::listUserPresetFiles())
        entries.push_back ({ true, file.getFileNameWithoutExtension(), file });

    if (entries.empty() || delta == 0)
        return;

    const auto id = identity();
    const auto count = (int) entries.size();
    int position = -1;

    for (int i = 0; i < count; ++i)
        if (entries[(size_t) i].isUser == (id.bank == 1) && entries[(size_t) i].name == id.name)
            position = i;

    // When the current preset is not listed, for example because it is hidden, a step of 1 lands
    // on the first entry and a step of -1 on the last.
    if (position < 0)
        position = delta > 0 ? -1 : 0;

    // The remainder takes the dividend's sign; adding count once more makes it a
    // position in the list. 64-bit, so that no delta can overflow.
    const auto next = (int) ((count + ((juce::int64) position + delta) % count) % count);
    // With ten entries, position 9 and delta 3 give 2, and position 0 and delta -3 give 7.
    const auto& entry = entries[(size_t) next];
    Target target;

    if (entry.isUser)
    {
        const auto preset = velk::presets::readPresetFile (entry.file);

        // An unreadable file ends the step with the current preset and values unchanged.
        if (! preset.has_value())
            return;

        target = { detail::storedValues (preset->values), entry.name, 1 };
    }
    else
    {
        const auto index = kalvex::factoryPresetIndex (entry.name);

        if (index < 0)
            return;

        target = { velk::presets::valuesFromFactoryRow (kalvex::factoryPresets()[(size_t) index]), entry.name, 0 };
    }

    // This already runs as an action from enqueue(), so the preset is applied directly instead of
    // being queued again.
    applyPreset (target);

    if (entry.isUser || entry.name != "Init")
        velk::presets::addRecent (entry.isUser, entry.name);
}

//==============================================================================
Platform::Slot Platform::captureTarget() const
{
    // Callers may already hold the lock that identity() takes again; it is re-entrant, so this
    // does not block.
    const auto id = identity();
    return { true, { velk::presets::captureValues (tree), id.name, id.bank } };
}

void Platform::selectSlot (int index)
{
    index = juce::jlimit (0, 1, index);
    bool wait;

    {
        const juce::ScopedLock sl (lock);
        // Choosing the active slot does nothing and an empty slot receives the current settings,
        // so neither needs silence.
        wait = slots[index].filled && current.slot != index;
    }

    enqueue ([this, index] { applySlot (index); }, wait);
}

void Platform::applySlot (int index)
{
    const auto id = identity();

    if (id.slot == index)
        return;

    Target target;

    {
        const juce::ScopedLock sl (lock);
        // The slot being left stores the live settings first. An empty destination then copies
        // them, so the first visit to it changes no values.
        slots[id.slot] = captureTarget();

        if (! slots[index].filled)
            slots[index] = slots[id.slot];

        // Copied out so that applyTarget(), which calls listeners, runs without the lock.
        target = slots[index].target;
    }

    applyTarget (target, { target.name, target.bank, index },
                 detail::slotTransactionPrefix + juce::String (index == 0 ? "A" : "B"));
}

void Platform::copySlotToOther()
{
    // No parameter changes, so there is no wait for silence, but the copy keeps its place behind
    // queued switches and captures their result.
    enqueue ([this]
             {
                 const juce::ScopedLock sl (lock);
                 const auto active = current.slot;
                 slots[active] = captureTarget();
                 slots[1 - active] = slots[active];
             },
             false);
}

//==============================================================================
void Platform::undo()
{
    // Pending edits enter the history before its description is read; otherwise the wait would be
    // decided for the wrong step.
    flushTransaction();
    enqueue ([this] { undoNow (false); }, isSwitchTransaction (undoManager.getUndoDescription()));
}

void Platform::redo()
{
    flushTransaction();
    enqueue ([this] { undoNow (true); }, isSwitchTransaction (undoManager.getRedoDescription()));
}

bool Platform::canUndo() const { return undoManager.canUndo(); }
bool Platform::canRedo() const { return undoManager.canRedo(); }

void Platform::undoNow (bool isRedo)
{
    if (isRedo ? undoManager.redo() : undoManager.undo())
        writeParametersBack();
}

void Platform::writeParametersBack()
{
    // Undo and redo set the tree; the parameters follow it, snapped to their legal
    // values. Writing those values back into the tree (outside the undo manager)
    // keeps the tree's next flush from recording them as a new change.
    for (auto* parameter : rangedParameters())
    {
        auto child = tree.state.getChildWithProperty (detail::idProperty, parameter->paramID);

        if (! child.hasProperty (detail::valueProperty))
            continue;

        const auto plain = parameter->convertFrom0to1 (parameter->getValue());

        // Values that differ by rounding alone are left as they are. The null undo manager keeps
        // this correction out of the history, where it would discard the redo steps.
        if (! kalvex::nearlyEqual (plain, (float) child.getProperty (detail::valueProperty)))
            child.setProperty (detail::valueProperty, (double) plain, nullptr);
    }
}

//==============================================================================
bool Platform::hadRecentBlock() const noexcept
{
    // Four blocks or 100 ms, whichever is longer: 512 samples at 48000 Hz last 10.7 ms and give
    // 100 ms, while 4096 last 85.3 ms and give about 341 ms.
    const auto window = std::max (4.0 * blockDuration.load(), 100.0);
    return clock.nowMs() - lastBlockTime.load() < window;
}

bool Platform::isAudioLive() const noexcept
{
    // Offline rendering and either kind of bypass count as not live, so switches then run without
    // waiting for a fade.
    if (processor.isNonRealtime() || hostBypassed.load())
        return false;

    if (bypassValue != nullptr && bypassValue->load() >= 0.5f)
        return false;

    return hadRecentBlock();
}

void Platform::enqueue (std::function<void()> action, bool deferWhileLive)
{
    bool queued = false;

    {
        const juce::ScopedLock sl (lock);

        // Anything already queued forces later actions to queue too, even those that need no
        // silence, so requests keep their order.
        if (! queue.empty() || (deferWhileLive && isAudioLive()))
        {
            queue.push_back (std::move (action));
            queued = true;
        }
    }

    if (! queued)
    {
        // Run outside the lock, since an action may notify listeners or call enqueue() itself.
        action();
        return;
    }

    // A fade is already under way; the run it leads to will take this action as well.
    if (armed)
        return;

    if (isAudioLive())
    {
        requestedGeneration = gate.arm();
        armed = true;
        armTime = clock.nowMs();
        startTimer (detail::armedTimerMs);
        return;
    }

    // Audio stopped being live while actions were queued, so there is no fade to wait for.
    runDeferred();
}

void Platform::runDeferred()
{
    {
        juce::ScopedLock sl (lock);

        while (! queue.empty())
        {
            auto action = std::move (queue.front());
            queue.pop_front();

            // The action is already off the queue and runs unlocked, so it may queue further work,
            // which this loop then picks up.
            const juce::ScopedUnlock unlocked (lock);
            action();
        }
    }

    // The gate opens after the whole queue has run, so several switches share one silence.
    releaseArmedSwitch();
}

void Platform::releaseArmedSwitch()
{
    if (! armed)
        return;

    // Must be the generation arm() returned, because the gate opens on equality with its latest
    // one.
    gate.release (requestedGeneration);
    armed = false;
    startTimer (detail::idleTimerMs);
}

//==============================================================================
void Platform::processMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassedByHost) noexcept
{
    learn.processMidi (midi);

    hostBypassed.store (bypassedByHost);

    const auto rate = processor.getSampleRate();
    // In milliseconds: 512 samples at 48000 Hz give about 10.7. An unknown rate gives 0, leaving
    // the fixed minimum windows in force.
    blockDuration.store (rate > 0.0 ? (double) buffer.getNumSamples() * 1000.0 / rate : 0.0);
    lastBlockTime.store (clock.nowMs());

    gate.beginBlock (bypassedByHost);
}

//==============================================================================
void Platform::timerCallback()
{
    {
        // Learned values join the open transaction instead of opening their own.
        const juce::ScopedValueSetter<bool> applyingScope (applying, true);
        learn.applyPending();
    }

    // Automation and learned values never close a transaction; keep each one bounded.
    if (openGestures.load() == 0 && ! armed
        && undoManager.getNumActionsInCurrentTransaction() > detail::maxActionsPerTransaction)
        undoManager.beginNewTransaction();

    // Checked after learned values are applied, so those reach the parameters before a queued
    // switch does.
    if (armed && armedSwitchMayRun())
        runDeferred();
}

bool Platform::armedSwitchMayRun() const noexcept
{
    // Once the gate is silent, once audio stops being live, or after the time-out.
    const auto timeout = std::max (3.0 * blockDuration.load() + 5.0, 200.0);
    // Blocks of 512 samples at 48000 Hz give a time-out of 200 ms; blocks of 8192 last 170.7 ms
    // and give about 517 ms.
    return gate.hasBeenSilentFor (requestedGeneration) || ! isAudioLive() || clock.nowMs() - armTime > timeout;
}

void Platform::landArmedSwitch()
{
    // The message thread's lock is held here, so the platform's timer cannot run the
    // queue: wait for the gate as the timer would, and run it. The real time-out
    // below only matters to a clock that does not move.
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 1000.0;

    while (armed && ! armedSwitchMayRun() && juce::Time::getMillisecondCounterHiRes() < giveUp)
        juce::Thread::sleep (1);

    // Runs the queue even if the wait ended without silence, so no armed switch is left behind.
    if (armed)
        runDeferred();
}

void Platform::handleAsyncUpdate()
{
    takePendingProgram();
}

void Platform::takePendingProgram()
{
    // Swapping in -1 takes each request once; a newer index that replaced an older one before this
    // ran is the one loaded.
    const auto index = pendingProgram.exchange (-1);

    if (index < 0)
        return;

    // A request for the row already loaded is dropped, which keeps edits made since from being
    // overwritten.
    if (index != loadedFactoryRow.load())
        loadFactory (index, false);
}

bool Platform::runWithMessageThreadLocked (const std::function<void()>& action, int timeoutMs)
{
    // JUCE's lock waits for the message thread without end; a watchman gives up
    // the wait after the time-out, so a message thread that waits for this thread
    // cannot dead-lock with it.
    const juce::MessageManager::Lock messageLock;
    std::mutex mutex;
    std::condition_variable finished;
    bool settled = false;

    std::thread watchman ([&]
    {
        std::unique_lock<std::mutex> guard (mutex);

        // The predicate also covers a result that came before this wait began. If none comes in
        // time, abort() makes tryEnter() return false.
        if (! finished.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return settled; }))
            messageLock.abort();
    });

    const auto locked = messageLock.tryEnter();

    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Set under the mutex so that the watchman cannot miss it between testing the flag and
        // going to sleep.
        settled = true;
    }

    finished.notify_one();
    // The watchman refers to this function's locals, so it must end before they are destroyed.
    watchman.join();

    if (! locked)
        return false;

    action();
    messageLock.exit();
    return true;
}
} // namespace vindral
