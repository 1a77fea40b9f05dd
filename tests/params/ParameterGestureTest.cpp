// The one helper through which the plug-in writes parameters on the user's behalf:
// what a real parameter of the processor tells its listeners (the host's view).

#include "core/KalvexProcessor.h"
#include "core/params/ParameterGesture.h"
#include "core/params/ParameterIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** Records what the processor's parameters tell their listeners, in order:
    "begin <id>", "set <id> <value>", "end <id>". */
class Recorder : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens to every parameter of the processor, so an event on a parameter the test did not
    // mean to touch appears in the list too. The processor must outlive the recorder.
    explicit Recorder (KalvexProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    // The parameters keep plain pointers to their listeners, so the recorder has to take itself
    // off all of them before it goes.
    ~Recorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    std::vector<std::string> events;

private:
    // Listeners are told an index, not an id. The cast result is used unchecked, which relies on
    // every parameter being a ranged one.
    std::string idOf (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID().toStdString();
    }

    void parameterValueChanged (int index, float v) override
    {
        // The value is the normalised one, 0 to 1, written with three decimals: 0.75 becomes
        // "0.750". Expected strings must use the same form.
        events.push_back ("set " + idOf (index) + " " + juce::String (v, 3).toStdString());
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + idOf (index));
    }

    KalvexProcessor& processor;
};

class ParameterGestureTest : public ::testing::Test
{
protected:
    KalvexProcessor processor;
    // Declared after the processor, so it is built once the parameters exist and is destroyed
    // while they still do.
    Recorder recorder { processor };

    // For ids that exist: the pointer is dereferenced without a check.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.getParameterTree().getParameter (id); }

    using Events = std::vector<std::string>;
};
} // namespace

TEST_F (ParameterGestureTest, OneShotSetIsOneGestureEvenForTheCurrentValue)
{
    auto& drive = parameter (kalvex::ids::drive);

    kalvex::setAsGesture (drive, 0.75f);
    kalvex::setAsGesture (drive, 0.75f); // unchanged: still one whole gesture, value sent again

    // The second call changes nothing in the value, yet the listeners hear all three events again.
    // Skipping equal values would break this.
    EXPECT_EQ (recorder.events, (Events { "begin drive", "set drive 0.750", "end drive",
                                          "begin drive", "set drive 0.750", "end drive" }));
    EXPECT_FLOAT_EQ (drive.getValue(), 0.75f);
}

TEST_F (ParameterGestureTest, PlainSetConvertsThroughTheParametersRange)
{
    // The events carry normalised values: index 3 of 0 to 4 is 3 / 4 = 0.75, and -12 in -24 to 24
    // is 12 / 48 = 0.25.
    kalvex::setPlainAsGesture (parameter (kalvex::ids::hpf), 3.0f);      // a choice: index 3 of 0..4
    kalvex::setPlainAsGesture (parameter (kalvex::ids::outTrim), -12.0f); // -24..24 dB

    EXPECT_EQ (recorder.events, (Events { "begin hpf", "set hpf 0.750", "end hpf",
                                          "begin outTrim", "set outTrim 0.250", "end outTrim" }));
    // Converting back gives the index again, so the choice landed on a whole step.
    EXPECT_FLOAT_EQ (parameter (kalvex::ids::hpf).convertFrom0to1 (parameter (kalvex::ids::hpf).getValue()), 3.0f);
}

TEST_F (ParameterGestureTest, ADragSendsEveryValueInsideOneGestureThatEndsOnce)
{
    auto& mix = parameter (kalvex::ids::mix);
    kalvex::ParameterGesture gesture;
    EXPECT_FALSE (gesture.isActive());

    gesture.set (0.1f); // nothing is open: nothing is sent
    gesture.end();      // nor ended
    EXPECT_TRUE (recorder.events.empty());

    gesture.begin (mix);
    EXPECT_TRUE (gesture.isActive());
    EXPECT_EQ (gesture.getParameter(), &mix);
    // Both values are sent as they come, with no merging into the last one.
    gesture.set (0.9f);
    gesture.set (0.8f);
    gesture.end();
    // A second end sends nothing, and the set after it is dropped, which is why mix stays at 0.8
    // and not 0.5.
    gesture.end();
    gesture.set (0.5f);

    EXPECT_FALSE (gesture.isActive());
    EXPECT_EQ (gesture.getParameter(), nullptr);
    EXPECT_EQ (recorder.events, (Events { "begin mix", "set mix 0.900", "set mix 0.800", "end mix" }));
    EXPECT_FLOAT_EQ (mix.getValue(), 0.8f);
}

TEST_F (ParameterGestureTest, DestroyedMidGestureEndsIt)
{
    {
        // Given a parameter, the constructor begins the gesture at once, and leaving the block
        // ends it, so an interrupted drag cannot leave a gesture open.
        kalvex::ParameterGesture gesture (parameter (kalvex::ids::focus));
        gesture.set (0.25f);
    }
    {
        // Without a set, the pair of begin and end is still sent, with no value between them.
        const kalvex::ParameterGesture untouched (parameter (kalvex::ids::tolerance));
    }

    EXPECT_EQ (recorder.events, (Events { "begin focus", "set focus 0.250", "end focus",
                                          "begin tolerance", "end tolerance" }));
}

TEST_F (ParameterGestureTest, BeginningAnotherEndsTheOpenOneWhereItBegan)
{
    kalvex::ParameterGesture gesture (parameter (kalvex::ids::gainA[0]));
    // Begin on an open gesture first ends the old one, so the two parameters' events do not
    // overlap.
    gesture.begin (parameter (kalvex::ids::gainB[0]));
    gesture.set (1.0f);
    gesture.end();

    EXPECT_EQ (recorder.events, (Events { "begin a50", "end a50", "begin b50", "set b50 1.000", "end b50" }));
    // The first parameter was begun and ended without a value, so it keeps its default of 0 in -8
    // to 8, normalised 0.5.
    EXPECT_FLOAT_EQ (parameter (kalvex::ids::gainA[0]).getValue(), 0.5f);
}

TEST_F (ParameterGestureTest, AListenerEndingTheGestureAgainCannotEndItTwice)
{
    auto& delta = parameter (kalvex::ids::delta);
    kalvex::ParameterGesture gesture (delta);

    struct Reentrant : juce::AudioProcessorParameter::Listener
    {
        kalvex::ParameterGesture& g;
        explicit Reentrant (kalvex::ParameterGesture& gestureToEnd) : g (gestureToEnd) {}
        void parameterValueChanged (int, float) override {}
        // This runs while the outer end is still telling its listeners. The gesture must therefore
        // count as closed before they hear of it, or the inner call would send a second end.
        void parameterGestureChanged (int, bool starting) override { if (! starting) g.end(); }
    } reentrant (gesture);

    delta.addListener (&reentrant);
    gesture.end();
    // The listener is a local object and the parameter outlives it, so it is removed before the
    // test returns.
    delta.removeListener (&reentrant);

    EXPECT_EQ (recorder.events, (Events { "begin delta", "end delta" }));
}
