// Removing the built plug-in while its automatic update check waits on an address
// that never answers: a named pipe behind a file address, and a server that takes
// the connection and says nothing. The host must get its plug-in back at once, and
// must not be taken down with a worker thread killed by force.

#include "support/HostedPlugin.h"
#include "support/TimeLimit.h"

#include "core/settings/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kalvex::test;
using namespace std::chrono_literals;

namespace
{
/** Points the update check at the address, due now; the hosted plug-in reads the
    same settings file when its first editor opens. */
void checkDueAt (const juce::String& address)
{
    auto& settings = *velk::settings::file();
    settings.setValue (velk::settings::keys::updateUrl, address);
    settings.setValue (velk::settings::keys::lastUpdateCheck, "0");
    settings.setValue (velk::settings::keys::checkForUpdates, true);
    ASSERT_TRUE (settings.saveIfNeeded());
}

/** Opens and closes the editor (which starts the check), waits until `started`,
    then removes the plug-in; returns how long the removal took, in ms. */
double removeDuringCheck (const std::function<bool()>& started)
{
    auto plugin = loadHosted();
    EXPECT_NE (plugin, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        EXPECT_TRUE (waitFor (started, 5000));
        editor->removeFromDesktop();
        pumpMessages (200);
        plugin->editorBeingDeleted (editor.get());
    }

    const TimeLimit limit (5s, "removing the plug-in during an update check");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    plugin.reset();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

bool haveDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
} // namespace

TEST (HostUnloadDuringCheck, AnAddressOfANamedPipe)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    const auto fifo = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kalvex-update", ".json");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    checkDueAt (juce::URL (fifo).toString (false));

    // The check starts shortly after the editor opens; give it the time to get there.
    const auto opened = juce::Time::getMillisecondCounterHiRes();
    EXPECT_LT (removeDuringCheck ([&] { return juce::Time::getMillisecondCounterHiRes() - opened > 500.0; }), 1000.0);
    fifo.deleteFile();
}

TEST (HostUnloadDuringCheck, AServerThatSaysNothing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    // A listening socket nobody accepts from: the connection is made, no answer comes.
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.createListener (0, "127.0.0.1"));
    checkDueAt ("http://127.0.0.1:" + juce::String (silent.getBoundPort()) + "/updates/kalvex.json");

    EXPECT_LT (removeDuringCheck ([&] { return silent.waitUntilReady (true, 0) == 1; }), 1000.0);
}
