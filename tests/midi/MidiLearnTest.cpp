// MIDI learn in-process: controller messages handed to the processor's blocks as a
// host's audio thread does, values set by the platform's timer.

#include "core/KalvexProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Channels count from 1 as in JUCE, so channel 1 has the status byte 0xB0.
juce::MidiMessage cc (int channel, int controller, int value)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

/** Counts change messages and gesture begins. */
struct Observer final : juce::ChangeListener, juce::AudioProcessorParameter::Listener
{
    // Change messages are asynchronous and several may merge into one call, so this counts
    // deliveries and not edits.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    void parameterValueChanged (int, float) override {}
    // Only the start of a gesture counts, so a begin and end pair adds one.
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }

    int changes = 0;
    int gestures = 0;
};

// Runs audio, timer and message delivery by hand on one thread. A block binds a controller and
// notes its value, tick() applies that value to the parameter, and deliver() lets the listeners
// hear of it. A test that reads a parameter value must therefore call tick() after block().
class MidiLearnTest : public ::testing::Test
{
protected:
    MidiLearnTest()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        learn.addChangeListener (&observer);
    }

    // The observer is declared last and so destroyed first. It is detached here, while all the
    // members are still alive.
    ~MidiLearnTest() override { learn.removeChangeListener (&observer); }

    /** One audio block carrying these MIDI messages (or raw events). */
    void block (std::initializer_list<juce::MidiMessage> messages, bool hostBypassed = false)
    {
        juce::MidiBuffer midi;
        // Sample positions 0, 1, 2 and so on keep the messages in the order they were listed.
        int time = 0;

        for (const auto& m : messages)
            midi.addEvent (m, time++);

        render (midi, hostBypassed);
    }

    // Takes the buffer by reference because the processor uses it for input and output: the check
    // at the end reads what was left in it.
    void render (juce::MidiBuffer& midi, bool hostBypassed = false)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();

        if (hostBypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        EXPECT_TRUE (midi.isEmpty()) << "the plug-in sends no MIDI";
    }

    /** The platform's timer tick, which applies the pending values. */
    void tick() { platform.timerCallback(); }

    /** Lets the asynchronous change messages arrive. */
    void deliver() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    // The id must exist, since the tree returns null for an unknown one and the result is
    // dereferenced.
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.getParameterTree().getParameter (id); }
    // Turns the normalised 0 to 1 value into the parameter's own units: 0.75 on "a2k" reads as 4.
    float plain (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    // The order of these members matters: platform is taken from processor and learn from
    // platform, and members are initialised in the order they are declared.
    KalvexProcessor processor;
    vindral::Platform& platform = processor.getPlatform();
    vindral::MidiLearn& learn = platform.midiLearn();
    Observer observer;
};
} // namespace

TEST_F (MidiLearnTest, TheFirstControlChangeOnAnyChannelCompletesALearn)
{
    learn.startLearn ("a12k");
    EXPECT_EQ (learn.learningParameterId(), "a12k");
    EXPECT_TRUE (learn.isLearning());

    // The note is passed over, controller 74 ends the learn, and 75 arrives in the same block when
    // nothing is waiting any more.
    block ({ juce::MidiMessage::noteOn (10, 60, 0.5f), cc (10, 74, 127), cc (10, 75, 0) });

    EXPECT_FALSE (learn.isLearning());
    EXPECT_EQ (learn.ccFor ("a12k"), 74);
    EXPECT_EQ (learn.mappings().size(), 1u);

    // Bound on the audio thread; the editor hears of it at the next tick.
    deliver();
    // The message from startLearn has been delivered by now, so the one counted below comes from
    // the tick.
    const auto before = observer.changes;
    tick();
    deliver();
    EXPECT_EQ (observer.changes, before + 1);
    EXPECT_FLOAT_EQ (plain ("a12k"), 8.0f) << "the learning message's value is applied too";
}

