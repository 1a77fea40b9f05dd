/*
 * Checks, decodes and encodes UTF-8. The isValidUtf8 overloads all end in the pointer and size
 * form, which leaves the rule to JUCE, while readUtf8Character applies its own stricter tests to
 * one character at a time. appendUtf8 goes the other way and checks nothing, so its callers must
 * pass a real code point.
 */
#include "Utf8.h"

#include <cstring>
#include <limits>

namespace velk::text
{
bool isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    // Comes before the null test, so an empty block without storage counts as valid.
    if (numBytes == 0)
        return true;

    if (data == nullptr)
        return false;

    // isValidString stops at a zero byte; check each zero-separated piece in turn. A
    // multi-byte sequence cut short by a zero byte fails inside its own piece.
    auto* p = static_cast<const char*> (data);
    auto* const end = p + numBytes;

    while (p < end)
    {
        auto* const zero = static_cast<const char*> (std::memchr (p, 0, (size_t) (end - p)));
        auto* const pieceEnd = zero != nullptr ? zero : end;

        // isValidString counts in int; no text of ours comes near 2 GiB.
        if ((size_t) (pieceEnd - p) > (size_t) std::numeric_limits<int>::max()
            || ! juce::CharPointer_UTF8::isValidString (p, (int) (pieceEnd - p)))
            return false;

        // Steps over the zero byte as well; otherwise the next piece would be empty and the loop
        // would stay where it is.
        p = pieceEnd + (zero != nullptr ? 1 : 0);
    }

    return true;
}

bool isValidUtf8 (const juce::MemoryBlock& bytes) noexcept
{
    return isValidUtf8 (bytes.getData(), bytes.getSize());
}

bool isValidUtf8 (const juce::String& text) noexcept
{
    const auto* raw = text.toRawUTF8();
    return isValidUtf8 (raw, std::strlen (raw));
}

int readUtf8Character (const char* p, const char* end, juce::juce_wchar& character) noexcept
{
    // On every return of 0 `character` is left as it was, so callers must test the length first.
    if (p == nullptr || p >= end)
        return 0;

    const auto first = (unsigned char) *p;

    if (first < 0x80)
    {
        character = (juce::juce_wchar) first;
        return 1;
    }

    int length;
    juce::uint32 value, smallest;

    // The lead byte gives the length, its share of the bits and the smallest value that needs that
    // length. A stray continuation byte matches no pattern.
    if ((first & 0xe0) == 0xc0)      { length = 2; value = first & 0x1fu; smallest = 0x80; }
    else if ((first & 0xf0) == 0xe0) { length = 3; value = first & 0x0fu; smallest = 0x800; }
    else if ((first & 0xf8) == 0xf0) { length = 4; value = first & 0x07u; smallest = 0x10000; }
    else                             return 0;

    if (end - p < length)
        return 0;

    for (int i = 1; i < length; ++i)
    {
        const auto next = (unsigned char) p[i];

        if ((next & 0xc0) != 0x80)
            return 0;

        // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20ac.
        value = (value << 6) | (next & 0x3fu);
    }

    // C1 81 decodes to 0x41, which fits in one byte, and F4 90 80 80 to 0x110000; both are refused
    // here.
    if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;

    character = (juce::juce_wchar) value;
    return length;
}

void appendUtf8 (std::string& out, juce::uint32 v)
{
    // Six bits go into each continuation byte and the rest into the lead: 0xe9 gives C3 A9.
    if (v < 0x80)
    {
        out += (char) v;
    }
    else if (v < 0x800)
    {
        out += (char) (0xc0 | (v >> 6));
        out += (char) (0x80 | (v & 0x3f));
    }
    else if (v < 0x10000)
    {
        out += (char) (0xe0 | (v >> 12));
        out += (char) (0x80 | ((v >> 6) & 0x3f));
        out += (char) (0x80 | (v & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (v >> 18));
        out += (char) (0x80 | ((v >> 12) & 0x3f));
        out += (char) (0x80 | ((v >> 6) & 0x3f));
        out += (char) (0x80 | (v & 0x3f));
    }
}
} // namespace velk::text
