/*
 * Turns JSON text into a juce::var in two passes over the same bytes. readJson first checks that
 * the text is strict UTF-8, then hands the byte range to a Reader, whose cursor moves forwards
 * through it. The Reader is a state machine: each turn of its loop handles a token according to
 * what may come next, and finished values go into the container on top of a stack. Scalars are
 * read by helpers that advance the same cursor and report failure as a bool, since a void var is
 * also what null gives. Any failure drops the whole partial tree.
 */
#include "JsonReader.h"

#include "Utf8.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace velk::text
{
namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    // Good for one read(), since the cursor is not rewound. It borrows the bytes, so the string
    // they belong to must outlive it.
    class Reader
    {
    public:
        Reader (const char* start, const char* finish) noexcept : p (start), end (finish) {}

        juce::var read()
        {
            skipSpace();

            // A bare scalar such as 12 is refused here, so below this point a scalar has a
            // container to go into.
            if (p == end || (*p != '{' && *p != '['))
                return {};

            // What the next token may be.
            enum class Expect { value, firstMember, member, firstElement, separator };
            // An object goes firstMember, value, separator, then member, value, separator for each
            // further member. An array goes firstElement, value, separator, then value, separator.
            auto expect = Expect::value;
            juce::var result;

            for (;;)
            {
                skipSpace();

                if (p == end)
                    return {};

                // Void until a value is complete, but null is void too, so control flow tells them
                // apart: a case that completes a value breaks out of the switch to be stored
                // below, one that only moves the state on continues the loop.
                juce::var finished;

                switch (expect)
                {
                    case Expect::firstMember:
                        if (*p == '}')
                        {
                            ++p;
                            finished = close();
                            break;
                        }
                        // The two states differ only in allowing '}', so {} is accepted while
                        // {"a":1,} is refused: after a comma a quote must follow.
                        [[fallthrough]];

                    case Expect::member:
                    {
                        if (*p != '"' || ! readString())
                            return {};

                        if (text.empty())
                            return {}; // JUCE takes no member without a name

                        // Kept in the object's own stack entry, so it survives while a nested
                        // value is read. In {"a":{"b":1}} the outer entry still holds a when the
                        // inner object closes.
                        open.back().name = juce::Identifier (juce::String::fromUTF8 (text.data(), (int) text.size()));
                        skipSpace();

                        if (p == end || *p != ':')
                            return {};

                        ++p;
                        expect = Expect::value;
                        continue;
                    }

                    case Expect::firstElement:
                        if (*p == ']')
                        {
                            ++p;
                            finished = close();
                            break;
                        }

                        // Nothing is consumed: the same character is looked at again as a value.
                        // After a comma the state is value directly, so the ']' in [1,] reaches
                        // readScalar and is refused.
                        expect = Expect::value;
                        continue;

                    case Expect::separator:
                    {
                        const auto isObject = open.back().isObject;

                        if (*p == ',')
                        {
                            ++p;
                            expect = isObject ? Expect::member : Expect::value;
                            continue;
                        }

                        // The bracket must match the innermost container, so [1} fails here.
                        if (*p != (isObject ? '}' : ']'))
                            return {};

                        ++p;
                        finished = close();
                        break;
                    }

                    case Expect::value:
                    {
                        if (*p == '{' || *p == '[')
                        {
                            // Tested before the push, so with a limit of 32 the 33rd bracket open
                            // at once is refused before anything is allocated for it.
                            if ((int) open.size() >= maxJsonDepth)
                                return {};

                            const bool isObject = *p++ == '{';
                            open.push_back ({ isObject ? juce::var (new juce::DynamicObject()) : juce::var (juce::Array<juce::var>()),
                                              isObject, {} });
                            expect = isObject ? Expect::firstMember : Expect::firstElement;
                            continue;
                        }

                        if (! readScalar (finished))
                            return {};

                        break;
                    }
                }

                // close() has already popped a finished container, so an empty stack means the
                // root itself has just closed. Otherwise the top entry is the parent of the
                // finished value, whether that was a scalar or a container.
                if (open.empty())
                {
                    result = std::move (finished);
                    break;
                }

                auto& container = open.back();

                if (container.isObject)
                    container.value.getDynamicObject()->setProperty (container.name, std::move (finished));
                else
                    container.value.getArray()->add (std::move (finished));

                expect = Expect::separator;
            }

            skipSpace();
            // Only white space may follow the root; {} {} is refused although its first object was
            // read in full.
            return p == end ? result : juce::var();
        }

    private:
        struct Open
        {
            juce::var value;
            bool isObject;
            juce::Identifier name; // the member whose value comes next
        };

        const char* p;
        const char* const end;
        std::vector<Open> open;
        // Shared by member names and string values. Each readString() overwrites it, so its
        // content must be copied out before the next call.
        std::string text; // the string being read

        void skipSpace() noexcept
        {
            while (p != end && isSpace (*p))
                ++p;
        }

        juce::var close()
        {
            // Moved out before the pop, which destroys the stack entry.
            auto value = std::move (open.back().value);
            open.pop_back();
            return value;
        }

        // Leaves the cursor alone on a mismatch, so the caller can try the next word. It doesn't
        // look at what follows: in [truex] the word is taken and the x then fails as a separator.
        bool matches (const char* word) noexcept
        {
            const auto length = std::strlen (word);

            if ((size_t) (end - p) < length || std::memcmp (p, word, length) != 0)
                return false;

            p += length;
            return true;
        }

        // The caller has made sure that a character is left to look at.
        bool readScalar (juce::var& out)
        {
            if (*p == '"')
            {
                if (! readString())
                    return false;

                out = juce::String::fromUTF8 (text.data(), (int) text.size());
                return true;
            }

            if (*p == '-' || isDigit (*p))
                return readNumber (out);

            if (matches ("true"))  { out = true;  return true; }
            if (matches ("false")) { out = false; return true; }
            if (matches ("null"))  { out = juce::var(); return true; }

            return false;
        }

        /** Four hexadecimal digits of a \u escape. */
        bool readHex4 (juce::uint32& unit) noexcept
        {
            if (end - p < 4)
                return false;

            unit = 0;

            for (int i = 0; i < 4; ++i)
            {
                // The detour through unsigned char keeps a byte of 0x80 or more from being
                // sign-extended into a huge character value.
                const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p++);

                if (digit < 0)
                    return false;

                unit = (unit << 4) | (juce::uint32) digit;
            }

            return true;
        }

        /** At the opening quote: reads the string's characters into `text`. */
        bool readString()
        {
            ++p;
            text.clear();

            for (;;)
            {
                const auto* start = p;

                // Copies plain runs in one piece. Without the unsigned cast, bytes of multi-byte
                // characters would be negative where char is signed, and would pass for control
                // characters.
                while (p != end && *p != '"' && *p != '\\' && (unsigned char) *p >= 0x20)
                    ++p;

                text.append (start, (size_t) (p - start));

                if (p == end || (unsigned char) *p < 0x20)
                    return false;

                if (*p++ == '"')
                    return true;

                if (p == end)
                    return false;

                switch (*p++)
                {
                    case '"':  text += '"';  break;
                    case '\\': text += '\\'; break;
                    case '/':  text += '/';  break;
                    case 'b':  text += '\b'; break;
                    case 'f':  text += '\f'; break;
                    case 'n':  text += '\n'; break;
                    case 'r':  text += '\r'; break;
                    case 't':  text += '\t'; break;

                    case 'u':
                    {
                        juce::uint32 unit;

                        // A zero would end the juce::String early, and a low surrogate can't come
                        // first.
                        if (! readHex4 (unit) || unit == 0 || (unit >= 0xdc00 && unit <= 0xdfff))
                            return false;

                        if (unit >= 0xd800 && unit <= 0xdbff)
                        {
                            // A high surrogate stands only as the first of a pair.
                            juce::uint32 low;

                            if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                                return false;

                            p += 2;

                            if (! readHex4 (low) || low < 0xdc00 || low > 0xdfff)
                                return false;

                            unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                        }

                        appendUtf8 (text, unit);
                        break;
                    }

                    default:
                        return false;
                }
            }
        }

        /** -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? */
        bool readNumber (juce::var& out)
        {
            const bool negative = *p == '-';
            p += negative ? 1 : 0;

            const auto* digits = p;

            if (p == end || ! isDigit (*p))
                return false;

            // A leading zero stands alone: for 012 the cursor stops at the 1, which the separator
            // state then refuses.
            if (*p == '0')
                ++p;
            else
                while (p != end && isDigit (*p))
                    ++p;

            const auto* integerEnd = p;
            bool isWhole = true;

            if (p != end && *p == '.')
            {
                ++p;
                isWhole = false;

                if (p == end || ! isDigit (*p))
                    return false;

                while (p != end && isDigit (*p))
                    ++p;
            }

            if (p != end && (*p == 'e' || *p == 'E'))
            {
                ++p;
                isWhole = false;

                if (p != end && (*p == '+' || *p == '-'))
                    ++p;

                if (p == end || ! isDigit (*p))
                    return false;

                // Leading zeros don't count towards the four digits, so 1e0000012 is still read.
                while (p != end && *p == '0')
                    ++p;

                // Beyond four digits a number is zero or infinite whatever else it says
                // (and JUCE's reading of the exponent would overflow).
                for (int digits = 0; p != end && isDigit (*p); ++p)
                    if (++digits > 4)
                        return false;
            }

            // Decided by form, not value: 1.0 and 1e2 become doubles.
            if (isWhole)
            {
                juce::uint64 magnitude = 0;

                for (const auto* d = digits; d != integerEnd; ++d)
                {
                    const auto digit = (juce::uint64) (*d - '0');

                    // Tested before the step so that the product can't wrap. After
                    // 922337203685477580 a final 7 just fits and an 8 is refused. The bound also
                    // keeps the negation below within int64.
                    if (magnitude > ((juce::uint64) std::numeric_limits<juce::int64>::max() - digit) / 10)
                        return false;

                    magnitude = magnitude * 10 + digit;
                }

                // As JUCE makes it: an int below 2^31 in magnitude, else an int64.
                const auto value = negative ? -(juce::int64) magnitude : (juce::int64) magnitude;
                // 2147483647 gives an int and 2147483648 an int64; the sign plays no part, so
                // -2147483648 is an int64 as well.
                out = (magnitude >> 31) != 0 ? juce::var (value) : juce::var ((int) value);
                return true;
            }

            // The number read as JUCE reads it, from its digits, then negated.
            const juce::String lexeme { juce::CharPointer_UTF8 (digits), juce::CharPointer_UTF8 (p) };
            // A named pointer, because readDoubleValue takes it by reference and advances it.
            auto from = lexeme.getCharPointer();
            const auto value = juce::CharacterFunctions::readDoubleValue (from);
            out = negative ? -value : value;
            return true;
        }
    };
} // namespace

juce::var readJson (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto* end = bytes + std::strlen (bytes);

    // Done before parsing because the Reader compares single bytes: in valid UTF-8 a quote or
    // backslash byte can't be part of a longer character.
    for (const auto* p = bytes; p < end;)
    {
        if ((unsigned char) *p < 0x80)
        {
            ++p;
            continue;
        }

        juce::juce_wchar c;
        const auto length = readUtf8Character (p, end, c);

        if (length == 0)
            return {};

        p += length;
    }

    return Reader (bytes, end).read();
}
} // namespace velk::text
