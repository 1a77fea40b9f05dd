#include "Utf8.h"

#include <cstring>
#include <limits>

namespace velk::text
{
bool isValidUtf8 (const void* data, size_t numBytes) noexcept
{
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
} // namespace velk::text
