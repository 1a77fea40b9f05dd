/*
 * Pins the help line for each control identifier down to the character, so a change of wording in
 * the table behind helpText has to be repeated here. The first test compares the general controls
 * and the set A bands with literal text. The second derives the set B and shape identifiers from
 * the band names and checks them against set A, bandHelpText and one shared line. The last two
 * cover failed lookups, which give an empty string, and the separator that joinHelp puts between
 * title and description.
 */
#include "ui/look/HelpTexts.h"

#include <gtest/gtest.h>

namespace
{
// The bytes \xc2\xb7 are one character, U+00B7, in UTF-8. Going through fromUTF8 decodes them as
// such; a juce::String built straight from the const char* is meant for plain ASCII.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

TEST (HelpTexts, EveryControlHasItsExactText)
{
    // Holds 18 general identifiers and the seven set A bands, 25 in all. Set B and the shape
    // controls are left to the next test.
    const std::pair<const char*, const char*> table[] {
        { "inTrim", "INPUT \xc2\xb7 level into the preamp and the EQ: more drive, more colour" },
        { "outTrim", "OUTPUT \xc2\xb7 output level" },
        { "preamp", "PREAMP \xc2\xb7 OFF: the passive network only. CLEAN: a light line amp. IRON: transformer and tube" },
        { "eqIn", "EQ IN \xc2\xb7 lit: the seven bands are in. Off: the preamp stays in the path, the EQ is out" },
        { "stereo", "CHANNEL \xc2\xb7 STEREO: one setting for both sides. L/R or M/S: two sets, pick A or B to edit" },
        { "bypass", "BYPASS \xc2\xb7 KALVEX EQ out of the path, delay compensated" },
        { "step", "STEP \xc2\xb7 the band knobs click in 1 dB steps, like the hardware detents" },
        { "range", "RANGE \xc2\xb7 8 dB: the full range. 4 dB: half the range on the same knob travel, for mastering" },
        { "hpf", "HPF \xc2\xb7 high-pass: off, 20, 40, 80 or 160 Hz, a gentle passive slope" },
        { "lpf", "LPF \xc2\xb7 low-pass: off, 20, 14, 9 or 6 kHz, a gentle passive slope" },
        { "autoGain", "AUTO GAIN \xc2\xb7 takes the INPUT trim and the curve's loudness back: judge the tone, not the level (fair A/B)" },
        { "mix", "MIX \xc2\xb7 blend the dry signal back in (parallel EQ), phase aligned" },
        { "delta", "DELTA \xc2\xb7 listen to only what KALVEX EQ adds and takes away" },
        { "tolerance", "TOLERANCE \xc2\xb7 component spread between the two sides: 0 is ideal, more feels wider" },
        { "drive", "DRIVE \xc2\xb7 how hard the preamp is hit: more colour, the same loudness" },
        { "focus", "FOCUS \xc2\xb7 0: wide bands that lean on each other. 50: the reference. 100: narrow, independent bands" },
        { "os", "OS \xc2\xb7 oversampling for the preamp and the coils: cleaner top end, more CPU" },
        { "editset", "EDIT \xc2\xb7 which band set the knobs edit: L or R in L/R, M or S in M/S" },
        { "a50", "50 Hz \xc2\xb7 boost or cut, -8 to +8: sub and kick weight. Right-click: shape" },
        { "a130", "130 Hz \xc2\xb7 boost or cut, -8 to +8: bass body and warmth. Right-click: shape" },
        { "a320", "320 Hz \xc2\xb7 boost or cut, -8 to +8: low mids: fullness or mud. Right-click: shape" },
        { "a800", "800 Hz \xc2\xb7 boost or cut, -8 to +8: mids: body and honk. Right-click: shape" },
        { "a2k", "2 kHz \xc2\xb7 boost or cut, -8 to +8: presence and bite. Right-click: shape" },
        { "a5k", "5 kHz \xc2\xb7 boost or cut, -8 to +8: edge and clarity. Right-click: shape" },
        { "a12k", "12.5 kHz \xc2\xb7 boost or cut, -8 to +8: air and sparkle. Right-click: shape" },
    };

    for (const auto& [id, text] : table)
        EXPECT_EQ (vindral::ui::helpText (id), utf8 (text)) << id;
}

TEST (HelpTexts, SetBSharesSetATextsAndShapesShareOneText)
{
    // The order matters: the position in this array is also the index given to bandHelpText, so
    // "50" must be band 0 and "12k" band 6.
    const char* bands[] = { "50", "130", "320", "800", "2k", "5k", "12k" };
    const auto shape = utf8 ("SHAPE \xc2\xb7 Wide spreads into the neighbours, Tight keeps to itself");

    for (int b = 0; b < 7; ++b)
    {
        const juce::String band (bands[b]);
        EXPECT_EQ (vindral::ui::helpText ("b" + band), vindral::ui::helpText ("a" + band));
        EXPECT_EQ (vindral::ui::helpText ("b" + band), vindral::ui::bandHelpText (b));
        EXPECT_EQ (vindral::ui::helpText ("sa" + band), shape);
        EXPECT_EQ (vindral::ui::helpText ("sb" + band), shape);
    }

    // 25 texts from the table above, plus seven each for the "b", "sa" and "sb" prefixes: 25 + 21
    // = 46. A new control changes this count as well as the table.
    EXPECT_EQ (vindral::ui::helpTexts().size(), 46u);
}

TEST (HelpTexts, UnknownIdentifiersGiveNothing)
{
    // Near misses of real identifiers: wrong case ("Bypass", "A50", "editSet"), a cut-off "b130"
    // and a trailing space. They show that the lookup neither folds case, trims nor matches
    // prefixes.
    for (const char* id : { "Bypass", "", "A50", "b13", "editSet", "sa50 " })
        EXPECT_TRUE (vindral::ui::helpText (id).isEmpty()) << id;

    // The first index on either side of the valid range 0 to 6.
    EXPECT_TRUE (vindral::ui::bandHelpText (-1).isEmpty());
    EXPECT_TRUE (vindral::ui::bandHelpText (7).isEmpty());
}

TEST (HelpTexts, SeparatorIsSpaceMiddleDotSpace)
{
    EXPECT_EQ (vindral::ui::joinHelp ("T", "d"), utf8 ("T \xc2\xb7 d"));
    // With both parts empty only the separator is left: space, dot, space. That is three
    // characters, although the dot takes two bytes in UTF-8.
    EXPECT_EQ (vindral::ui::joinHelp ({}, {}).length(), 3);
    EXPECT_EQ (vindral::ui::joinHelp ({}, {})[1], (juce::juce_wchar) 0x00B7);
}
} // namespace
