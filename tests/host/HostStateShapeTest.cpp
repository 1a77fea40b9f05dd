// State blobs of a hostile shape handed to the built bundle by a host: nested deeper
// than any state of ours, with absurd counts, cut short, or written to look shallow
// to a reader that tokenised otherwise than the parser. Each restore, on a host
// thread with a 512 KiB stack, returns in time, refuses the blob and leaves the
// instance as it was. And a state the plug-in writes, it reads back.

#include "support/HostedPlugin.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <string>

using namespace kalvex::test;
using namespace std::chrono_literals;

TEST (HostStateShape, DeepOrHugeOrCutShortStateIsRefusedInTime)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    setPlainValue (*parameterNamed (*plugin, "A 800"), -2.5f, -8.0f, 8.0f);
    pumpMessages (50);

    const auto own = ownBlobText (*plugin);
    const auto rootEnd = own.find ("stateVersion=");
    const auto nameAt = own.find ("presetName=\"");
    ASSERT_NE (rootEnd, std::string::npos);
    ASSERT_NE (nameAt, std::string::npos);

    std::string deep = "<KALVEX>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";

    std::string attributes;
    for (int i = 0; i < 400000; ++i)
        attributes += "x" + std::to_string (i) + "=\"0\" ";

    const struct { const char* label; std::string text; } cases[] {
        { "nested 200,000 elements deep", deep },
        { "400,000 attributes on the root", own.substr (0, rootEnd) + attributes + own.substr (rootEnd) },
        { "cut short inside the root's attributes", own.substr (0, nameAt + 14) },
        // 90 KB each: the old shape scan saw one element with two attributes.
        { "a character reference left open before a value of start tags",
          "<KALVEX a=\"&#x\" b=\">" + deep.substr (8, 90000) + "\"/>" },
        { "an entity that is none before a value of start tags",
          "<KALVEX a=\"&x\" b=\">" + deep.substr (8, 90000) + ";\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto hostState = hostStateFor (blobAround (c.text));
        {
            // A host's thread, with the stack some hosts give theirs.
            const TimeLimit limit (5s, std::string ("restoring ") + c.label);
            struct HostThread final : juce::Thread
            {
                HostThread (juce::AudioPluginInstance& p, const juce::MemoryBlock& s)
                    : juce::Thread ("host", 512 * 1024), plugin (p), state (s) {}
                void run() override { plugin.setStateInformation (state.getData(), (int) state.getSize()); }
                juce::AudioPluginInstance& plugin;
                const juce::MemoryBlock& state;
            } host (*plugin, hostState);

            ASSERT_TRUE (host.startThread());
            ASSERT_TRUE (waitFor ([&] { return ! host.isThreadRunning(); }, 5000));
        }
        pumpMessages (20);

        EXPECT_EQ (parameterNamed (*plugin, "A 800")->getCurrentValueAsText(), "-2.5");
        EXPECT_EQ (ownBlobText (*plugin), own) << "the state is as it was";
    }
}

TEST (HostStateShape, TheStateSavedFromABlobWithManyUnknownParametersLoadsAgain)
{
    // A blob from a later version with 4,050 parameters this one does not know. Its
    // values are kept for the next save, but only as many as a state may hold: the
    // session saved now must open again with the user's settings, not as "Init".
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    std::string text = "<KALVEX stateVersion=\"1\" presetName=\"Later\" presetBank=\"user\">"
                       "<PARAM id=\"a800\" value=\"-2.5\"/><PARAM id=\"mix\" value=\"40.0\"/>";
    for (int i = 0; i < 4050; ++i)
        text += "<PARAM id=\"later" + std::to_string (i) + "\" value=\"0.5\"/>";
    text += "<MIDI><CC cc=\"74\" param=\"a12k\"/></MIDI></KALVEX>";

    const auto first = hostStateFor (blobAround (text));
    plugin->setStateInformation (first.getData(), (int) first.getSize());
    pumpMessages (20);
    ASSERT_EQ (parameterNamed (*plugin, "A 800")->getCurrentValueAsText(), "-2.5");

    const auto saved = ownBlobText (*plugin);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (saved.data(), (int) saved.size()));
    ASSERT_NE (xml, nullptr);
    int elements = 0, unknown = 0;
    for (auto* e : xml->getChildIterator())
    {
        ++elements;
        elements += e->getNumChildElements();
        unknown += e->getStringAttribute ("id").startsWith ("later") ? 1 : 0;
    }
    EXPECT_EQ (elements + 1, 4096) << "as many elements as a state may hold";
    EXPECT_GT (unknown, 3900) << "and the later version's values as far as they fit";

    // A fresh instance, as when the session is opened again.
    auto reopened = loadHosted();
    ASSERT_NE (reopened, nullptr);
    const auto again = hostStateFor (blobAround (saved));
    reopened->setStateInformation (again.getData(), (int) again.getSize());
    pumpMessages (20);

    EXPECT_EQ (parameterNamed (*reopened, "A 800")->getCurrentValueAsText(), "-2.5");
    EXPECT_EQ (parameterNamed (*reopened, "Mix")->getCurrentValueAsText(), parameterNamed (*plugin, "Mix")->getCurrentValueAsText());
    EXPECT_EQ (ownBlobText (*reopened), saved) << "the same state";
}

TEST (HostStateShape, AnAttributeNamedLikeBinaryDataStaysText)
{
    // JUCE's value trees read an attribute named "base64:..." as a memory block of the
    // size its text claims: 2 GB, or the whole address space for "-1", from a blob of
    // a few bytes. The state keeps such an attribute as the text it is.
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    const std::string later = "<PARAM id=\"later\" base64:value=\"2000000000.\" base64:other=\"-1.AAAA\"/>";
    const auto state = hostStateFor (blobAround ("<KALVEX presetName=\"B\"><PARAM id=\"a800\" value=\"-2.5\"/>" + later + "</KALVEX>"));

    {
        const TimeLimit limit (5s, "restoring a blob with binary-looking values");
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }
    pumpMessages (20);

    EXPECT_EQ (parameterNamed (*plugin, "A 800")->getCurrentValueAsText(), "-2.5");
    EXPECT_NE (ownBlobText (*plugin).find (later), std::string::npos) << "written back as it came";
}

