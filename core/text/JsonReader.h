#pragma once

#include <juce_core/juce_core.h>

/** The one reader of JSON that comes from outside the plug-in (the update answer).

    It reads standard JSON (RFC 8259) in a single pass with an explicit stack of open
    objects and arrays, so no text can make it recurse, and it counts the nesting on
    the same tokens it builds from. The result is the juce::var that JUCE's own JSON
    parser makes of the same text: objects as DynamicObjects with their members in
    the order first given (a member given twice keeps its first place and its last
    value), arrays, strings, true/false, null as a void var, whole numbers as int when
    below 2^31 in magnitude and as int64 otherwise, other numbers as double read the
    way JUCE reads them. So JSON::toString writes the same text of it as of JUCE's
    parse, which the update answer's signature depends on.

    Refused, with a void result: anything JUCE reads beyond the standard (single-quoted
    strings, escapes other than the standard ones, raw control characters in strings,
    leading zeros, a sign without digits, text after the document), a lone surrogate
    escape or \u0000, a member without a name, a whole number beyond 64 bits, an
    exponent of more than four digits (the number could only be zero or infinite), text
    that is not strict UTF-8, and nesting deeper than `maxJsonDepth`. Linear in the
    size of the text. Any thread.
*/
namespace velk::text
{
/** Objects and arrays open at once; an update answer nests two deep. */
inline constexpr int maxJsonDepth = 32;

/** The document's top-level object or array, or a void var when the text is no JSON
    document this reader takes (see above). */
juce::var readJson (const juce::String& text);
} // namespace velk::text
