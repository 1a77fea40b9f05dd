/*
 * Builds the help lines of the panel's controls and looks them up by identifier. `helpTexts` fills
 * one map on its first use, from fixed entries and from a table of seven bands whose lines are
 * composed by `bandHelpText`; `helpText` then searches that map. Titles and descriptions are put
 * together by `joinHelp`, so the separator is defined in one place.
 */
#include "HelpTexts.h"

#include "core/params/ParameterIds.h"

namespace vindral::ui
{
namespace
{
struct Band
{
    const char* title;
    const char* description;
};

// The order matters: a band's position here is also its index into the gain and shape identifier
// lists, so moving a row attaches its text to another knob.
constexpr Band bands[] {
    { "50 Hz", "sub and kick weight" },
    { "130 Hz", "bass body and warmth" },
    { "320 Hz", "low mids: fullness or mud" },
    { "800 Hz", "mids: body and honk" },
    { "2 kHz", "presence and bite" },
    { "5 kHz", "edge and clarity" },
    { "12.5 kHz", "air and sparkle" },
};
} // namespace

juce::String joinHelp (const juce::String& title, const juce::String& description)
{
    // The two escaped bytes are the UTF-8 form of the middle dot, so they must go through
    // `fromUTF8` to be read as one character.
    return title + juce::String::fromUTF8 (" \xc2\xb7 ") + description;
}

juce::String bandHelpText (int band)
{
    // Accepts 0 to 6; a negative or larger band yields an empty text instead of reading past the
    // table.
    if (! juce::isPositiveAndBelow (band, (int) std::size (bands)))
        return {};

    // Band 0 gives "50 Hz · boost or cut, -8 to +8: sub and kick weight. Right-click: shape".
    return joinHelp (bands[band].title,
                     juce::String ("boost or cut, -8 to +8: ") + bands[band].description + ". Right-click: shape");
}

const std::map<juce::String, juce::String>& helpTexts()
{
    // The language runs this initialiser once, even when several threads arrive together. The map
    // is const afterwards, so the returned reference stays valid and unchanged while the program
    // runs.
    static const std::map<juce::String, juce::String> texts = []
    {
        std::map<juce::String, juce::String> m;
        const auto add = [&m] (const char* id, const char* title, const char* description)
        {
            // `emplace` keeps the first entry for an identifier, so a second `add` with the same
            // one would be silently ignored.
            m.emplace (id, joinHelp (title, description));
        };

        add (kalvex::ids::inTrim, "INPUT", "level into the preamp and the EQ: more drive, more colour");
        add (kalvex::ids::outTrim, "OUTPUT", "output level");
        add (kalvex::ids::preamp, "PREAMP", "OFF: the passive network only. CLEAN: a light line amp. IRON: transformer and tube");
        add (kalvex::ids::eqIn, "EQ IN", "lit: the seven bands are in. Off: the preamp stays in the path, the EQ is out");
        add (kalvex::ids::stereo, "CHANNEL", "STEREO: one setting for both sides. L/R or M/S: two sets, pick A or B to edit");
        add (kalvex::ids::bypass, "BYPASS", "KALVEX EQ out of the path, delay compensated");
        add (kalvex::ids::step, "STEP", "the band knobs click in 1 dB steps, like the hardware detents");
        add (kalvex::ids::range, "RANGE", "8 dB: the full range. 4 dB: half the range on the same knob travel, for mastering");
        add (kalvex::ids::hpf, "HPF", "high-pass: off, 20, 40, 80 or 160 Hz, a gentle passive slope");
        add (kalvex::ids::lpf, "LPF", "low-pass: off, 20, 14, 9 or 6 kHz, a gentle passive slope");
        add (kalvex::ids::autoGain, "AUTO GAIN", "takes the INPUT trim and the curve's loudness back: judge the tone, not the level (fair A/B)");
        add (kalvex::ids::mix, "MIX", "blend the dry signal back in (parallel EQ), phase aligned");
        add (kalvex::ids::delta, "DELTA", "listen to only what KALVEX EQ adds and takes away");
        add (kalvex::ids::tolerance, "TOLERANCE", "component spread between the two sides: 0 is ideal, more feels wider");
        add (kalvex::ids::drive, "DRIVE", "how hard the preamp is hit: more colour, the same loudness");
        add (kalvex::ids::focus, "FOCUS", "0: wide bands that lean on each other. 50: the reference. 100: narrow, independent bands");
        add (kalvex::ids::os, "OS", "oversampling for the preamp and the coils: cleaner top end, more CPU");
        // This identifier is a literal rather than a parameter constant, so a lookup must spell it
        // exactly this way.
        add ("editset", "EDIT", "which band set the knobs edit: L or R in L/R, M or S in M/S");

        const auto shape = joinHelp ("SHAPE", "Wide spreads into the neighbours, Tight keeps to itself");

        // Adds four entries per band, a gain and a shape for each of the two sets: 7 * 4 = 28,
        // beside the 18 above. Both sets share the same wording.
        for (int b = 0; b < (int) std::size (bands); ++b)
        {
            const auto text = bandHelpText (b);
            m.emplace (kalvex::ids::gains (0)[(size_t) b], text);
            m.emplace (kalvex::ids::gains (1)[(size_t) b], text);
            m.emplace (kalvex::ids::shapes (1)[(size_t) b], shape);
            m.emplace (kalvex::ids::shapes (0)[(size_t) b], shape);
        }

        return m;
    }();

    return texts;
}

juce::String helpText (const juce::String& identifier)
{
    const auto& texts = helpTexts();

    // Searches with `find`, so an unknown identifier adds nothing to the map. A match is returned
    // as a copy.
    if (auto it = texts.find (identifier); it != texts.end())
        return it->second;

    return {};
}
} // namespace vindral::ui
