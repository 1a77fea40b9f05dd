#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

/** Checks on text that comes from outside the plug-in (host state, preset and
    settings files, network answers) before any of it reaches JUCE's text parsers.

    JUCE's XML parser can loop forever on bytes that are not valid UTF-8 (it steps its
    character pointer forwards over stray continuation bytes and back again), and its
    JSON parser walks text the same way. Every outside text is therefore checked with
    `isValidUtf8` first and refused as unreadable when it fails.

    Any thread; nothing here allocates but appendUtf8, which grows its string.
*/
namespace velk::text
{
/** True when every one of the bytes is well-formed UTF-8 by JUCE's own rule
    (`juce::CharPointer_UTF8::isValidString`). Zero bytes are taken as ordinary
    characters, so nothing after one escapes the check. No bytes at all are valid. */
bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

/** The same check over a whole memory block. */
bool isValidUtf8 (const juce::MemoryBlock& bytes) noexcept;

/** The same check over the bytes a juce::String holds (up to its terminating zero),
    for a String made from raw bytes without a check (juce::String::fromUTF8 keeps
    them as they are). Check received bytes before they become a String where you
    can: readEntireStreamAsString and createStringFromData silently turn text that is
    not UTF-8 into Windows-1252, which then passes this check. */
bool isValidUtf8 (const juce::String& text) noexcept;

/** Decodes the character that begins at p, by the strict rule of RFC 3629: shortest
    form only, no surrogate halves, nothing above U+10FFFF. Returns the number of bytes
    it takes (1 to 4) and sets `character`; 0 when p is at end or the bytes there are
    no such character. The text readers take their characters through this, so that
    no byte sequence can stand for a character other than the one it plainly encodes
    (JUCE's own decoding reads overlong forms such as C0 BC as '<'). */
int readUtf8Character (const char* p, const char* end, juce::juce_wchar& character) noexcept;

/** Appends the UTF-8 form of one character (a code point up to U+10FFFF; the readers
    never hand it another) to the string. */
void appendUtf8 (std::string& out, juce::uint32 character);
} // namespace velk::text
