#include "Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace velk::text
{
namespace
{
    bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    /** The text's bytes without the white space around them. */
    std::string_view trimmed (juce::StringRef text) noexcept
    {
        const char* begin = text.text.getAddress();

        if (begin == nullptr)
            return {};

        const char* end = begin + std::strlen (begin);

        while (begin < end && isSpace (*begin))
            ++begin;

        while (end > begin && isSpace (end[-1]))
            --end;

        return { begin, (size_t) (end - begin) };
    }

    /** The trimmed text after its sign: the digits and what follows them. */
    struct Unsigned
    {
        bool negative = false;
        const char* p = nullptr;
        const char* end = nullptr;
    };

    Unsigned afterSign (juce::StringRef text) noexcept
    {
        const auto s = trimmed (text);
        Unsigned u { false, s.data(), s.data() + s.size() };

        if (u.p != u.end && (*u.p == '-' || *u.p == '+'))
            u.negative = *u.p++ == '-';

        return u;
    }

    /** An exponent is read up to this size and held there: far beyond any double. */
    constexpr long exponentLimit = 100000000;

    bool equalsIgnoringCase (std::string_view text, std::string_view word) noexcept
    {
        if (text.size() != word.size())
            return false;

        for (size_t i = 0; i < text.size(); ++i)
        {
            const auto c = text[i] >= 'A' && text[i] <= 'Z' ? (char) (text[i] - 'A' + 'a') : text[i];

            if (c != word[i])
                return false;
        }

        return true;
    }
} // namespace

std::optional<double> parseDecimal (juce::StringRef text)
{
    auto [negative, p, end] = afterSign (text);
    const char* const mantissa = p;

    // The place of the first significant digit relative to the decimal point, to tell an
    // overflow from an underflow should the conversion find the value out of range.
    long leadingZeros = 0, integerDigits = 0, significantInteger = 0;
    bool significantSeen = false;

    while (p < end && isDigit (*p))
    {
        significantSeen = significantSeen || *p != '0';
        significantInteger += significantSeen ? 1 : 0;
        ++integerDigits;
        ++p;
    }

    long fractionDigits = 0;

    if (p < end && *p == '.')
    {
        ++p;

        while (p < end && isDigit (*p))
        {
            if (! significantSeen && *p == '0')
                ++leadingZeros;
            else
                significantSeen = true;

            ++fractionDigits;
            ++p;
        }
    }

    if (integerDigits + fractionDigits == 0)
        return std::nullopt;

    long exponent = 0;

    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negativeExponent = p < end && *p == '-';

        if (p < end && (*p == '-' || *p == '+'))
            ++p;

        const char* const digits = p;

        while (p < end && isDigit (*p))
        {
            if (exponent < exponentLimit)
                exponent = exponent * 10 + (*p - '0');

            ++p;
        }

        if (p == digits)
            return std::nullopt;

        exponent = negativeExponent ? -exponent : exponent;
    }

    if (p != end)
        return std::nullopt;

    double value = 0.0;
    const auto [stop, error] = std::from_chars (mantissa, end, value, std::chars_format::general);

    if (stop != end)
        return std::nullopt; // cannot happen for text of the form checked above

    if (error == std::errc::result_out_of_range)
    {
        // The decimal exponent of the first significant digit says which way it fell out.
        const auto magnitude = (significantInteger > 0 ? significantInteger - 1 : -(leadingZeros + 1)) + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    else if (error != std::errc())
    {
        return std::nullopt;
    }

    return negative ? -value : value;
}

std::optional<juce::int64> parseWhole (juce::StringRef text, juce::int64 minimum, juce::int64 maximum)
{
    auto [negative, p, end] = afterSign (text);

    if (p == end)
        return std::nullopt;

    // The magnitude in 64 unsigned bits; anything beyond 2^63 is out of every range.
    constexpr auto beyond = (std::uint64_t) std::numeric_limits<juce::int64>::max() + 1;
    std::uint64_t magnitude = 0;
    bool tooLarge = false;

    for (; p < end; ++p)
    {
        if (! isDigit (*p))
            return std::nullopt;

        if (! tooLarge)
        {
            // Checked before the step, which could otherwise wrap the 64 bits themselves.
            tooLarge = magnitude > beyond / 10;
            magnitude = tooLarge ? magnitude : magnitude * 10 + (std::uint64_t) (*p - '0');
            tooLarge = tooLarge || magnitude > beyond;
        }
    }

    if (tooLarge || (! negative && magnitude == beyond))
        return std::nullopt;

    const auto value = negative ? (magnitude == beyond ? std::numeric_limits<juce::int64>::min()
                                                       : -(juce::int64) magnitude)
                                : (juce::int64) magnitude;

    if (value < minimum || value > maximum)
        return std::nullopt;

    return value;
}

std::optional<bool> parseFlag (juce::StringRef text)
{
    const auto s = trimmed (text);

    if (equalsIgnoringCase (s, "true"))
        return true;

    if (equalsIgnoringCase (s, "false"))
        return false;

    // A whole number of any length: true unless every digit is zero.
    auto digits = s;

    if (! digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix (1);

    if (digits.empty())
        return std::nullopt;

    bool nonZero = false;

    for (const auto c : digits)
    {
        if (! isDigit (c))
            return std::nullopt;

        nonZero = nonZero || c != '0';
    }

    return nonZero;
}

std::optional<double> decimalFrom (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return static_cast<double> (value);

    if (value.isString())
        return parseDecimal (value.toString());

    return std::nullopt;
}

std::optional<juce::int64> wholeFrom (const juce::var& value, juce::int64 minimum, juce::int64 maximum)
{
    std::optional<juce::int64> result;

    if (value.isInt() || value.isInt64())
    {
        result = static_cast<juce::int64> (value);
    }
    else if (value.isDouble())
    {
        // Compared as doubles first: converting one beyond the int64 range is undefined.
        const auto d = static_cast<double> (value);
        constexpr auto twoTo63 = 9223372036854775808.0;

        if (std::isfinite (d) && d == std::floor (d) && d >= -twoTo63 && d < twoTo63)
            result = (juce::int64) d;
    }
    else if (value.isString())
    {
        result = parseWhole (value.toString(), minimum, maximum);
    }

    if (result.has_value() && (*result < minimum || *result > maximum))
        return std::nullopt;

    return result;
}
} // namespace velk::text
