// The state blob and the host programs.

#include "Platform.h"

#include "core/factory/FactoryPresets.h"
#include "core/params/ValueCompare.h"
#include "core/platform/PlatformDetail.h"
#include "core/presets/Presets.h"
#include "core/text/Numbers.h"
#include "core/text/XmlReader.h"
#include "core/log/Log.h"

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace vindral
{
namespace
{
/** The tree of an element read from outside: every attribute a text property, text
    pieces left out. Unlike juce::ValueTree::fromXml, an attribute whose name begins
    with "base64:" stays text too: JUCE would decode it into a memory block of the
    size its text claims, which a blob of a few bytes can set to gigabytes. */
juce::ValueTree treeOfXml (juce::XmlElement& xml)
{
    // The attributes are taken off the element one by one from the front: JUCE gives
    // them only by index, counting from the first each time.
    const auto treeOf = [] (juce::XmlElement& element)
    {
        juce::ValueTree node (element.getTagName());

        for (;;)
        {
            const auto name = element.getAttributeName (0);

            if (name.isEmpty())
                break;

            const juce::Identifier id (name);
            node.setProperty (id, element.getAttributeValue (0), nullptr);
            element.removeAttribute (id);
        }

        return node;
    };

    // An explicit stack (the reader bounds the depth anyway).
    auto root = treeOf (xml);
    std::vector<std::pair<juce::XmlElement*, juce::ValueTree>> pending { { &xml, root } };

    while (! pending.empty())
    {
        auto [element, node] = pending.back();
        pending.pop_back();

        for (auto* child : element->getChildIterator())
        {
            if (child->isTextElement())
                continue;

            auto childNode = treeOf (*child);
            node.appendChild (childNode, nullptr);
            pending.emplace_back (child, childNode);
        }
    }

    return root;
}

/** The number of nodes of the subtree, or -1 when, placed as a child of a state's
    root, it would take the state beyond what the state reader takes: deeper than its
    depth limit or with an element holding more attributes than it allows. */
int nodesWithinLimits (const juce::ValueTree& subtree)
{
    int nodes = 0;
    std::vector<std::pair<juce::ValueTree, int>> pending { { subtree, 2 } };

    while (! pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();

        if (depth > velk::text::maxXmlDepth || node.getNumProperties() > velk::text::maxXmlAttributesPerElement)
            return -1;

        ++nodes;

        for (const auto& child : node)
            pending.emplace_back (child, depth + 1);
    }

    return nodes;
}
/** Whether JUCE's own number reading (which the parameter tree uses on the stored text)
    reads this number text as the value read in full here. JUCE gathers an exponent in
    an int, so one of many digits overflows there: such a text is never handed to it. */
bool juceReadsAs (const juce::String& text, double value)
{
    const auto exponent = text.indexOfAnyOf ("eE");

    if (exponent >= 0)
    {
        auto digits = text.substring (exponent + 1).trim();

        if (digits.startsWithChar ('+') || digits.startsWithChar ('-'))
            digits = digits.substring (1);

        if (digits.length() > 6)
            return false;
    }

    return text.getDoubleValue() == value;
}
} // namespace

//==============================================================================
void Platform::getState (juce::MemoryBlock& destination)
{
    juce::ValueTree restored;

    {
        const juce::ScopedLock sl (lock);

        // A restore still on its way to the message thread: the host gets back what
        // it handed over, not the state that restore is about to replace.
        if (restoreInFlight.getSize() > 0)
        {
            destination = restoreInFlight;
            return;
        }

        restored = lastRestored;
    }

    // What the host has been told: the loaded preset and the parameters' values. A
    // switch that still waits for the declick gate is not the state yet; its values
    // reach the host when it lands.
    const auto id = identity();

    juce::ValueTree state (stateType);
    state.setProperty (detail::stateVersionProperty, 1, nullptr);
    state.setProperty (detail::presetNameProperty, id.name, nullptr);
    state.setProperty (detail::presetBankProperty, bankText (id.bank), nullptr);

    if (const auto scale = uiScale.load(); scale > 0.0f)
        state.setProperty (detail::uiSizeProperty, (double) scale, nullptr);

    juce::StringArray ids;

    for (auto* parameter : rangedParameters())
    {
        const auto& paramId = parameter->paramID;
        ids.add (paramId);

        juce::ValueTree child (detail::paramType);
        child.setProperty (detail::idProperty, paramId, nullptr);

        const auto now = parameter->getValue();

        const auto stored = restored.getChildWithProperty (detail::idProperty, paramId)
                                .getProperty (detail::valueProperty);

        // A value nobody has moved since the restore goes back exactly as it came.
        if (! stored.isVoid()
            && ! kalvex::valuesDiffer (parameter->convertTo0to1 ((float) (double) stored), now))
            child.setProperty (detail::valueProperty, stored, nullptr);
        else
            child.setProperty (detail::valueProperty, (double) parameter->convertFrom0to1 (now), nullptr);

        state.appendChild (child, nullptr);
    }

    // Values of parameters this version does not know survive a save, as many as fit:
    // the state written must stay within what the state reader takes, or the session
    // saved now would not load again. What does not fit is left out.
    const auto midi = learn.saveState();
    auto nodes = 1 + state.getNumChildren() + 1 + midi.getNumChildren();

    for (const auto& child : restored)
    {
        if (! child.hasType (detail::paramType) || ids.contains (child.getProperty (detail::idProperty).toString()))
            continue;

        if (const auto size = nodesWithinLimits (child); size >= 0 && nodes + size <= velk::text::maxXmlElements)
        {
            state.appendChild (child.createCopy(), nullptr);
            nodes += size;
        }
    }

    state.appendChild (midi, nullptr);

    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

//==============================================================================
juce::ValueTree Platform::readStateTree (const void* data, int sizeInBytes) const
{
    if (data == nullptr)
        return {};

    // The same checks as AudioProcessor::getXmlFromBinary: magic, a positive count,
    // and the XML text of at most the bytes that are there.
    constexpr auto headerSize = 8;

    if (sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != 0x21324356) // "VC2!"
        return {};

    const auto count = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (count <= 0)
        return {};

    const auto xml = velk::text::readXml (static_cast<const char*> (data) + headerSize,
                                          (size_t) juce::jmin (sizeInBytes - headerSize, count));

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    return treeOfXml (*xml);
}

void Platform::setState (const void* data, int sizeInBytes)
{
    cancelPendingUpdate();
    pendingProgram.store (-1);

    auto state = readStateTree (data, sizeInBytes);

    if (! state.isValid())
    {
        velk::log::write ("State restore refused: no readable state (" + juce::String (sizeInBytes) + " bytes)");
        return;
    }

    // No message loop at all: nothing else can run the timer, restore right here.
    if (onMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        {
            // Supersedes a restore that a host thread handed over earlier.
            const juce::ScopedLock sl (lock);
            ++restoreTicket;
            restoreInFlight.reset();
        }

        restore (state);
        return;
    }

    // A host thread. The undo manager, the parameter tree's state, the slots and the
    // queue belong to the message thread, where the platform's timer and queued
    // switches run: hand the restore over and wait for it, so that the host sees
    // the restored parameters when this call returns. The wait is bounded, so that a
    // host whose message thread waits for this thread cannot dead-lock with us.
    struct Job
    {
        juce::WaitableEvent done { true };
    };

    auto job = std::make_shared<Job>();
    juce::uint64 ticket;

    {
        const juce::ScopedLock sl (lock);
        restoreInFlight.replaceAll (data, (size_t) sizeInBytes);
        ticket = ++restoreTicket;
    }

    const auto posted = juce::MessageManager::callAsync ([life = lifeline, state, ticket, job]
    {
        {
            const std::lock_guard<std::mutex> guard (life->mutex);

            if (life->platform != nullptr)
                life->platform->finishRestoreFromHost (state, ticket);
        }

        job->done.signal();
    });

    if (posted)
        job->done.wait (detail::restoreWaitMs);
    else
        finishRestoreFromHost (state, ticket);
}

void Platform::finishRestoreFromHost (const juce::ValueTree& state, juce::uint64 ticket)
{
    {
        // A later restore has been asked for since: that one wins.
        const juce::ScopedLock sl (lock);

        if (ticket != restoreTicket)
            return;
    }

    restore (state);

    const juce::ScopedLock sl (lock);

    if (ticket == restoreTicket)
        restoreInFlight.reset();
}

void Platform::restore (juce::ValueTree state)
{
    const auto name = state.getProperty (detail::presetNameProperty, "Init").toString();
    const auto bank = bankFromText (state.getProperty (detail::presetBankProperty).toString());
    // Read whole and limited as a double: a huge scale narrowed to a float first would
    // become infinite, a tiny one zero, and either would drop the stored scale.
    const auto scale = velk::text::decimalFrom (state.getProperty (detail::uiSizeProperty)).value_or (0.0);

    if (std::isfinite (scale) && scale > 0.0)
        setUiSize ((float) juce::jlimit (0.75, 2.0, scale));

    // Without a MIDI child every binding is cleared.
    const auto midi = state.getChildWithName (detail::midiType);
    learn.loadState (midi);
    state.removeChild (midi, nullptr);

    for (const auto& property : { detail::stateVersionProperty, detail::presetNameProperty,
                                  detail::presetBankProperty, detail::uiSizeProperty })
        state.removeProperty (property, nullptr);

    // Repair: non-finite values dropped (the parameter takes its default), values
    // outside the range moved to its nearest end; values inside stay as written.
    // Every child naming a parameter is repaired, whatever its type and however many
    // there are: the parameter tree takes its value from the last of them, the
    // checks below from the first.
    const auto parameters = rangedParameters();
    std::map<juce::String, juce::RangedAudioParameter*> byId;
    int repaired = 0;

    // What the host sees before the restore, to tell it of a change only when there is one.
    const auto identityBefore = identity();
    const auto programBefore = currentProgram();
    std::vector<float> valuesBefore;

    for (auto* parameter : parameters)
        valuesBefore.push_back (parameter->getValue());

    for (auto* parameter : parameters)
        byId[parameter->paramID] = parameter;

    for (auto child : state)
    {
        const auto found = byId.find (child.getProperty (detail::idProperty).toString());

        if (found == byId.end() || ! child.hasProperty (detail::valueProperty))
            continue;

        // (A "value" given twice in the text: the reader kept the first.)
        // The whole text must be a number, checked before it is narrowed to a float: no
        // junk after the digits, no exponent that wraps ("1e4294967297" is no 10). What
        // is no number at all, and a double beyond a float's range (which the narrowing
        // would make infinite), counts as not finite.
        const auto stored = child.getProperty (detail::valueProperty);
        auto value = velk::text::decimalFrom (stored).value_or (std::numeric_limits<double>::quiet_NaN());

        if (std::abs (value) > (double) std::numeric_limits<float>::max())
            value = std::numeric_limits<double>::quiet_NaN();

        const auto& range = found->second->getNormalisableRange();
        const auto bad = ! std::isfinite (value) || value < range.start || value > range.end;
        repaired += bad ? 1 : 0;

        if (! std::isfinite (value))
            child.removeProperty (detail::valueProperty, nullptr);
        else if (value < range.start)
            child.setProperty (detail::valueProperty, (double) range.start, nullptr);
        else if (value > range.end)
            child.setProperty (detail::valueProperty, (double) range.end, nullptr);
        else if (stored.isString() && ! juceReadsAs (stored.toString(), value))
            // A number JUCE's own reader (which the parameter tree uses) would read
            // otherwise, such as one with more digits than it takes: the value read here.
            child.setProperty (detail::valueProperty, value, nullptr);
    }

    {
        const juce::ScopedLock sl (lock);
        queue.clear();
        slots[0] = {};
        slots[1] = {};
        lastRestored = state.createCopy();
    }

    // A parameter the blob does not mention keeps its value: give it a child holding
    // that value, or the parameter tree would reset it to its default.
    for (auto* parameter : parameters)
    {
        if (state.getChildWithProperty (detail::idProperty, parameter->paramID).isValid())
            continue;

        juce::ValueTree child (detail::paramType);
        child.setProperty (detail::idProperty, parameter->paramID, nullptr);
        child.setProperty (detail::valueProperty, (double) parameter->convertFrom0to1 (parameter->getValue()), nullptr);
        state.appendChild (child, nullptr);
    }

    tree.replaceState (state);

    for (auto* parameter : parameters)
    {
        const auto child = tree.state.getChildWithProperty (detail::idProperty, parameter->paramID);

        if (! child.hasProperty (detail::valueProperty))
            continue;

        const auto normalised = parameter->convertTo0to1 ((float) (double) child.getProperty (detail::valueProperty));

        if (kalvex::valuesDiffer (normalised, parameter->getValue()))
            parameter->setValueNotifyingHost (normalised);
    }

    {
        const juce::ScopedLock sl (lock);
        current = { name, bank, 0 };
    }

    const auto row = kalvex::factoryPresetIndex (name);
    loadedFactoryRow.store (bank == 0 ? row : -1);

    broadcaster.sendChangeMessage();

    tree.copyState();
    undoManager.clearUndoHistory();
    releaseArmedSwitch();

    // A host that restores the state it saved (a session opened, an undo in the host)
    // hears of nothing: telling it of a change that did not happen marks its session
    // as modified.
    auto changed = currentProgram() != programBefore || identityBefore.name != name
                || identityBefore.bank != bank || identityBefore.slot != 0;

    for (size_t i = 0; i < parameters.size() && ! changed; ++i)
        changed = kalvex::valuesDiffer (parameters[i]->getValue(), valuesBefore[i]);

    if (changed)
        processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));

    velk::log::write ("State restored" + (repaired > 0 ? ", " + juce::String (repaired) + " values repaired" : juce::String()));
}

//==============================================================================
int Platform::numPrograms() const
{
    return (int) kalvex::factoryPresets().size();
}

juce::String Platform::programName (int index) const
{
    const auto& list = kalvex::factoryPresets();

    if ((size_t) (unsigned) index >= list.size())
        return {};

    const auto& row = list[(size_t) index];
    return index == 0 ? row.name : row.category + " - " + row.name;
}

void Platform::setCurrentProgram (int index)
{
    if ((size_t) (unsigned) index >= kalvex::factoryPresets().size())
        return;

    pendingProgram.exchange (index);

    // On the host's thread, inside its call: the switch runs here, so that the host is
    // told of the program's values before its call returns, on its own thread, and a
    // host that reads the state next gets what it has been told. Off the message
    // thread this holds the message thread's lock, and a switch that waits for the
    // declick gate lands here too: the message thread may be none of the host's, and
    // the host must not hear of the values from there, later. Only when the message
    // thread cannot be had in time does the program go over to it through the
    // asynchronous update.
    if (onMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        takePendingProgram();
    else if (! runWithMessageThreadLocked ([this] { takePendingProgram(); landArmedSwitch(); }, detail::messageLockWaitMs))
        triggerAsyncUpdate();
}
} // namespace vindral
