#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Numbers read from outside text: host state, preset files, the settings file, the
    update answer.

    JUCE's own conversions (String::getIntValue, getDoubleValue, var's casts) read the
    leading part of a text and ignore the rest, and wrap what does not fit: "4294967297"
    becomes 1 as an int, "1e4294967297" becomes 10 as a double. Here the whole text must
    be the number, and its value is checked against the range the caller asks for
    before anything narrows it, so an out-of-range value is refused, never wrapped.

    Plain ASCII only: decimal digits, '.', 'e' or 'E' and signs, with optional white
    space (space, tab, CR, LF) around the number. No hexadecimal, no "inf" or "nan",
    no digit separators. Any thread; locale-independent.
*/
namespace velk::text
{
/** A decimal number: an optional sign, digits with an optional decimal point (or a
    point followed by digits), an optional exponent ('e' or 'E', an optional sign,
    digits). The value is the nearest double; a number too large for a double gives
    infinity (with its sign), one too small for the smallest double zero. Nothing when
    the text is no such number. */
std::optional<double> parseDecimal (juce::StringRef text);

/** A whole decimal number (an optional sign and digits) that lies within
    [minimum, maximum]. Nothing when the text is no such number or its value lies
    outside, however many digits it has. */
std::optional<juce::int64> parseWhole (juce::StringRef text, juce::int64 minimum, juce::int64 maximum);

/** A switch as JUCE stores one in text: "true" or "false" (any letter case), or a whole
    number, true unless it is zero (of any length: "4294967296" is true). Nothing for
    any other text. */
std::optional<bool> parseFlag (juce::StringRef text);

/** The number a var holds: an int, a 64-bit int, a double or a bool as it is, a text
    by `parseDecimal`. Nothing for any other var (void, an object, an array). */
std::optional<double> decimalFrom (const juce::var& value);

/** The whole number a var holds, within [minimum, maximum]: an int or a 64-bit int as
    it is, a double only when it is whole, a text by `parseWhole`. Nothing for anything
    else, and for a value outside the range. */
std::optional<juce::int64> wholeFrom (const juce::var& value, juce::int64 minimum, juce::int64 maximum);
} // namespace velk::text