TEST_F (MidiLearnTest, LearningTakesTheControllerAndTheParameterFromOthers)
{
    struct Step { const char* learnId; int controller; };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::pair<int, const char*>> expected; // controller order
    };

    const Case cases[] {
        { "a controller moves to the parameter now learned", { { "a50", 74 }, { "a12k", 74 } }, { { 74, "a12k" } } },
        { "a parameter keeps only its newest controller", { { "a12k", 74 }, { "a12k", 75 } }, { { 75, "a12k" } } },
        { "two parameters, two controllers", { { "a12k", 74 }, { "mix", 7 } }, { { 7, "mix" }, { 74, "a12k" } } },
        { "controller 0 and 119 are learnable", { { "drive", 0 }, { "focus", 119 } }, { { 0, "drive" }, { 119, "focus" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        learn.clearAll();

        for (const auto& s : c.steps)
        {
            learn.startLearn (s.learnId);
            // No tick is needed here: the binding is made within the block, and only values wait
            // for the timer.
            block ({ cc (1, s.controller, 10) });
        }

        const auto mappings = learn.mappings();
        // Stops before the loop indexes past the end of the shorter list.
        ASSERT_EQ (mappings.size(), c.expected.size());

        for (size_t i = 0; i < mappings.size(); ++i)
        {
            EXPECT_EQ (mappings[i].cc, c.expected[i].first);
            EXPECT_EQ (mappings[i].parameterId, c.expected[i].second);
        }
    }
}

TEST_F (MidiLearnTest, MessagesThatAreNoLearnableControlChange)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
    };

    // Several rows carry 74 in the place of a controller number, and the system exclusive one
    // holds the bytes of a whole control change, so the status byte and the length have to be
    // looked at as well as the number.
    const Case cases[] {
        { "reset all controllers (121)", cc (1, 121, 0) },
        { "all notes off (123)", cc (3, 123, 0) },
        { "controller 120", cc (1, 120, 0) },
        { "controller 127", cc (1, 127, 127) },
        { "note on", juce::MidiMessage::noteOn (1, 74, 1.0f) },
        { "program change (two bytes)", juce::MidiMessage::programChange (1, 74) },
        { "channel pressure (two bytes)", juce::MidiMessage::channelPressureChange (1, 74) },
        { "pitch wheel", juce::MidiMessage::pitchWheel (1, 9000) },
        { "a control change cut short", juce::MidiMessage (0xB0, 74) },
        { "system exclusive", juce::MidiMessage::createSysExMessage ("\xB0\x4A\x7F", 3) },
    };

    // One learn stays pending through all the rows, so a single wrongly accepted message would end
    // it.
    learn.startLearn ("a12k");
    auto mix = param ("mix").getValue();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        block ({ c.message });
        tick();
        EXPECT_TRUE (learn.isLearning());
        EXPECT_TRUE (learn.mappings().empty());
    }

    // A bound controller is not moved by them either.
    learn.cancelLearn();
    learn.loadState (juce::ValueTree::fromXml ("<MIDI><CC cc=\"7\" param=\"mix\"/></MIDI>"));

    for (const auto& c : cases)
    {
        block ({ c.message });
        tick();
    }

    EXPECT_EQ (param ("mix").getValue(), mix);
}

