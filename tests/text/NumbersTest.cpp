// Numbers read from outside text: the whole text is the number, and a value out of
// range is refused, never wrapped into range.

#include "core/text/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using velk::text::parseDecimal;
using velk::text::parseFlag;
using velk::text::parseWhole;

namespace
{
constexpr auto inf = std::numeric_limits<double>::infinity();
constexpr auto int64Min = std::numeric_limits<juce::int64>::min();
constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
} // namespace

// A row with std::nullopt must be refused, while a number too large or too small for a double
// still counts as read and comes back as infinity or zero. A parser that stops at the first odd
// character would fail on rows such as "4x" and "1e5.5".
TEST (Numbers, DecimalsAreReadWholeOrNotAtAll)
{
    const struct { const char* text; std::optional<double> value; } cases[] {
        { "0", 0.0 },
        { "-2.5", -2.5 },
        { "+4", 4.0 },
        { " \t4.0\r\n", 4.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "-.5e1", -5.0 },
        { "1e3", 1000.0 },
        { "1E-2", 0.01 },
        { "1e+2", 100.0 },
        { "2147483648", 2147483648.0 },                         // 2^31
        { "4294967297", 4294967297.0 },                         // 2^32 + 1
        { "18446744073709551617", 18446744073709551617.0 },     // 2^64 + 1
        { "0.1000000000000000055511151231257827021181583404541015625", 0.1 },
        { "1e400", inf },                                       // beyond a double: infinite, never wrapped
        { "-1e400", -inf },
        { "1e4294967297", inf },                                // the exponent does not wrap to 1
        { "1e-4294967297", 0.0 },                               // nor to -1
        { "1e-400", 0.0 },
        { "0.0000000000000000000000001e400", inf },
        { "100000000000000000000000000e-400", 0.0 },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "-", std::nullopt },
        { "+", std::nullopt },
        { ".", std::nullopt },
        { "-.", std::nullopt },
        { "e5", std::nullopt },
        { "1e", std::nullopt },
        { "1e+", std::nullopt },
        { "0x10", std::nullopt },                               // hexadecimal
        { "0x1p3", std::nullopt },
        { "1.2.3", std::nullopt },
        { "1-2", std::nullopt },
        { "--1", std::nullopt },
        { "+-1", std::nullopt },
        { "4x", std::nullopt },                                 // trailing junk
        { "x4", std::nullopt },                                 // leading junk
        { "1 2", std::nullopt },
        { "1,5", std::nullopt },
        { "1e5.5", std::nullopt },
        { "inf", std::nullopt },
        { "-Infinity", std::nullopt },
        { "nan", std::nullopt },
        { "\xef\xbc\x91", std::nullopt },                       // a full-width digit one
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The last row holds bytes above 127, which juce::String's plain const char* constructor
        // does not take as UTF-8, so the text is decoded explicitly.
        const auto read = parseDecimal (juce::String::fromUTF8 (c.text));
        // This has to be an ASSERT: it leaves the test on a mismatch, so *read below is not
        // reached with an empty optional.
        ASSERT_EQ (read.has_value(), c.value.has_value());

        if (c.value.has_value())
        {
            // The comparison is exact, with no tolerance, so the parser must round to the same
            // double as the compiler does for the literal. The long 0.1000… row spells out the
            // full value of the double nearest to 0.1.
            EXPECT_EQ (*read, *c.value);
            // 0.0 and -0.0 compare equal, so only the sign bit shows that "1e-400" gave a positive
            // zero.
            EXPECT_EQ (std::signbit (*read), std::signbit (*c.value));
        }
    }
}

