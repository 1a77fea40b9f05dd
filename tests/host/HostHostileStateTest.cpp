// Damaged and hostile state handed to the built bundle by a host: whatever it holds,
// the restore returns, and either refuses it or leaves every parameter finite.

#include "support/HostedPlugin.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kalvex::test;
using namespace std::chrono_literals;

namespace
{
// The tests build the plug-in's own blob; hostStateFor puts it into the form that the hosted
// instance is given.
void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    const auto hostState = hostStateFor (blob);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// Values are compared as the text a user would see, such as "40 %". The name must exist, as the
// parameter found is used without a check.
juce::String valueText (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    return parameterNamed (plugin, name)->getCurrentValueAsText();
}

/** Ten bytes on which JUCE 7.0.5's XML parser never returns. */
const std::string hangingText = std::string ("<A r=\"[") + "\xa6\xbb\x90";
} // namespace

// One instance goes through all the cases, which works because a refused blob must leave it
// exactly as it was. Two parameters and the complete saved text are compared after each.
TEST (HostHostileState, BlobThatIsNotUtf8IsRefusedAndChangesNothing)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    setPlainValue (*parameterNamed (*plugin, "A 800"), -2.5f, -8.0f, 8.0f);
    setPlainValue (*parameterNamed (*plugin, "Mix"), 40.0f, 0.0f, 100.0f);
    pumpMessages (50);

    // Serves both as the material for the damaged texts and as the reference each case is compared
    // with.
    const auto own = ownBlobText (*plugin);
    const auto closing = own.rfind ("</KALVEX>");
    ASSERT_NE (closing, std::string::npos);

    // The second case is cut just before the root's closing tag, so it is a good state up to its
    // last bytes. The third also turns -2.5 into 8.0, so that a restore which took it would show
    // as a moved parameter.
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
            // The inner scope ends the time limit right after the restore, so the checks below do
            // not count towards it.
            const TimeLimit limit (20s, std::string ("restoring ") + c.label);
            restore (*plugin, blobAround (c.text));
        }
        // Gives a change that arrives through the message queue the time to show before the values
        // are read.
        pumpMessages (20);

        EXPECT_EQ (valueText (*plugin, "A 800"), "-2.5");
        EXPECT_EQ (valueText (*plugin, "Mix"), "40 %");
        EXPECT_EQ (ownBlobText (*plugin), own) << "the state is as it was";
    }
}

