// Damaged and hostile state handed to the built bundle by a host: whatever it holds,
// the restore returns, and either refuses it or leaves every parameter finite.

#include "support/HostedPlugin.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <string>

using namespace kalvex::test;
using namespace std::chrono_literals;

namespace
{
/** A state blob ("VC2!", the count, the text, a zero byte) around any bytes. */
juce::MemoryBlock blobAround (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** The plug-in's own blob of a hosted instance, as XML text. */
std::string ownBlobText (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto blob = componentState (hostState);
    return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
}

void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    const auto hostState = hostStateFor (blob);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::String valueText (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    return parameterNamed (plugin, name)->getCurrentValueAsText();
}

/** Ten bytes on which JUCE 7.0.5's XML parser never returns. */
const std::string hangingText = std::string ("<A r=\"[") + "\xa6\xbb\x90";
} // namespace

TEST (HostHostileState, BlobThatIsNotUtf8IsRefusedAndChangesNothing)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    setPlainValue (*parameterNamed (*plugin, "A 800"), -2.5f, -8.0f, 8.0f);
    setPlainValue (*parameterNamed (*plugin, "Mix"), 40.0f, 0.0f, 100.0f);
    pumpMessages (50);

    const auto own = ownBlobText (*plugin);
    const auto closing = own.rfind ("</KALVEX>");
    ASSERT_NE (closing, std::string::npos);

    const struct { const char* label; std::string text; } cases[] {
        { "the ten bytes", hangingText },
        { "a whole state ending in them", own.substr (0, closing) + hangingText },
        { "a whole state with a stray byte in the name",
          juce::String (own).replace ("presetName=\"Init\"", "presetName=\"Caf\xe9\"").replace ("-2.5", "8.0").toStdString() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        {
            const TimeLimit limit (20s, std::string ("restoring ") + c.label);
            restore (*plugin, blobAround (c.text));
        }
        pumpMessages (20);

        EXPECT_EQ (valueText (*plugin, "A 800"), "-2.5");
        EXPECT_EQ (valueText (*plugin, "Mix"), "40 %");
        EXPECT_EQ (ownBlobText (*plugin), own) << "the state is as it was";
    }
}
