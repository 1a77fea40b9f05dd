/*
 * Builds the parameter list and converts values to text and back. createParameterLayout pairs each
 * identifier with a name, range, default and text functions, and creates it through the make
 * functions, which return the guarded kinds as JUCE base pointers. The numeric texts are rounded
 * to an integer first and then written by formatFixed, while number reads typed text back. Nothing
 * here keeps mutable state between calls.
 */
#include "ParameterLayout.h"
#include "GuardedParameters.h"
#include "ParameterIds.h"

namespace kalvex
{
juce::String bandLabel (int band)
{
    // An index outside the table is clamped: -1 gives "50" and 9 gives "12.5k".
    const auto hz = ids::bandFrequencies[(size_t) juce::jlimit (0, ids::numBands - 1, band)];

    if (hz < 1000.0)
        return juce::String ((int) hz);

    // 12500 is the one entry with a fraction to show. The exact comparison works because the table
    // holds the same literal, so changing that entry means changing this line too.
    return juce::String (hz / 1000.0, hz == 12500.0 ? 1 : 0) + "k";
}

juce::String formatFixed (juce::int64 n, int decimals, bool plusSign)
{
    // Work on the magnitude as unsigned so that the most negative value survives.
    const auto magnitude = n < 0 ? (juce::uint64) 0 - (juce::uint64) n : (juce::uint64) n;
    juce::String result;

    if (decimals <= 0)
    {
        result = juce::String (magnitude);
    }
    else
    {
        // The scale is 10 to the power of decimals and must fit 64 bits, which holds up to 19
        // decimals.
        juce::uint64 scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;

        // The padding keeps zeros right after the point: 105 with two decimals splits into 1 and 5
        // and gives "1.05", where unpadded digits would read "1.5".
        result = juce::String (magnitude / scale) + "."
               + juce::String (magnitude % scale).paddedLeft ('0', decimals);
    }

    // The sign comes from n, not from the whole part, so -5 with one decimal gives "-0.5" although
    // its whole part is 0.
    if (n < 0)
        return "-" + result;

    if (plusSign && n != 0)
        return "+" + result;

    return result;
}

// Rounds to tenths before the sign is chosen: -0.04 becomes 0 tenths and reads "0.0", never
// "-0.0". A tie such as 1.25 becomes 12 tenths and reads "+1.2".
juce::String formatSigned (const juce::String& unit, float value)
{
    // roundToInt rounds halves to even.
    auto result = formatFixed (juce::roundToInt (value * 10.0f), 1, true);

    if (unit.isNotEmpty())
        result << " " << unit;

    return result;
}

juce::String formatWhole (float value)
{
    return formatFixed (juce::roundToInt (value), 0, false);
}

// Reading stops after the number, so the formatters' own texts can be typed back: "+1.5 dB" gives
// 1.5 and "40 %" gives 40.
float number (const juce::String& text)
{
    return (float) text.getDoubleValue();
}

std::function<juce::String (float, int)> text (std::function<juce::String (float)> format)
{
    // The lambda owns the formatter, so it stays callable for as long as the parameter keeps it.
    return [format = std::move (format)] (float value, int /*maximumLength*/) { return format (value); };
}

juce::AudioParameterFloatAttributes signedOne (const juce::String& unit)
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction (text ([unit] (float v) { return formatSigned (unit, v); }))
                          .withValueFromStringFunction (number);

    // withLabel returns a changed copy, so the result has to be assigned back.
    if (unit.isNotEmpty())
        attributes = attributes.withLabel (unit);

    return attributes;
}

juce::AudioParameterFloatAttributes percentAttr()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("%")
        .withStringFromValueFunction (text ([] (float v) { return formatWhole (v) + " %"; }))
        .withValueFromStringFunction (number);
}

std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id, const juce::String& name,
                                                               juce::NormalisableRange<float> range, float defaultValue,
                                                               juce::AudioParameterFloatAttributes attributes)
{
    // The guard still works through the base pointer returned here, because setValue is virtual.
    return std::make_unique<FloatParameter> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                        std::move (attributes));
}

std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id, const juce::String& name,
                                                                 const juce::StringArray& choices, int defaultIndex,
                                                                 juce::AudioParameterChoiceAttributes attributes)
{
    return std::make_unique<ChoiceParameter> (juce::ParameterID { id, 1 }, name, choices, defaultIndex,
                                                         std::move (attributes));
}

