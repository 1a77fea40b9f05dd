// The built plug-in's editor as a VST3 host shows it: JUCE's VST3 hosting embeds the
// plug-in's view in a window of its own, resizes it and closes it while the audio
// thread keeps rendering. Needs a display (the test command runs under Xvfb).

#include "support/HostedPlugin.h"
#include "support/QuietUpdates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kalvex::test;

namespace
{
/** The host's window around the plug-in's editor, on the desktop. */
struct HostWindow
{
    explicit HostWindow (juce::AudioPluginInstance& p) : plugin (p)
    {
        holdBackUpdateCheck();
        editor.reset (plugin.createEditorIfNeeded());

        if (editor != nullptr)
        {
            editor->setTopLeftPosition (50, 50);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
    }

    ~HostWindow() { close(); }

    /** Closes the window as a host does: the native window goes first, then the
        editor. JUCE's X11 embedding answers the plug-in window's configure events
        with posted callbacks that do not check whether the embedding still exists,
        so they must have run before the host's editor is deleted. The plug-in's
        editor is destroyed with the host's one, in editor.reset(). */
    void close()
    {
        if (editor != nullptr)
        {
            editor->removeFromDesktop();
            pumpMessages (200);
            plugin.editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

float storedScale (juce::AudioPluginInstance& plugin)
{
    const auto xml = pluginStateXml (plugin);
    return xml != nullptr ? (float) xml->getDoubleAttribute ("uiSize", 0.0) : -1.0f;
}
} // namespace

TEST (HostEditor, ShowsTheEditorAtFullSizeAndResizesThroughTheHost)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    HostWindow window (*plugin);
    ASSERT_NE (window.editor, nullptr);
    pumpMessages (200);

    EXPECT_EQ (window.editor->getWidth(), 1000);
    EXPECT_EQ (window.editor->getHeight(), 540);
    EXPECT_EQ (storedScale (*plugin), 0.0f) << "opening stores no scale";

    // The host resizes its window; the plug-in's view accepts the size (a view that
    // cannot be resized would snap back) and its editor remembers the scale.
    window.editor->setSize (1500, 810);
    ASSERT_TRUE (waitFor ([&] { return storedScale (*plugin) == 1.5f; }))
        << "the editor stored " << storedScale (*plugin);
    EXPECT_EQ (window.editor->getWidth(), 1500);
    EXPECT_EQ (window.editor->getHeight(), 810);

    window.close();
    pumpMessages (100);

    // A new editor opens at the stored scale.
    HostWindow again (*plugin);
    ASSERT_NE (again.editor, nullptr);
    EXPECT_TRUE (waitFor ([&] { return again.editor->getWidth() == 1500 && again.editor->getHeight() == 810; }))
        << again.editor->getWidth() << " x " << again.editor->getHeight();
}

TEST (HostEditor, ClosesWhileTheAudioThreadRenders)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto plugin = loadHosted (48000.0, 128);
    ASSERT_NE (plugin, nullptr);

    auto* delta = parameterNamed (*plugin, "Delta");
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;

        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) (blocks * 128 + i)));

            plugin->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (2666));
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        HostWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        pumpMessages (60);

        if (delta != nullptr && round % 2 == 1)
            delta->setValueNotifyingHost (1.0f);

        window.editor->setSize (round % 2 == 0 ? 750 : 1250, round % 2 == 0 ? 405 : 675);
        pumpMessages (60);
        window.close();
        pumpMessages (60);

        if (delta != nullptr)
        {
            EXPECT_LT (delta->getValue(), 0.5f) << "closing the editor switches delta listening off";
        }
    }

    const auto before = blocks.load();
    EXPECT_TRUE (waitFor ([&] { return blocks.load() > before; })) << "audio kept running after the editors closed";
    stop = true;
    audio.join();
}
