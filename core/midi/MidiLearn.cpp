/*
 * Carries controller values from the audio thread to the parameters through three arrays indexed
 * by controller number. processMidi completes a pending learn, then stores the newest value and
 * raises its flag; applyPending lowers the flag, looks up the binding and sets the parameter.
 * Bindings hold parameter indices, with -1 for unbound, which saveState and loadState translate to
 * identifiers and back. applyPending also announces a learn that finished on the audio thread, so
 * listeners hear of it only once that runs.
 */
#include "MidiLearn.h"

#include "core/params/ParameterGesture.h"
#include "core/params/ValueCompare.h"
#include "core/text/Numbers.h"

namespace vindral
{
namespace
{
const juce::Identifier midiType { "MIDI" };
const juce::Identifier ccType { "CC" };
const juce::Identifier ccProperty { "cc" };
const juce::Identifier paramProperty { "param" };
} // namespace

MidiLearn::MidiLearn (juce::AudioProcessor& p) : processor (p)
{
    // Index 0 is a real parameter, so unbound slots need -1 rather than zero.
    for (auto& b : bindings)
        b.store (-1);

    for (auto& v : pendingValues)
        v.store (0.0f);

    for (auto& f : pendingFlags)
        f.store (false);
}

//==============================================================================
juce::String MidiLearn::parameterIdAt (int index) const
{
    const auto& parameters = processor.getParameters();

    // As unsigned, -1 becomes 4294967295, so one comparison rejects negative and too large
    // indices.
    if ((unsigned) index >= (unsigned) parameters.size())
        return {};

    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters.getUnchecked (index)))
        return withId->paramID;

    return {};
}

int MidiLearn::indexOfParameter (const juce::String& parameterId) const
{
    // A state child without a "param" property arrives here as an empty text.
    if (parameterId.isEmpty())
        return -1;

    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters.getUnchecked (i)))
            if (withId->paramID == parameterId)
                return i;

    return -1;
}

std::vector<MidiLearn::Mapping> MidiLearn::mappings() const
{
    std::vector<Mapping> result;

    for (int cc = 0; cc < numControllers; ++cc)
    {
        const auto index = bindings[(size_t) cc].load();

        if (index < 0)
            continue;

        const auto id = parameterIdAt (index);

        // Bindings to parameters without an identifier are neither listed nor saved.
        if (id.isNotEmpty())
            result.push_back ({ cc, id });
    }

    return result;
}

int MidiLearn::ccFor (const juce::String& parameterId) const
{
    const auto index = indexOfParameter (parameterId);

    if (index < 0)
        return -1;

    for (int cc = 0; cc < numControllers; ++cc)
        if (bindings[(size_t) cc].load() == index)
            return cc;

    return -1;
}

juce::String MidiLearn::learningParameterId() const
{
    // Loaded once, since the audio thread may reset the target between test and lookup.
    const auto index = learnTarget.load();
    return index >= 0 ? parameterIdAt (index) : juce::String();
}

//==============================================================================
void MidiLearn::startLearn (const juce::String& parameterId)
{
    const auto index = indexOfParameter (parameterId);

    if (index < 0)
        return;

    learnTarget.store (index);
    sendChangeMessage();
}

void MidiLearn::cancelLearn()
{
    // The audio thread takes the target with the same exchange, so either the learn completes or
    // it is cancelled, not both.
    if (learnTarget.exchange (-1) >= 0)
        sendChangeMessage();
}

void MidiLearn::forget (const juce::String& parameterId)
{
    const auto cc = ccFor (parameterId);

    if (cc < 0)
        return;

    bindings[(size_t) cc].store (-1);
    sendChangeMessage();
}

void MidiLearn::clearAll()
{
    for (auto& b : bindings)
        b.store (-1);

    learnTarget.store (-1);
    sendChangeMessage();
}