std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id, const juce::String& name,
                                                             bool defaultValue, juce::AudioParameterBoolAttributes attributes)
{
    return std::make_unique<BoolParameter> (juce::ParameterID { id, 1 }, name, defaultValue,
                                                       std::move (attributes));
}

// The order of the add calls is the order the host sees: 14 gains, 14 shapes, then 17 single
// parameters, which makes the 45 of ids::numParameters.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Interval 0 means no snapping and skew 1 an even spread, so 0 in a range of -24 to 24 sits at
    // normalised 0.5.
    const auto linear = [] (float lo, float hi) { return juce::NormalisableRange<float> (lo, hi, 0.0f, 1.0f); };
    const juce::String setPrefix[2] { "A ", "B " };

    // The set is the outer loop, so all seven A bands come before the first B band.
    for (int set = 0; set < 2; ++set)
        for (int band = 0; band < ids::numBands; ++band)
            layout.add (makeFloatParameter (ids::gains (set)[(size_t) band], setPrefix[set] + bandLabel (band),
                                            linear (-8.0f, 8.0f), 0.0f, signedOne()));

    // The choices stand in the order of shapeFactors, and index 1, "Normal", has the factor 1.0.
    // Hosts automate the normalised value: index 1 is 0.5 among three choices but 0.333 among
    // four, so adding a choice shifts recorded automation.
    for (int set = 0; set < 2; ++set)
        for (int band = 0; band < ids::numBands; ++band)
            layout.add (makeChoiceParameter (ids::shapes (set)[(size_t) band],
                                             setPrefix[set] + bandLabel (band) + " Shape",
                                             { "Wide", "Normal", "Tight" }, 1));

    layout.add (makeFloatParameter (ids::inTrim, "Input", linear (-24.0f, 24.0f), 0.0f, signedOne ("dB")));
    layout.add (makeFloatParameter (ids::outTrim, "Output", linear (-24.0f, 24.0f), 0.0f, signedOne ("dB")));
    layout.add (makeChoiceParameter (ids::preamp, "Preamp", { "Off", "Clean", "Iron" }, 1));
    layout.add (makeBoolParameter (ids::eqIn, "EQ In", true));
    layout.add (makeChoiceParameter (ids::stereo, "Stereo", { "Stereo", "L/R", "M/S" }, 0));
    layout.add (makeBoolParameter (ids::bypass, "Bypass", false));
    layout.add (makeBoolParameter (ids::step, "Step", false));
    layout.add (makeChoiceParameter (ids::range, "Range", { "8 dB", "4 dB" }, 0));
    layout.add (makeChoiceParameter (ids::hpf, "HPF", { "Off", "20 Hz", "40 Hz", "80 Hz", "160 Hz" }, 0));
    layout.add (makeChoiceParameter (ids::lpf, "LPF", { "Off", "20 kHz", "14 kHz", "9 kHz", "6 kHz" }, 0));
    layout.add (makeBoolParameter (ids::autoGain, "Auto-gain", false));
    layout.add (makeFloatParameter (ids::mix, "Mix", linear (0.0f, 100.0f), 100.0f, percentAttr()));
    layout.add (makeBoolParameter (ids::delta, "Delta", false));
    layout.add (makeFloatParameter (ids::tolerance, "Tolerance", linear (0.0f, 100.0f), 0.0f, percentAttr()));
    // Runs from 0 to 100 like the percentages but shows a bare number, hence its own attributes
    // instead of percentAttr.
    layout.add (makeFloatParameter (ids::focus, "Focus", linear (0.0f, 100.0f), 50.0f,
                                    juce::AudioParameterFloatAttributes()
                                        .withStringFromValueFunction (text (formatWhole))
                                        .withValueFromStringFunction (number)));
    layout.add (makeFloatParameter (ids::drive, "Drive", linear (-12.0f, 12.0f), 0.0f, signedOne ("dB")));
    // The default is an index into the list, so 1 selects "2x".
    layout.add (makeChoiceParameter (ids::os, "Oversampling", { "1x", "2x", "4x" }, 1));

    return layout;
}
} // namespace kalvex
