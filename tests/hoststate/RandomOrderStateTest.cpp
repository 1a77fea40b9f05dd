// A validator's state round trip in random order, through JUCE's own VST3 hosting
// (the host pluginval uses): a test thread moves parameters, the host's program
// parameter among them, then the state is read on the message thread, parameters
// are moved again and the state is put back. Every parameter the host sees must be
// back where it was when the state was read: the state holds what the host had
// been told. A program the host picks on its message thread is in the state read
// right after it, with the editor closed and open.

#include "support/HostedPlugin.h"
#include "support/QuietUpdates.h"

#include "core/factory/FactoryPresets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kalvex::test;

namespace
{
/** Runs f on the message thread (which the test's thread keeps pumping) and waits. */
void onMessageThread (const std::function<void()>& f)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&] { f(); done.signal(); });
    done.wait();
}

bool isProgramParameter (juce::AudioProcessorParameter& p) { return p.getName (64) == "Program"; }

enum class Moved
{
    everything,
    programOnly,
    allButProgram
};

struct Mode
{
    const char* name;
    Moved moved;
};

std::string modeName (const testing::TestParamInfo<Mode>& info) { return info.param.name; }

constexpr int iterations = 200;
constexpr int programChanges = 60;
} // namespace

class RandomOrderState : public testing::TestWithParam<Mode>
{
};

TEST_P (RandomOrderState, EveryParameterTheHostSeesIsBackAfterTheRestore)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto moved = GetParam().moved;

    std::vector<juce::AudioProcessorParameter*> fuzzed, checked;
    juce::AudioProcessorParameter* programFuzzed = nullptr;

    for (auto* p : plugin->getParameters())
    {
        if (! p->isAutomatable() || p == plugin->getBypassParameter())
            continue;

        const auto program = isProgramParameter (*p);

        if (moved == Moved::everything || (moved == Moved::programOnly) == program)
        {
            if (program)
                programFuzzed = p;
            else
                fuzzed.push_back (p);
        }

        // Values the host keeps as it set them, while the plug-in snaps them to a
        // step: only the fine-grained ones compare (the program's own value the host
        // gets back from the plug-in).
        if (! program && p->getNumSteps() > 100)
            checked.push_back (p);
    }

    ASSERT_TRUE (! fuzzed.empty() || programFuzzed != nullptr);
    ASSERT_GE (checked.size(), 14u) << "the band gains at least";

    std::atomic<bool> finished { false };
    juce::StringArray notRestored;

    std::thread validator ([&]
    {
        juce::Random random (104);

        for (int iteration = 0; iteration < iterations; ++iteration)
        {
            for (auto* p : fuzzed)
                for (int i = 0; i < 5; ++i)
                    p->setValue (random.nextFloat());

            // The program last, once the host has handed the other values on (a state
            // read flushes its queue). JUCE's host keeps a value it queued and hands it
            // on after a program that landed meanwhile, while it keeps the program's
            // value as the one it holds: a race inside the host, whatever the plug-in.
            if (programFuzzed != nullptr)
            {
                juce::MemoryBlock scratch;
                onMessageThread ([&] { plugin->getStateInformation (scratch); });

                for (int i = 0; i < 5; ++i)
                    programFuzzed->setValue (random.nextFloat());
            }

            juce::MemoryBlock state;
            onMessageThread ([&] { plugin->getStateInformation (state); });

            std::vector<float> told;

            for (auto* p : checked)
                told.push_back (p->getValue());

            for (auto* p : checked)
                p->setValue (random.nextFloat());

            onMessageThread ([&] { plugin->setStateInformation (state.getData(), (int) state.getSize()); });

            for (size_t i = 0; i < checked.size(); ++i)
                if (std::abs (checked[i]->getValue() - told[i]) > 0.01f)
                    notRestored.add ("iteration " + juce::String (iteration) + ": " + checked[i]->getName (64) + " "
                                     + juce::String (told[i], 4) + " came back as " + juce::String (checked[i]->getValue(), 4));
        }

        finished = true;
    });

    waitFor ([&] { return finished.load(); }, 600000);
    validator.join();

    EXPECT_TRUE (notRestored.isEmpty()) << notRestored.size() << " not restored, the first:\n"
                                        << notRestored.joinIntoString ("\n", 0, 10);
}

INSTANTIATE_TEST_SUITE_P (Fuzzed, RandomOrderState,
                          testing::Values (Mode { "Everything", Moved::everything },
                                           Mode { "ProgramOnly", Moved::programOnly },
                                           Mode { "AllButProgram", Moved::allButProgram }),
                          modeName);

//==============================================================================
class ProgramThenState : public testing::TestWithParam<bool>
{
};

TEST_P (ProgramThenState, AStateReadRightAfterTheHostsProgramChangeHoldsIt)
{
    holdBackUpdateCheck();
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    if (GetParam())
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (500);
    }

    const auto& list = kalvex::factoryPresets();
    const auto presetName = [&] { return pluginStateXml (*plugin)->getStringAttribute ("presetName"); };
    int stale = 0, staleLater = 0;

    for (int k = 1; k <= programChanges; ++k)
    {
        const auto program = 1 + k % ((int) list.size() - 1);
        plugin->setCurrentProgram (program);
        stale += presetName() == list[(size_t) program].name ? 0 : 1;
        pumpMessages (50);
        staleLater += presetName() == list[(size_t) program].name ? 0 : 1;
    }

    EXPECT_EQ (stale, 0) << "states read at once that named another preset";
    EXPECT_EQ (staleLater, 0) << "states read 50 ms later that named another preset";

    if (editor != nullptr)
    {
        editor->removeFromDesktop();
        pumpMessages (200);
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Editor, ProgramThenState, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& p) { return p.param ? "EditorOpen" : "EditorClosed"; });