void MidiLearn::unbindParameter (int index) noexcept
{
    // Compare-and-swap, so that a binding changed meanwhile by the other thread stays.
    for (auto& b : bindings)
    {
        // A failed exchange overwrites expected with the slot's content, so it is set anew for
        // each slot.
        auto expected = index;
        b.compare_exchange_strong (expected, -1);
    }
}

//==============================================================================
void MidiLearn::loadState (const juce::ValueTree& state)
{
    for (auto& b : bindings)
        b.store (-1);

    learnTarget.store (-1);

    for (const auto& child : state)
    {
        // The controller number is read whole and checked before it becomes an int:
        // "4294967297" is no controller, not controller 1.
        const auto cc = velk::text::wholeFrom (child.getProperty (ccProperty), 0, numLearnableControllers - 1);
        const auto index = indexOfParameter (child.getProperty (paramProperty).toString());

        if (! cc.has_value() || index < 0)
            continue;

        // The later child wins: controllers 7 and then 20 for one parameter leave only 20 bound.
        unbindParameter (index);
        bindings[(size_t) *cc].store (index);
    }

    sendChangeMessage();
}

juce::ValueTree MidiLearn::saveState() const
{
    juce::ValueTree state (midiType);

    for (const auto& m : mappings())
    {
        juce::ValueTree cc (ccType);
        cc.setProperty (ccProperty, m.cc, nullptr);
        cc.setProperty (paramProperty, m.parameterId, nullptr);
        state.appendChild (cc, nullptr);
    }

    return state;
}

//==============================================================================
void MidiLearn::processMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        // Status, controller and value take three bytes; shorter events have no bytes[2] to read.
        if (event.numBytes <= 2)
            continue;

        const auto* bytes = event.data;

        // The low four bits are the channel, so 0xB3 passes as 0xB0 does.
        if ((bytes[0] & 0xF0) != 0xB0)
            continue;

        const int cc = bytes[1] & 0x7F;

        if (cc >= numLearnableControllers)
            continue;

        // The relaxed load spares events the costlier exchange while nothing is learned; the
        // exchange decides, as cancelLearn may come between.
        if (learnTarget.load (std::memory_order_relaxed) >= 0)
        {
            const auto index = learnTarget.exchange (-1);

            if (index >= 0)
            {
                unbindParameter (index);
                bindings[(size_t) cc].store (index);
                mapChanged.store (true);
            }
        }

        // The message that completed a learn passes here too, so its value also reaches the
        // parameter.
        if (bindings[(size_t) cc].load() >= 0)
        {
            // A value of 64 is stored as about 0.504. It goes in before the flag, whose release
            // store pairs with the acquire in applyPending.
            pendingValues[(size_t) cc].store ((float) (bytes[2] & 0x7F) / 127.0f, std::memory_order_relaxed);
            pendingFlags[(size_t) cc].store (true, std::memory_order_release);
        }
    }
}

int MidiLearn::applyPending()
{
    const auto& parameters = processor.getParameters();
    int changed = 0;

    for (int cc = 0; cc < numControllers; ++cc)
    {
        // Lowered before the value is read, so a value arriving later raises it again for the next
        // call.
        if (! pendingFlags[(size_t) cc].exchange (false, std::memory_order_acquire))
            continue;

        const auto index = bindings[(size_t) cc].load();

        // The controller may have been unbound since its flag was raised; -1 fails this test.
        if ((unsigned) index >= (unsigned) parameters.size())
            continue;

        auto* parameter = parameters.getUnchecked (index);
        const auto value = pendingValues[(size_t) cc].load (std::memory_order_relaxed);
        auto target = value;

        // The round trip snaps to the parameter's steps: on a linear 0..4 range with step 1, 0.504
        // gives 2.016, then 2, then 0.5. Movements within one step therefore compare equal below
        // and start no gesture.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            target = ranged->convertTo0to1 (ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)));

        if (kalvex::nearlyEqual (parameter->getValue(), target))
            continue;

        kalvex::setAsGesture (*parameter, target);
        ++changed;
    }

    if (mapChanged.exchange (false))
        sendChangeMessage();

    return changed;
}
} // namespace vindral