// Damages only the "mix" entry of an otherwise good state. The first PARAM child decides: without
// a value it gives 100 %, with 30 it gives 30 %, and a second child holding nan, an infinity or
// 250 changes nothing. The audio and the next saved state are checked too, since a bad number
// could sit there while the parameter itself looks right.
TEST (HostHostileState, ParametersGivenTwiceOrAsNoNumberAreRepaired)
{
    const struct
    {
        const char* label;
        const char* mixChildren;   // in place of the blob's own "mix" child
        const char* extra;         // appended after the PARAM children
        const char* mix;           // what "Mix" shows afterwards
        // No case touches Drive, so its +4.0 dB shows that the rest of the state was still
        // restored.
        const char* drive;
    } cases[] {
        { "given twice, the second not a number", "<PARAM id=\"mix\"/><PARAM id=\"mix\" value=\"nan\"/>", "", "100 %", "+4.0 dB" },
        { "given twice, the second infinite", "<PARAM id=\"mix\"/><PARAM id=\"mix\" value=\"inf\"/>", "", "100 %", "+4.0 dB" },
        { "given twice, the second below any range", "<PARAM id=\"mix\"/><PARAM id=\"mix\" value=\"-inf\"/>", "", "100 %", "+4.0 dB" },
        { "given twice, the first with a value", "<PARAM id=\"mix\" value=\"30\"/><PARAM id=\"mix\" value=\"nan\"/>", "", "30 %", "+4.0 dB" },
        { "given twice, the second out of range", "<PARAM id=\"mix\"/><PARAM id=\"mix\" value=\"250\"/>", "", "100 %", "+4.0 dB" },
        { "named again by a child of another type", "<PARAM id=\"mix\"/>", "<OTHER id=\"mix\" value=\"nan\"/>", "100 %", "+4.0 dB" },
    };

    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    setPlainValue (*parameterNamed (*plugin, "Mix"), 40.0f, 0.0f, 100.0f);
    setPlainValue (*parameterNamed (*plugin, "Drive"), 4.0f, -12.0f, 12.0f);
    pumpMessages (50);

    const auto own = juce::String (ownBlobText (*plugin));
    // The cases replace exactly this text. If the blob spelled it otherwise, nothing would be
    // replaced and an undamaged state would be tested.
    ASSERT_TRUE (own.contains ("<PARAM id=\"mix\" value=\"40.0\"/>"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        auto text = own.replace ("<PARAM id=\"mix\" value=\"40.0\"/>", c.mixChildren);
        // The literal <MIDI/> has to be in the text for the extra child to get in; with an empty
        // extra the text stays the same.
        text = text.replace ("<MIDI/>", juce::String (c.extra) + "<MIDI/>");
        restore (*plugin, blobAround (text.toStdString()));
        pumpMessages (20);

        EXPECT_EQ (valueText (*plugin, "Mix"), c.mix);
        EXPECT_EQ (valueText (*plugin, "Drive"), c.drive);

        for (auto* parameter : plugin->getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (64);

        juce::AudioBuffer<float> buffer (2, 512);
        fillSine (buffer, 1000.0, 48000.0, 0.5f);
        processInBlocks (*plugin, buffer, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << ch << ", " << i;

        // Searches the whole text, so a name that merely contains these letters would fail here as
        // well.
        const auto saved = juce::String (ownBlobText (*plugin));
        EXPECT_FALSE (saved.containsIgnoreCase ("nan") || saved.containsIgnoreCase ("inf")) << saved;

        // Back to the starting point for the next case.
        restore (*plugin, blobAround (own.toStdString()));
        pumpMessages (20);
        // Stops the test when the reset fails, because the cases after it would start from a wrong
        // state.
        ASSERT_EQ (valueText (*plugin, "Mix"), "40 %");
    }
}

// Runs 3 oversampling settings, 2 preamp settings and 2 bad values, 12 combinations in all, each
// with a fresh pair of instances so that nothing carries over from one to the next.
TEST (HostHostileState, AudioIsFiniteAgainInTheBlockAfterANanOrAnInfinity)
{
    for (const auto* os : { "1x", "2x", "4x" })
        for (const auto* preamp : { "Off", "Iron" })
            for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
            {
                SCOPED_TRACE (juce::String (os) + ", preamp " + preamp + ", " + juce::String (bad));

                // One instance gets the bad sample, a twin the same signal without it.
                std::unique_ptr<juce::AudioPluginInstance> plugins[2] { loadHosted(), loadHosted() };

                for (auto& plugin : plugins)
                {
                    ASSERT_NE (plugin, nullptr);
                    // Turns the label into a choice index and then a normalised value: "1x" gives
                    // 0 and 0.0, "2x" gives 1 and 0.5, "4x" gives 2 and 1.0.
                    const auto osIndex = juce::String (os).getIntValue() == 1 ? 0 : juce::String (os).getIntValue() / 2;
                    parameterNamed (*plugin, "Oversampling")->setValueNotifyingHost ((float) osIndex / 2.0f);
                    parameterNamed (*plugin, "Preamp")->setValueNotifyingHost (juce::String (preamp) == "Off" ? 0.0f : 1.0f);
                    setPlainValue (*parameterNamed (*plugin, "A 800"), 6.0f, -8.0f, 8.0f);
                    pumpMessages (20);
                }

                // Blocks are counted from 0, so block 4 covers samples 2048 to 2559 of the 6144,
                // and the bad sample sits at 2148 in the first channel only. Samples before 2048
                // must equal the twin's, those from 2560 on must be finite, and the block in
                // between is not checked.
                constexpr int block = 512, blocks = 12, badBlock = 4;
                juce::AudioBuffer<float> signal (2, block * blocks);
                fillSine (signal, 800.0, 48000.0, 0.4f);

                juce::AudioBuffer<float> outputs[2] { signal, signal };
                outputs[0].setSample (0, badBlock * block + 100, bad);

                // Both signals go through in the same block size, as the exact comparison below
                // needs the two instances to do the same work.
                for (int i = 0; i < 2; ++i)
                    processInBlocks (*plugins[i], outputs[i], block);

                for (int ch = 0; ch < 2; ++ch)
                {
                    // Untouched before it, finite from the next block on.
                    for (int n = 0; n < badBlock * block; ++n)
                        ASSERT_EQ (outputs[0].getSample (ch, n), outputs[1].getSample (ch, n)) << ch << ", " << n;

                    for (int n = (badBlock + 1) * block; n < blocks * block; ++n)
                        ASSERT_TRUE (std::isfinite (outputs[0].getSample (ch, n))) << ch << ", " << n;

                    // And soon the same sound as the twin's.
                    const auto* last = outputs[0].getReadPointer (ch, (blocks - 2) * block);
                    // The last two blocks, samples 5120 to 6143, are compared by the amplitude of
                    // the 800 Hz sine to within 0.01 and not sample by sample, which leaves room
                    // for small remaining differences after the recovery.
                    const auto* twin = outputs[1].getReadPointer (ch, (blocks - 2) * block);
                    EXPECT_NEAR (sineAmplitude (last, 2 * block, 800.0, 48000.0), sineAmplitude (twin, 2 * block, 800.0, 48000.0), 0.01);
                }
            }
}
