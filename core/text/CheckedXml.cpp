#include "CheckedXml.h"

#include "Utf8.h"

#include <cstring>
#include <limits>

namespace velk::text
{
namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    /** One linear pass over the text that follows elements the way JUCE's parser does
        (comments, processing instructions, CDATA, quoted attribute values) and counts
        what it would build. True when the root element is closed within the limits. */
    class ShapeScan
    {
    public:
        ShapeScan (const char* textStart, size_t numBytes) noexcept
            : p (textStart), end (textStart + numBytes) {}

        bool withinLimits()
        {
            // Before the root: white space, the declaration, comments, instructions.
            for (;;)
            {
                skipSpace();

                if (p == end || *p != '<')
                    return false;

                if (startsWith ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else
                {
                    break;
                }
            }

            if (! readStartTag())
                return false;

            while (depth > 0)
            {
                // Text up to the next markup.
                while (p != end && *p != '<')
                    ++p;

                if (p == end)
                    return false; // cut short inside an element

                if (startsWith ("</"))
                {
                    if (! skipPast (">"))
                        return false;

                    --depth;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (startsWith ("<?") || startsWith ("<!"))
                {
                    // No instruction or declaration inside an element is ours, and
                    // JUCE's parser never returns from an instruction followed by text.
                    return false;
                }
                else if (! readStartTag())
                {
                    return false;
                }
            }

            return true;
        }

    private:
        bool startsWith (const char* s) const noexcept
        {
            const auto length = std::strlen (s);
            return (size_t) (end - p) >= length && std::memcmp (p, s, length) == 0;
        }

        /** Moves past the next occurrence of the marker; false when there is none. */
        bool skipPast (const char* marker) noexcept
        {
            const auto length = std::strlen (marker);

            for (; (size_t) (end - p) >= length; ++p)
            {
                if (std::memcmp (p, marker, length) == 0)
                {
                    p += length;
                    return true;
                }
            }

            p = end;
            return false;
        }

        void skipSpace() noexcept
        {
            while (p != end && isSpace (*p))
                ++p;
        }

        static bool isNameChar (char c) noexcept
        {
            return ! (isSpace (c) || c == '<' || c == '>' || c == '/' || c == '=' || c == '"' || c == '\'' || c == '&');
        }

        bool readName() noexcept
        {
            const auto* start = p;

            while (p != end && isNameChar (*p))
                ++p;

            return p != start;
        }

        /** At '<' of a start tag: reads the tag and its attributes. An element that
            stays open counts one level deeper. */
        bool readStartTag() noexcept
        {
            ++p;

            if (! readName() || ++elements > maxXmlElements)
                return false;

            for (int attributes = 0;;)
            {
                skipSpace();

                if (p == end)
                    return false;

                if (*p == '/')
                {
                    if (end - p < 2 || p[1] != '>')
                        return false;

                    p += 2;
                    return true;
                }

                if (*p == '>')
                {
                    ++p;
                    return ++depth <= maxXmlDepth;
                }

                if (! readName() || ++attributes > maxXmlAttributesPerElement)
                    return false;

                skipSpace();

                if (p == end || *p != '=')
                    return false;

                ++p;
                skipSpace();

                if (p == end || (*p != '"' && *p != '\''))
                    return false;

                const auto quote = *p++;

                while (p != end && *p != quote)
                    ++p;

                if (p == end)
                    return false;

                ++p;
            }
        }

        const char* p;
        const char* const end;
        int depth = 0;
        int elements = 0;
    };
} // namespace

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

    // Like JUCE's readers, the text ends at its first zero byte.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = (size_t) (zero - text);

    if (! ShapeScan (text, numBytes).withinLimits())
        return nullptr;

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
