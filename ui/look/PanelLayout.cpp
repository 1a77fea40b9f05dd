/*
 * Supplies the panel's geometry from JSON that has been checked before anyone reads it. Text is
 * parsed, tested member by member and, if it fails, swapped whole for the built-in layout; nothing
 * is merged. The first call to layout() runs this chain and keeps the result, and layoutPoint and
 * layoutBox turn its arrays into JUCE geometry.
 */
#include "PanelLayout.h"

#include "BuiltInLayout.h"
#include "PanelResources.h"

namespace vindral::ui
{
namespace
{
// Booleans and numeric strings are refused, although a var would convert them to numbers.
bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

bool isNumberArray (const juce::var& v, int size)
{
    const auto* array = v.getArray();

    if (array == nullptr || array->size() != size)
        return false;

    for (const auto& element : *array)
        if (! isNumber (element))
            return false;

    return true;
}

// This copy is returned without passing isUsableLayout, so its text must gain any member added to
// that check.
const juce::var& builtInLayout()
{
    static const juce::var parsed = juce::JSON::parse (juce::String::fromUTF8 (builtInLayoutText));
    return parsed;
}
} // namespace

const juce::StringArray& layoutPartNames()
{
    // The order matters: isKnobPart takes the first eleven names, "input" to "focus", as the
    // knobs.
    static const juce::StringArray names {
        "input", "band0", "band1", "band2", "band3", "band4", "band5", "band6", "output", "drive", "focus",
        "preamp0", "preamp1", "preamp2", "stereo0", "stereo1", "stereo2", "eqin", "autogain",
        "hpf0", "hpf1", "hpf2", "hpf3", "hpf4", "step", "range0", "range1",
        "lpf0", "lpf1", "lpf2", "lpf3", "lpf4", "delta"
    };
    return names;
}

bool isKnobPart (const juce::String& partName)
{
    return layoutPartNames().indexOf (partName) >= 0 && layoutPartNames().indexOf (partName) < 11;
}

bool isUsableLayout (const juce::var& candidate)
{
    // A missing member reads as a void var, which fails the type checks, so no separate test for
    // presence is needed. The same holds for text that did not parse.
    if (! isNumberArray (candidate["door"], 4))
        return false;

    const auto& screen = candidate["screen"];

    if (! isNumberArray (screen["rect"], 4) || ! isNumberArray (screen["plot"], 2) || ! isNumberArray (screen["f"], 2)
        || ! isNumber (screen["db"]) || ! isNumber (screen["dbPx"]) || ! isNumber (screen["mid"]))
        return false;

    const auto& parts = candidate["parts"];

    for (const auto& name : layoutPartNames())
    {
        const auto& part = parts[juce::Identifier (name)];

        if (! isNumber (part["frames"]) || ! isNumberArray (part["centre"], 2) || ! isNumber (part["radius"])
            || ! isNumberArray (part["box"], 4))
            return false;

        if (isKnobPart (name) && ! isNumberArray (part["shadowBox"], 4))
            return false;
    }

    return true;
}

juce::var parseLayout (const juce::String& text)
{
    auto parsed = juce::JSON::parse (text);
    return isUsableLayout (parsed) ? parsed : builtInLayout();
}

juce::var loadLayout()
{
    int size = 0;

    if (const auto* data = findResourceByFileName ("ui_layout.json", size); data != nullptr && size > 0)
        return parseLayout (juce::String::fromUTF8 (data, size));

    return builtInLayout();
}

const juce::var& layout()
{
    static const juce::var parsed = loadLayout();
    return parsed;
}

juce::Point<float> layoutPoint (const juce::var& value)
{
    if (! isNumberArray (value, 2))
        return {};

    return { (float) value[0], (float) value[1] };
}

juce::Rectangle<float> layoutBox (const juce::var& value)
{
    if (! isNumberArray (value, 4))
        return {};

    // The last two numbers are a corner, not a size: [10, 20, 110, 70] becomes 100 x 50 at (10,
    // 20).
    const auto x1 = (float) value[0], y1 = (float) value[1];
    return { x1, y1, (float) value[2] - x1, (float) value[3] - y1 };
}
} // namespace vindral::ui
