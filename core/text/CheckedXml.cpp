#include "CheckedXml.h"

#include "Utf8.h"

#include <limits>

namespace velk::text
{
std::unique_ptr<juce::XmlElement> parseCheckedXml (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! isValidUtf8 (data, numBytes))
        return nullptr;

    auto* text = static_cast<const char*> (data);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    const auto xml = juce::String::fromUTF8 (text, (int) numBytes);

    if (xml.containsIgnoreCase ("<!DOCTYPE") || xml.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    return juce::parseXML (xml);
}

std::unique_ptr<juce::XmlElement> parseCheckedXml (const juce::MemoryBlock& bytes)
{
    return parseCheckedXml (bytes.getData(), bytes.getSize());
}
} // namespace velk::text
