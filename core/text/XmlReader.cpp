#include "XmlReader.h"

#include "Utf8.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace velk::text
{
namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    /** Bytes that end a name: markup, quotes, references and white space. Everything
        else is read into the name, which must then be an XML name as a whole. */
    bool endsName (char c) noexcept
    {
        return isSpace (c) || c == '=' || c == '/' || c == '>' || c == '<' || c == '"' || c == '\'' || c == '&'
            || c == '?' || c == '!' || c == '[' || c == ']';
    }

    /** The whole text is strict UTF-8 (checked once, so the reader below can step
        through it byte by byte: every byte of a multi-byte character is >= 0x80 and
        so can never be taken for markup). */
    bool isStrictUtf8 (const char* p, const char* end) noexcept
    {
        juce::juce_wchar c;

        while (p < end)
        {
            if ((unsigned char) *p < 0x80)
            {
                ++p;
                continue;
            }

            const auto length = readUtf8Character (p, end, c);

            if (length == 0)
                return false;

            p += length;
        }

        return true;
    }

    /** Reads one document. Every step consumes the text it looks at, so the whole
        read is one pass; open elements live on an explicit stack no deeper than
        `maxXmlDepth`. */
    class Reader
    {
    public:
        Reader (const char* start, const char* finish) noexcept : p (start), end (finish) {}

        std::unique_ptr<juce::XmlElement> read()
        {
            if (! skipMisc() || p == end || *p != '<')
                return {};

            if (! readStartTag())
                return {};

            while (! open.empty())
                if (! readContent())
                    return {};

            if (! skipMisc() || p != end)
                return {};

            return std::move (root);
        }

    private:
        /** An element whose closing tag has not come yet, with the children read so
            far (attached when it closes: JUCE appends to its child list by walking
            it, prepending costs nothing). */
        struct Open
        {
            std::unique_ptr<juce::XmlElement> element;
            const char* name;
            size_t nameLength;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        const char* p;
        const char* const end;
        std::vector<Open> open;
        std::unique_ptr<juce::XmlElement> root;
        int nodes = 0;

        std::string text;        // the text piece being read
        bool textCounts = false; // it holds more than white space
        std::string value;       // scratch for attribute values

        bool startsWith (const char* s) const noexcept
        {
            const auto length = std::strlen (s);
            return (size_t) (end - p) >= length && std::memcmp (p, s, length) == 0;
        }

        /** ASCII letters compared without their case, as JUCE reads entity names. */
        bool startsWithIgnoringCase (const char* s, size_t length) const noexcept
        {
            if ((size_t) (end - p) < length)
                return false;

            for (size_t i = 0; i < length; ++i)
            {
                const auto a = p[i], b = s[i];

                if (a != b && ! (((a | 0x20) == (b | 0x20)) && (b | 0x20) >= 'a' && (b | 0x20) <= 'z'))
                    return false;
            }

            return true;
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

        bool skipSpace() noexcept
        {
            const auto* start = p;

            while (p != end && isSpace (*p))
                ++p;

            return p != start;
        }

        /** White space, comments and processing instructions (the XML declaration
            among them), as allowed before and after the root. A document type
            declaration or any other "<!" is refused. */
        bool skipMisc() noexcept
        {
            for (;;)
            {
                skipSpace();

                if (startsWith ("<?"))
                {
                    p += 2;

                    if (! skipPast ("?>"))
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    p += 4;

                    if (! skipPast ("-->"))
                        return false;
                }
                else
                {
                    return ! startsWith ("<!");
                }
            }
        }

        bool countNode() noexcept
        {
            return ++nodes <= maxXmlElements;
        }

        /** Reads an XML name; false when what stands there is none. */
        bool readName (juce::String& name)
        {
            const auto* start = p;

            while (p != end && ! endsName (*p))
                ++p;

            if (p == start)
                return false;

            name = juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (p));
            return juce::XmlElement::isValidXmlName (name);
        }

        /** At '&': appends the character the reference stands for. */
        bool readReference (std::string& out)
        {
            ++p;

            if (p != end && *p == '#')
            {
                ++p;
                const bool hex = p != end && (*p == 'x' || *p == 'X');
                p += hex ? 1 : 0;

                juce::uint32 code = 0;
                int digits = 0;

                for (; p != end && *p != ';'; ++p, ++digits)
                {
                    const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                           : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

                    if (digit < 0)
                        return false;

                    code = code * (hex ? 16u : 10u) + (juce::uint32) digit;

                    if (code > 0x10ffff)
                        return false;
                }

                if (p == end || digits == 0 || code == 0 || (code >= 0xd800 && code <= 0xdfff))
                    return false;

                ++p;
                appendUtf8 (out, (juce::uint32) code);
                return true;
            }

            static constexpr struct { const char* name; char c; } predefined[] {
                { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' }
            };

            for (const auto& entity : predefined)
            {
                const auto length = std::strlen (entity.name);

                if (startsWithIgnoringCase (entity.name, length))
                {
                    p += length;
                    out += entity.c;
                    return true;
                }
            }

            return false;
        }

        /** At the opening quote of an attribute value: reads it into `value`. */
        bool readValue()
        {
            const auto quote = *p++;
            value.clear();

            for (;;)
            {
                const auto* start = p;

                while (p != end && *p != quote && *p != '&' && *p != '<')
                    ++p;

                value.append (start, (size_t) (p - start));

                if (p == end || *p == '<')
                    return false;

                if (*p == quote)
                {
                    ++p;
                    return true;
                }

                if (! readReference (value))
                    return false;
            }
        }

        /** At '<' of a start tag: reads the tag and its attributes; an element that
            stays open goes on the stack, an empty one to its parent at once. */
        bool readStartTag()
        {
            ++p;

            if ((int) open.size() >= maxXmlDepth || ! countNode())
                return false;

            const auto* nameStart = p;
            juce::String tag;

            if (! readName (tag))
                return false;

            Open element { std::make_unique<juce::XmlElement> (tag), nameStart, (size_t) (p - nameStart), {} };
            std::unordered_set<const void*> names; // attribute names are pooled: one pointer per name
            int attributes = 0;

            for (;;)
            {
                const auto spaced = skipSpace();

                if (p == end)
                    return false;

                if (*p == '/' || *p == '>')
                {
                    const bool empty = *p == '/';

                    if (empty && (end - p < 2 || p[1] != '>'))
                        return false;

                    p += empty ? 2 : 1;

                    if (! empty)
                        open.push_back (std::move (element));
                    else
                        adopt (std::move (element.element));

                    return true;
                }

                juce::String attributeName;

                if (! spaced || ! readName (attributeName) || ++attributes > maxXmlAttributesPerElement)
                    return false;

                skipSpace();

                if (p == end || *p != '=')
                    return false;

                ++p;
                skipSpace();

                if (p == end || (*p != '"' && *p != '\'') || ! readValue())
                    return false;

                const juce::Identifier name (attributeName);

                if (names.insert (name.getCharPointer().getAddress()).second)
                    element.element->setAttribute (name, juce::String::fromUTF8 (value.data(), (int) value.size()));
            }
        }

        /** A finished element: the root, or the next child of the innermost open one. */
        void adopt (std::unique_ptr<juce::XmlElement> element)
        {
            if (open.empty())
                root = std::move (element);
            else
                open.back().children.push_back (std::move (element));
        }

        /** Ends the text piece read so far: kept as a text element unless it is only
            white space. */
        bool endText()
        {
            if (textCounts)
            {
                if (! countNode())
                    return false;

                open.back().children.push_back (std::unique_ptr<juce::XmlElement> (
                    juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int) text.size()))));
            }

            text.clear();
            textCounts = false;
            return true;
        }

        /** Inside the innermost open element: reads the next piece of its content. */
        bool readContent()
        {
            if (p == end)
                return false; // cut short inside an element

            if (*p != '<')
                return readText();

            if (startsWith ("<!--"))
            {
                // Text runs on across a comment, as in JUCE's reader.
                p += 4;
                return skipPast ("-->");
            }

            if (! endText())
                return false;

            if (startsWith ("</"))
                return readEndTag();

            if (startsWith ("<![CDATA["))
            {
                p += 9;
                const auto* start = p;

                if (! skipPast ("]]>") || ! countNode())
                    return false;

                open.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (
                    juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (p - 3)))));
                return true;
            }

            if (startsWith ("<?"))
            {
                p += 2;
                return skipPast ("?>");
            }

            if (startsWith ("<!"))
                return false;

            return readStartTag();
        }

        /** Character data up to the next markup, references resolved, line ends made
            line feeds. */
        bool readText()
        {
            while (p != end && *p != '<')
            {
                if (*p == '&')
                {
                    const auto before = text.size();

                    if (! readReference (text))
                        return false;

                    for (auto i = before; i < text.size(); ++i)
                        textCounts = textCounts || ! isSpace (text[i]);

                    continue;
                }

                auto c = *p++;

                if (c == '\r')
                {
                    if (p != end && *p == '\n')
                        continue;

                    c = '\n';
                }

                text += c;
                textCounts = textCounts || ! isSpace (c);
            }

            return true;
        }

        /** At "</": the closing tag of the innermost open element, by its name. */
        bool readEndTag()
        {
            p += 2;
            auto& current = open.back();

            if ((size_t) (end - p) < current.nameLength || std::memcmp (p, current.name, current.nameLength) != 0)
                return false;

            p += current.nameLength;

            if (p != end && ! endsName (*p))
                return false;

            skipSpace();

            if (p == end || *p != '>')
                return false;

            ++p;

            // JUCE's child list is singly linked: prepend in reverse for document order.
            for (auto it = current.children.rbegin(); it != current.children.rend(); ++it)
                current.element->prependChildElement (it->release());

            auto finished = std::move (current.element);
            open.pop_back();
            adopt (std::move (finished));
            return true;
        }
    };
} // namespace

std::unique_ptr<juce::XmlElement> readXml (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
        return nullptr;

    auto* text = static_cast<const char*> (data);

    // Like JUCE's readers, the text ends at its first zero byte.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = (size_t) (zero - text);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    if (! isStrictUtf8 (text, text + numBytes))
        return nullptr;

    return Reader (text, text + numBytes).read();
}

std::unique_ptr<juce::XmlElement> readXml (const juce::MemoryBlock& bytes)
{
    return readXml (bytes.getData(), bytes.getSize());
}

bool isWithinXmlLimits (const juce::XmlElement& root)
{
    struct Level
    {
        const juce::XmlElement* element;
        int depth;
    };

    std::vector<Level> pending { { &root, 1 } };
    int nodes = 0;

    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();

        if (++nodes > maxXmlElements)
            return false;

        if (element->isTextElement())
            continue;

        if (depth > maxXmlDepth || element->getNumAttributes() > maxXmlAttributesPerElement)
            return false;

        for (auto* child : element->getChildIterator())
            pending.push_back ({ child, depth + 1 });
    }

    return true;
}
} // namespace velk::text