TEST (Numbers, WholeNumbersOutsideTheirRangeAreRefusedNotWrapped)
{
    // Both limits are inclusive: "0" and "000119" pass for 0 to 119, while "-1" and "120" fail.
    // The rows using int64Min and int64Max check the last value that fits and the first that does
    // not, on either side.
    const struct { const char* text; juce::int64 minimum, maximum; std::optional<juce::int64> value; } cases[] {
        { "74", 0, 119, 74 },
        { " +74 ", 0, 119, 74 },
        { "0", 0, 119, 0 },
        { "-0", 0, 119, 0 },
        { "000119", 0, 119, 119 },
        { "120", 0, 119, std::nullopt },
        { "-1", 0, 119, std::nullopt },
        { "2147483648", 0, 119, std::nullopt },                 // 2^31: an int would wrap to -2^31
        { "4294967297", 0, 119, std::nullopt },                 // 2^32 + 1: an int would wrap to 1
        { "4294967370", 0, 119, std::nullopt },                 // 2^32 + 74: an int would wrap to 74
        { "18446744073709551617", 0, 119, std::nullopt },       // 2^64 + 1
        { "-4294967295", 0, 119, std::nullopt },                // an int would wrap to 1
        { "7.4e1", 0, 119, std::nullopt },                      // exponent form
        { "74.0", 0, 119, std::nullopt },
        { "1e2", 0, 119, std::nullopt },
        { "0x4A", 0, 119, std::nullopt },                       // hexadecimal
        { "74abc", 0, 119, std::nullopt },
        { "abc74", 0, 119, std::nullopt },
        { "7 4", 0, 119, std::nullopt },
        { "", 0, 119, std::nullopt },
        { "-", 0, 119, std::nullopt },
        { "9223372036854775807", int64Min, int64Max, int64Max },
        { "9223372036854775808", int64Min, int64Max, std::nullopt },
        { "-9223372036854775808", int64Min, int64Max, int64Min },
        { "-9223372036854775809", int64Min, int64Max, std::nullopt },
        { "99999999999999999999", int64Min, int64Max, std::nullopt },
        { "000000000000000000000000000000000000042", int64Min, int64Max, 42 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Two empty optionals compare equal, so this one check covers both refusals and values.
        EXPECT_EQ (parseWhole (c.text, c.minimum, c.maximum), c.value);
    }
}

// Any whole number other than zero is true, however long. 2^64 does not fit in 64 bits and is
// still expected to be true, so a flag cannot simply be read through parseWhole's range.
TEST (Numbers, FlagsAreTrueFalseOrWholeNumbers)
{
    const struct { const char* text; std::optional<bool> value; } cases[] {
        { "1", true },
        { "0", false },
        { "000", false },
        { " 1 ", true },
        { "true", true },
        { "TRUE", true },
        { "False", false },
        { "4294967296", true },       // 2^32: getIntValue wraps it to 0, false
        { "18446744073709551616", true },
        { "-1", true },
        { "", std::nullopt },
        { "yes", std::nullopt },
        { "1.0", std::nullopt },
        { "2abc", std::nullopt },
        { "0x1", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The optionals are compared as a whole, which keeps a flag read as false ("0") apart from
        // text that is no flag ("").
        EXPECT_EQ (parseFlag (c.text), c.value);
    }
}

TEST (Numbers, VarsHoldingNumbersOrText)
{
    using velk::text::decimalFrom;
    using velk::text::wholeFrom;

    EXPECT_EQ (decimalFrom (juce::var (3)), 3.0);
    EXPECT_EQ (decimalFrom (juce::var ((juce::int64) 4294967297)), 4294967297.0);
    EXPECT_EQ (decimalFrom (juce::var (-2.5)), -2.5);
    // A bool counts as a number here, but wholeFrom refuses the same var further down.
    EXPECT_EQ (decimalFrom (juce::var (true)), 1.0);
    EXPECT_EQ (decimalFrom (juce::var ("1e3")), 1000.0);
    EXPECT_EQ (decimalFrom (juce::var ("1e3x")), std::nullopt);
    // A void var converts to 0.0 through JUCE's own cast; here it must stay distinguishable from a
    // real zero.
    EXPECT_EQ (decimalFrom (juce::var()), std::nullopt);
    EXPECT_EQ (decimalFrom (juce::var (juce::Array<juce::var> { 1, 2 })), std::nullopt);

    EXPECT_EQ (wholeFrom (juce::var (74), 0, 119), 74);
    EXPECT_EQ (wholeFrom (juce::var ((juce::int64) 4294967297), 0, 119), std::nullopt);
    // A double without a fraction passes as a whole number, although the text "74.0" is refused by
    // parseWhole.
    EXPECT_EQ (wholeFrom (juce::var (74.0), 0, 119), 74);
    EXPECT_EQ (wholeFrom (juce::var (74.5), 0, 119), std::nullopt);
    // Casting a double this large to an integer is undefined in C++, so the range has to be
    // checked before any conversion.
    EXPECT_EQ (wholeFrom (juce::var (1e300), 0, 119), std::nullopt);
    // This is 2^63, one more than int64Max. Converted to double, int64Max rounds up to the same
    // 2^63, so a plain "<= (double) maximum" test would let it through.
    EXPECT_EQ (wholeFrom (juce::var (9223372036854775808.0), int64Min, int64Max), std::nullopt);
    EXPECT_EQ (wholeFrom (juce::var ("4294967297"), 0, 119), std::nullopt);
    EXPECT_EQ (wholeFrom (juce::var (" 7 "), 0, 119), 7);
    EXPECT_EQ (wholeFrom (juce::var (true), 0, 119), std::nullopt);
    EXPECT_EQ (wholeFrom (juce::var(), 0, 119), std::nullopt);
}
