// Numbers in a state a host hands to the built bundle, at and beyond each field's
// limits: read whole and checked against the field's range before they are narrowed,
// so nothing out of range wraps into range ("4294967297" is no controller 1).

#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

#include <string>

using namespace kalvex::test;

namespace
{
void restore (juce::AudioPluginInstance& plugin, const juce::String& text)
{
    const auto hostState = hostStateFor (blobAround (text.toStdString()));
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    pumpMessages (20);
}

juce::String valueText (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    return parameterNamed (plugin, name)->getCurrentValueAsText();
}
} // namespace

TEST (HostStateNumbers, ControllerNumbersAreReadWholeAndNeverWrap)
{
    // cc as the state gives it; the controller bound afterwards, -1 for none.
    const struct { const char* cc; int bound; } cases[] {
        { "74", 74 }, { "0", 0 }, { "119", 119 }, { "+74", 74 }, { " 74 ", 74 },
        { "120", -1 },                       // the channel-mode messages
        { "-1", -1 },
        { "2147483648", -1 },                // 2^31
        { "2147483722", -1 },                // 2^31 + 74
        { "4294967297", -1 },                // 2^32 + 1: was bound as controller 1
        { "4294967370", -1 },                // 2^32 + 74: was bound as controller 74
        { "-4294967222", -1 },               // -2^32 + 74
        { "18446744073709551690", -1 },      // 2^64 + 74
        { "7.4e1", -1 }, { "74.0", -1 }, { "1e2", -1 },
        { "0x4A", -1 },
        { "74abc", -1 }, { "abc74", -1 }, { "", -1 },
    };

    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto own = juce::String (ownBlobText (*plugin));
    ASSERT_TRUE (own.contains ("<MIDI/>"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("cc=\"") + c.cc + "\"");
        restore (*plugin, own.replace ("<MIDI/>", juce::String ("<MIDI><CC cc=\"") + c.cc + "\" param=\"a12k\"/></MIDI>"));

        const auto state = pluginStateXml (*plugin);
        ASSERT_NE (state, nullptr);
        const auto* midi = state->getChildByName ("MIDI");
        ASSERT_NE (midi, nullptr);

        if (c.bound < 0)
        {
            EXPECT_EQ (midi->getNumChildElements(), 0) << "no controller bound";
        }
        else
        {
            ASSERT_EQ (midi->getNumChildElements(), 1);
            EXPECT_EQ (midi->getChildElement (0)->getStringAttribute ("cc"), juce::String (c.bound));
            EXPECT_EQ (midi->getChildElement (0)->getStringAttribute ("param"), "a12k");
        }
    }
}

TEST (HostStateNumbers, ParameterValuesAreReadWholeAndLimitedBeforeTheyAreNarrowed)
{
    // "A 50" runs from -8 to 8 (default 0), "Mix" from 0 to 100 % (default 100 %). Both are
    // moved away from their defaults before each case, so that a value taken, a value
    // limited to the range and a value refused (the default) can be told apart.
    const struct { const char* id; const char* value; const char* name; const char* shown; } cases[] {
        { "a50", "4", "A 50", "+4.0" },
        { "a50", "-25e-1", "A 50", "-2.5" },
        { "a50", "2147483648", "A 50", "+8.0" },          // 2^31: the range's end
        { "a50", "4294967297", "A 50", "+8.0" },          // 2^32 + 1
        { "a50", "-4294967297", "A 50", "-8.0" },
        { "a50", "1e-4294967297", "A 50", "0.0" },        // was 0.1: the exponent wrapped to -1
        { "a50", "1e4294967297", "A 50", "0.0" },         // was 10, limited to 8: infinite, the default
        { "a50", "1e39", "A 50", "0.0" },                 // beyond a float: the default
        { "mix", "50", "Mix", "50 %" },
        { "mix", "5e1", "Mix", "50 %" },
        { "mix", " 50 ", "Mix", "50 %" },
        { "mix", "-1", "Mix", "0 %" },
        { "mix", "2147483648", "Mix", "100 %" },
        { "mix", "50abc", "Mix", "100 %" },               // was 50 %: trailing junk
        { "mix", "0x10", "Mix", "100 %" },                // was 0 %: hexadecimal
        { "mix", "abc", "Mix", "100 %" },                 // was 0 %
    };

    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + "=\"" + c.value + "\"");
        setPlainValue (*parameterNamed (*plugin, "A 50"), 5.0f, -8.0f, 8.0f);
        setPlainValue (*parameterNamed (*plugin, "Mix"), 40.0f, 0.0f, 100.0f);
        pumpMessages (20);

        const auto own = juce::String (ownBlobText (*plugin));
        const auto child = juce::String ("<PARAM id=\"") + c.id + "\" value=\"";
        const auto start = own.indexOf (child);
        ASSERT_GE (start, 0);
        const auto end = own.indexOf (start + child.length(), "\"");
        restore (*plugin, own.substring (0, start + child.length()) + c.value + own.substring (end));

        EXPECT_EQ (valueText (*plugin, c.name), c.shown);

        // What is written back reads as the same number.
        const auto saved = pluginStateXml (*plugin);
        ASSERT_NE (saved, nullptr);
        const auto* param = saved->getChildByAttribute ("id", c.id);
        ASSERT_NE (param, nullptr);
        const auto text = param->getStringAttribute ("value");
        EXPECT_TRUE (text.trim().containsOnly ("0123456789.-+eE")) << text;
    }
}

TEST (HostStateNumbers, TheEditorScaleIsLimitedBeforeItIsNarrowed)
{
    // Cases in order: a scale once taken stays until another is taken.
    const struct { const char* uiSize; const char* saved; } cases[] {
        { "1.5junk", nullptr },      // no number: nothing stored
        { "0x1", nullptr },
        { "1e-400", nullptr },       // zero: nothing stored
        { "1e39", "2.0" },           // was dropped as infinite: the largest scale
        { "0.5", "0.75" },           // the smallest
        { "-4294967297", "0.75" },   // negative: left as it was
        { "1.25", "1.25" },
    };

    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto own = juce::String (ownBlobText (*plugin));
    ASSERT_FALSE (own.contains ("uiSize"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("uiSize=\"") + c.uiSize + "\"");
        restore (*plugin, own.replace ("presetBank=\"factory\"", juce::String ("presetBank=\"factory\" uiSize=\"") + c.uiSize + "\""));

        const auto saved = pluginStateXml (*plugin);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("uiSize"), c.saved != nullptr ? juce::String (c.saved) : juce::String());
    }
}