TEST_F (MidiLearnTest, ValuesCoverTheRangeAndSnapToChoices)
{
    struct Case
    {
        const char* id;
        int value;
        float expectedPlain;
    };

    // A continuous parameter follows value / 127 over its range: 64 on "a12k" gives 16 * 64 / 127
    // - 8, about 0.06, so no controller value hits the exact middle. Choices round to the nearest:
    // "eqIn" turns on between 63 (0.496) and 64 (0.504).
    const Case cases[] {
        { "a12k", 127, 8.0f },   { "a12k", 0, -8.0f },   { "a12k", 64, 16.0f * 64.0f / 127.0f - 8.0f },
        { "mix", 127, 100.0f },  { "mix", 0, 0.0f },
        { "preamp", 64, 1.0f },  { "preamp", 0, 0.0f },  { "preamp", 127, 2.0f },   // Off, Clean, Iron
        { "hpf", 100, 3.0f },    { "lpf", 127, 4.0f },
        { "eqIn", 63, 0.0f },    { "eqIn", 64, 1.0f },   { "step", 127, 1.0f },
        { "os", 127, 2.0f },     { "bypass", 127, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        learn.loadState (juce::ValueTree::fromXml ("<MIDI><CC cc=\"20\" param=\"" + juce::String (c.id) + "\"/></MIDI>"));
        block ({ cc (5, 20, c.value) });
        tick();
        EXPECT_FLOAT_EQ (plain (c.id), c.expectedPlain);
        // Checks the stored value as well as the converted one: 64 on "preamp" arrives as 0.504
        // but has to be stored as exactly 0.5.
        EXPECT_FLOAT_EQ (param (c.id).getValue(), param (c.id).convertTo0to1 (c.expectedPlain)) << "a legal value";
    }
}

TEST_F (MidiLearnTest, OnlyTheLatestValueIsSetAndOnlyWhenItChanges)
{
    learn.loadState (juce::ValueTree::fromXml ("<MIDI><CC cc=\"21\" param=\"preamp\"/><CC cc=\"22\" param=\"a50\"/></MIDI>"));
    param ("preamp").addListener (&observer);
    param ("a50").addListener (&observer);

    // Four values in two blocks before a single tick: only the last, 100, is set, in one gesture
    // and at about 4.6.
    block ({ cc (1, 22, 0), cc (1, 22, 127), cc (1, 22, 50) });
    block ({ cc (1, 22, 100) });
    tick();
    EXPECT_FLOAT_EQ (plain ("a50"), 16.0f * 100.0f / 127.0f - 8.0f);
    EXPECT_EQ (observer.gestures, 1);

    // A controller that keeps sending the value of the current choice sets it once.
    for (int i = 0; i < 4; ++i)
    {
        block ({ cc (1, 21, 127) });
        tick();
    }

    EXPECT_EQ (plain ("preamp"), 2.0f);
    // One gesture from "a50" and one from the first of the four repeats.
    EXPECT_EQ (observer.gestures, 2);

    // The fixture detaches only the change listener, so the parameters must let go of the observer
    // here, before it is destroyed.
    param ("preamp").removeListener (&observer);
    param ("a50").removeListener (&observer);
}

TEST_F (MidiLearnTest, LearnedValuesJoinTheOpenUndoTransaction)
{
    auto& undo = processor.getUndoManager();
    learn.loadState (juce::ValueTree::fromXml ("<MIDI><CC cc=\"1\" param=\"a800\"/></MIDI>"));

    auto& knob = param ("a2k");
    // A complete gesture, as a mouse makes it, so that there is an earlier transaction which the
    // controller values must not join.
    knob.beginChangeGesture();
    knob.setValueNotifyingHost (0.75f);
    knob.endChangeGesture();
    const auto transactions = undo.getUndoDescriptions().size();

    block ({ cc (1, 1, 100) });
    tick();
    block ({ cc (1, 1, 20) });
    tick();
    // copyState first writes pending parameter values into the tree, where the undo manager sees
    // them. Without it they would wait for the tree's own timer.
    processor.getParameterTree().copyState();

    EXPECT_EQ (undo.getUndoDescriptions().size(), transactions + 1) << "one open transaction, not one per value";
    platform.undo();
    // Back to 0, not to the value of the first message: both values are undone in one step.
    EXPECT_EQ (plain ("a800"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("a2k"), 4.0f) << "the knob turn is its own transaction";
}

TEST_F (MidiLearnTest, LearningWorksWhileTheHostBypassesThePlugin)
{
    learn.startLearn ("drive");
    // The flag sends the block through processBlockBypassed, which has to read MIDI just as
    // processBlock does.
    block ({ cc (2, 30, 127) }, true);
    tick();
    EXPECT_EQ (learn.ccFor ("drive"), 30);
    EXPECT_FLOAT_EQ (plain ("drive"), 12.0f);
}

TEST_F (MidiLearnTest, EditingTheMapAndItsChangeMessages)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        bool sendsChange;
    };

    // The rows run in order and build on each other: "cancel a learn" needs the learn before it,
    // and "forget" needs the binding made by "load".
    const Case cases[] {
        { "learn an unknown parameter", [this] { learn.startLearn ("nope"); }, false },
        { "learn", [this] { learn.startLearn ("a50"); }, true },
        { "cancel a learn", [this] { learn.cancelLearn(); }, true },
        { "cancel with none pending", [this] { learn.cancelLearn(); }, false },
        { "load", [this] { learn.loadState (juce::ValueTree::fromXml ("<MIDI><CC cc=\"3\" param=\"a50\"/><CC cc=\"2\" param=\"a50\"/></MIDI>")); }, true },
        { "forget an unbound parameter", [this] { learn.forget ("a130"); }, false },
        { "forget an unknown parameter", [this] { learn.forget ("nope"); }, false },
        { "forget", [this] { learn.forget ("a50"); }, true },
        { "clear all", [this] { learn.clearAll(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Empties the queue first, so that a message from the previous row is not counted for this
        // one.
        deliver();
        const auto before = observer.changes;
        c.act();
        deliver();
        // Asks only whether something arrived, because merged messages make the exact number
        // unreliable.
        EXPECT_EQ (observer.changes > before, c.sendsChange);

        if (juce::String (c.what) == "load")
        {
            EXPECT_EQ (learn.ccFor ("a50"), 2) << "the later child wins";
            EXPECT_EQ (learn.mappings().size(), 1u);
        }
    }

    EXPECT_TRUE (learn.mappings().empty());
    // Valid indices run from 0 to 44. Outside them the id is empty, and an unknown or wrongly
    // cased id has index -1.
    EXPECT_EQ (learn.parameterIdAt (0), "a50");
    EXPECT_EQ (learn.parameterIdAt (44), "os");
    EXPECT_EQ (learn.parameterIdAt (45), "");
    EXPECT_EQ (learn.parameterIdAt (-1), "");
    EXPECT_EQ (learn.indexOfParameter ("os"), 44);
    EXPECT_EQ (learn.indexOfParameter ("OS"), -1);
    EXPECT_EQ (learn.ccFor ("nope"), -1);
}

TEST_F (MidiLearnTest, BindingsTravelInTheStateBlob)
{
    // Four of the seven children must be dropped: controller 130, the unknown parameter, the one
    // without a cc attribute, which must not be read as controller 0, and controller -1. The
    // element named X is kept, so the tag name does not matter.
    learn.loadState (juce::ValueTree::fromXml (
        "<MIDI><CC cc=\"74\" param=\"a12k\"/><CC cc=\"130\" param=\"a50\"/><CC cc=\"5\" param=\"nope\"/>"
        "<CC param=\"mix\"/><CC cc=\"119\" param=\"focus\"/><X cc=\"3\" param=\"drive\"/><CC cc=\"-1\" param=\"a2k\"/></MIDI>"));

    // Saving writes the bindings in controller order and names every child CC, whatever it was
    // called when loaded.
    EXPECT_EQ (learn.saveState().toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MIDI><CC cc=\"3\" param=\"drive\"/><CC cc=\"74\" param=\"a12k\"/><CC cc=\"119\" param=\"focus\"/></MIDI>");

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    // A second processor starts without these bindings, so what it reports can only have come from
    // the blob.
    KalvexProcessor other;
    other.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (other.getPlatform().midiLearn().ccFor ("a12k"), 74);
    EXPECT_EQ (other.getPlatform().midiLearn().ccFor ("focus"), 119);
    EXPECT_EQ (other.getPlatform().midiLearn().ccFor ("drive"), 3);
    EXPECT_EQ (other.getPlatform().midiLearn().ccFor ("a50"), -1);
}
