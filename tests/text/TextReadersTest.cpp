// The UTF-8 checks and the plug-in's own XML and JSON readers, which read every text
// that comes from outside.

#include "core/text/JsonReader.h"
#include "core/text/Utf8.h"
#include "core/text/XmlReader.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace std::chrono_literals;
using kalvex::test::TimeLimit;

namespace
{
/** Ten bytes on which JUCE 7.0.5's XML parser never returns: an attribute left open
    on bytes that are not UTF-8. */
const std::string hangingText ("<A r=\"[\xa6\xbb\x90", 10);

bool valid (const std::string& bytes)
{
    return velk::text::isValidUtf8 (bytes.data(), bytes.size());
}
} // namespace

TEST (Utf8, WellFormedTextPassesAndEverythingElseFails)
{
    const std::pair<std::string, bool> cases[] {
        { "", true },
        { "<KALVEX presetName=\"Init\"/>", true },
        { "Gr\xc3\xb6\xc3\x9f" "e \xe2\x80\x93 \xe4\xbd\x8e\xe9\x9f\xb3", true },  // "Größe – 低音"
        { "\xf0\x9f\x8e\x9b", true },                                            // four bytes
        { hangingText, false },
        { "\xa6", false },                                                       // a lone continuation byte
        { "ab\xc3", false },                                                     // cut short at the end
        { "\xe2\x80" "a", false },                                               // cut short by a letter
        { "\xf8\x88\x80\x80\x80", false },                                       // five-byte form
        { "\xf4\x90\x80\x80", false },                                           // beyond U+10FFFF
        { "\xff\xfe<\0A\0", false },                                             // UTF-16 with its mark
        { std::string ("ok\0ok", 5), true },                                     // a zero byte is a character
        { std::string ("ok\0\xa6", 4), false },                                  // and hides nothing behind it
        { std::string ("\xc3\0\xb6", 3), false },                                // nor splits a sequence
    };

    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ (valid (bytes), expected) << juce::String::toHexString (bytes.data(), (int) bytes.size());

    juce::MemoryBlock block (hangingText.data(), hangingText.size());
    EXPECT_FALSE (velk::text::isValidUtf8 (block));
    EXPECT_TRUE (velk::text::isValidUtf8 (juce::MemoryBlock()));

    // A String made from unchecked bytes is checked by the bytes it holds.
    const juce::String unchecked (juce::CharPointer_UTF8 (hangingText.data()),
                                  juce::CharPointer_UTF8 (hangingText.data() + hangingText.size()));
    EXPECT_FALSE (velk::text::isValidUtf8 (unchecked));
    EXPECT_TRUE (velk::text::isValidUtf8 (juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e")));
}

TEST (Utf8, StrictCharactersAreTheShortestFormOfAScalarValue)
{
    const struct { std::string bytes; int length; juce::juce_wchar c; } cases[] {
        { "A", 1, 'A' },
        { "\xc3\xb6", 2, 0xf6 },
        { "\xe2\x82\xac", 3, 0x20ac },
        { "\xef\xbf\xbe", 3, 0xfffe },             // a noncharacter is still a character
        { "\xf4\x8f\xbf\xbf", 4, 0x10ffff },
        { "\xc0\xbc", 0, 0 },                      // '<' in two bytes: overlong
        { "\xe0\x80\xbc", 0, 0 },                  // and in three
        { "\xed\xa0\x80", 0, 0 },                  // a surrogate half
        { "\xf4\x90\x80\x80", 0, 0 },              // beyond U+10FFFF
        { "\xc3", 0, 0 },                          // cut short
        { "\x80", 0, 0 },                          // a lone continuation byte
    };

    for (const auto& c : cases)
    {
        juce::juce_wchar decoded = 0;
        EXPECT_EQ (velk::text::readUtf8Character (c.bytes.data(), c.bytes.data() + c.bytes.size(), decoded), c.length)
            << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());

        if (c.length > 0)
        {
            EXPECT_EQ (decoded, c.c);
        }
    }
}

namespace
{
std::unique_ptr<juce::XmlElement> xml (const std::string& text)
{
    return velk::text::readXml (text.data(), text.size());
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    text.reserve (piece.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        text += piece;

    return text;
}

/** Runs the function on a thread with a 512 KiB stack, as some hosts give theirs. */
template <typename Fn>
void onSmallStack (Fn&& fn)
{
    struct Runner final : juce::Thread
    {
        explicit Runner (Fn& f) : juce::Thread ("small stack", 512 * 1024), work (f) {}
        void run() override { work(); }
        Fn& work;
    } runner (fn);

    ASSERT_TRUE (runner.startThread());
    ASSERT_TRUE (runner.waitForThreadToExit (30000));
}
} // namespace

TEST (XmlReader, TextThatFooledTheOldShapeScanIsRefusedOnASmallStack)
{
    // A character reference left open, then a value full of start tags: JUCE read the
    // reference and the quote together and recursed once per "<a>". The same with an
    // entity that is no entity, and with plain deep nesting.
    const auto deep = repeated ("<a>", 30000);
    const std::string cases[] {
        "<ROOT a=\"&#x\" b=\">" + deep + "\"/>",
        "<ROOT a=\"&x\" b=\">" + deep + ";\"/>",
        "<ROOT>" + deep,
        "<ROOT>" + repeated ("<a>", 200000) + repeated ("</a>", 200000) + "</ROOT>",
    };

    onSmallStack ([&]
    {
        const TimeLimit limit (10s, "reading the texts that nest without bound");

        for (const auto& text : cases)
            EXPECT_EQ (xml (text), nullptr) << text.substr (0, 40);
    });
}

TEST (XmlReader, ReadsWhatJucesWriterWritesToTheSameValues)
{
    // Every kind of character a value can hold: the escapes JUCE writes, control
    // characters (written as references), line ends, non-ASCII, a noncharacter and
    // one beyond the first plane.
    const auto awkward = juce::String::fromUTF8 ("a&b<c>d\"e'f\tg\nh\ri\x01j\x1f k Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac "
                                                 "\xef\xbf\xbe \xf0\x9f\x8e\x9b ]]> &amp;");
    juce::XmlElement root ("KALVEX");
    root.setAttribute ("presetName", awkward);
    root.setAttribute ("base64:v", "2000000000.");
    auto* child = root.createNewChildElement ("PARAM");
    child->setAttribute ("id", "a50");
    child->setAttribute ("value", 1.5);
    child->createNewChildElement ("deeper")->setAttribute ("x", awkward);

    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        const auto text = root.toString (format).toStdString();
        const auto read = xml (text);
        ASSERT_NE (read, nullptr) << text;
        EXPECT_TRUE (read->isEquivalentTo (&root, false)) << read->toString();
        EXPECT_EQ (read->getStringAttribute ("presetName"), awkward);
    }
}

TEST (XmlReader, AcceptsTheSyntaxRealFilesHoldAndRefusesTheRestCleanly)
{
    const struct { const char* label; std::string text; bool reads; } cases[] {
        { "declaration, comments, a byte-order mark and CR LF",
          "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n<K a=\"1\"\r\n   b='2' />\r\n<!-- end -->\r\n", true },
        { "entities in any case and character references", "<K v=\"&amp;&LT;&Gt;&quot;&apos;&#65;&#x42;&#X43;&#0000068;\"/>", true },
        { "CDATA, comments and an instruction inside", "<K><![CDATA[<a><a>]]><!-- <a> --><?pi x?>text</K>", true },
        { "markup inside values", "<K v=\"a>b\" w='say \"hi\"'/>", true },
        { "white space around '=' and before '>'", "<K a = \"1\" ></K >", true },
        { "a document type declaration", "<!DOCTYPE K [<!ENTITY a \"aaaa\">]><K v=\"&a;\"/>", false },
        { "any other declaration", "<!ELEMENT K ANY><K/>", false },
        { "an entity that is not defined", "<K v=\"&nbsp;\"/>", false },
        { "a bare ampersand", "<K v=\"a & b\"/>", false },
        { "a reference to character zero", "<K v=\"&#0;\"/>", false },
        { "a reference to a surrogate half", "<K v=\"&#xD800;\"/>", false },
        { "a reference beyond Unicode", "<K v=\"&#x110000;\"/>", false },
        { "a reference without digits", "<K v=\"&#;\"/>", false },
        { "a reference left open", "<K v=\"&#65\"/>", false },
        { "'<' inside a value", "<K v=\"<a>\"/>", false },
        { "attributes without space between them", "<K a=\"1\"b=\"2\"/>", false },
        { "a name that is no XML name", "<K 1a=\"1\"/>", false },
        { "white space before the tag name", "< K/>", false },
        { "an attribute without a value", "<K a/>", false },
        { "an unquoted value", "<K a=1/>", false },
        { "a closing tag of another name", "<K><P></Q></K>", false },
        { "a closing tag that only begins like the open one", "<K><P></PP></K>", false },
        { "text after the root", "<K/>trailing", false },
        { "a second root", "<K/><K/>", false },
        { "a root left open", "<K><P/>", false },
        { "cut short in a value", "<K a=\"1", false },
        { "a comment left open", "<K><!-- <a>", false },
        { "an instruction left open", "<?xml version=\"1.0\"<K/>", false },
        { "text before the root", "x<K/>", false },
        { "an overlong '<' (JUCE reads it as one)", "<K v=\"\xc0\xbc\"/>", false },
        { "a surrogate half in UTF-8", "<K v=\"\xed\xa0\x80\"/>", false },
        { "nothing at all", "", false },
        { "white space only", "  \r\n", false },
    };

    for (const auto& c : cases)
    {
        const TimeLimit limit (10s, c.label);
        EXPECT_EQ (xml (c.text) != nullptr, c.reads) << c.label;
    }

    const auto entities = xml ("<K v=\"&amp;&LT;&Gt;&quot;&apos;&#65;&#x42;&#X43;&#0000068;\"/>");
    ASSERT_NE (entities, nullptr);
    EXPECT_EQ (entities->getStringAttribute ("v"), "&<>\"'ABCD");

    // As JUCE keeps them: text pieces (white space alone dropped, CR LF made LF), CDATA as it stands.
    const auto mixed = xml ("<K>\r\n  <P/>a\r\nb&amp;<![CDATA[<x>\r]]></K>");
    ASSERT_NE (mixed, nullptr);
    ASSERT_EQ (mixed->getNumChildElements(), 3);
    EXPECT_TRUE (mixed->getChildElement (0)->hasTagName ("P"));
    EXPECT_EQ (mixed->getChildElement (1)->getText(), "a\nb&");
    EXPECT_EQ (mixed->getChildElement (2)->getText(), "<x>\r");

    // An attribute given twice keeps its first value (the one JUCE's lookups found).
    const auto twice = xml ("<PARAM id=\"mix\" value=\"30\" value=\"nan\"/>");
    ASSERT_NE (twice, nullptr);
    EXPECT_EQ (twice->getNumAttributes(), 2);
    EXPECT_EQ (twice->getStringAttribute ("value"), "30");

    // The text ends at its first zero byte, as in JUCE's own readers.
    const auto first = xml (std::string ("<K a=\"1\"/>\0<L/>", 15));
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->hasTagName ("K"));
    EXPECT_EQ (velk::text::readXml (nullptr, 0), nullptr);
    EXPECT_EQ (velk::text::readXml (juce::MemoryBlock()), nullptr);
}

TEST (XmlReader, ShapeLimitsCountTheTreeItBuilds)
{
    using namespace velk::text;

    const auto nested = [] (int depth, const std::string& inner)
    {
        return repeated ("<a>", depth) + inner + repeated ("</a>", depth);
    };

    const auto withAttributes = [] (int count, const std::string& duplicate = {})
    {
        std::string text = "<K";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "='1'";
        return text + duplicate + "/>";
    };

    const auto withChildren = [] (int count, const std::string& child)
    {
        return "<K>" + repeated (child, count) + "</K>";
    };

    const struct { const char* label; std::string text; bool reads; } cases[] {
        { "as deep as allowed", nested (maxXmlDepth, ""), true },
        { "one level deeper", nested (maxXmlDepth + 1, ""), false },
        { "one level deeper by an empty element", nested (maxXmlDepth, "<b/>"), false },
        { "text at the deepest level", nested (maxXmlDepth, "text"), true },
        { "as many attributes as allowed", withAttributes (maxXmlAttributesPerElement), true },
        { "one attribute more", withAttributes (maxXmlAttributesPerElement + 1), false },
        { "one more that repeats a name", withAttributes (maxXmlAttributesPerElement, " a0='2'"), false },
        { "as many elements as allowed", withChildren (maxXmlElements - 1, "<P id=\"x\"/>"), true },
        { "one element more", withChildren (maxXmlElements, "<P id=\"x\"/>"), false },
        { "text pieces count as elements", withChildren (maxXmlElements, "<![CDATA[]]>"), false },
        { "white space between elements does not", withChildren (maxXmlElements - 1, "<P/>\n  "), true },
    };

    for (const auto& c : cases)
    {
        const TimeLimit limit (10s, c.label);
        const auto read = xml (c.text);
        EXPECT_EQ (read != nullptr, c.reads) << c.label;

        if (read != nullptr)
        {
            EXPECT_TRUE (isWithinXmlLimits (*read)) << c.label;
        }
    }

    juce::XmlElement tooDeep ("a");
    auto* level = &tooDeep;
    for (int i = 1; i < maxXmlDepth; ++i)
        level = level->createNewChildElement ("a");
    EXPECT_TRUE (isWithinXmlLimits (tooDeep));
    level->createNewChildElement ("b");
    EXPECT_FALSE (isWithinXmlLimits (tooDeep));
}

namespace
{
juce::var json (const juce::String& text)
{
    return velk::text::readJson (text);
}
} // namespace

TEST (JsonReader, StandardJsonReadsAsJucesParserReadsIt)
{
    // The update answer's signature is taken over JSON::toString of what was read, so
    // the reader must build exactly what JUCE's parser builds.
    const char* documents[] {
        R"({"product": "KALVEX", "latest": "1.2.0", "critical": false, "download": {"win": "https://v.com/d"}, "notes": ["a", "b"]})",
        R"({"b": 1, "a": 2, "b": 3})",                                  // a member given twice
        R"([0, -0, 7, -7, 2147483647, 2147483648, -2147483648, -2147483649, 9223372036854775807, -9223372036854775807])",
        R"([1.5, -1.5, 0.1, 1e3, 1E-3, -2.5e+2, 123456789.123456789, 1e400, 1e-0009999, 1e000000400, 0.0])",
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20ac\uFFFE", "\ud83c\udf9b", "Gr\u00f6\u00dfe", "raw \u00e9 é €"])",
        R"({"nested": [[[{"x": [true, false, null]}]]], "empty": {}, "none": []})",
        " \r\n\t{\"a\" : [ 1 , 2 ] }\r\n ",
    };

    for (const auto* document : documents)
    {
        const auto text = juce::String::fromUTF8 (document);
        const auto ours = json (text);
        const auto theirs = juce::JSON::parse (text);
        ASSERT_TRUE (ours.isObject() || ours.isArray()) << document;
        EXPECT_EQ (juce::JSON::toString (ours, true, 15), juce::JSON::toString (theirs, true, 15)) << document;
    }

    // The types as JUCE makes them.
    const auto numbers = json ("[1, 2147483648, 1.0]");
    EXPECT_TRUE (numbers[0].isInt());
    EXPECT_TRUE (numbers[1].isInt64());
    EXPECT_TRUE (numbers[2].isDouble());
}

TEST (JsonReader, AnythingBeyondStandardJsonIsRefused)
{
    const struct { const char* label; juce::String text; } cases[] {
        { "single-quoted strings", "{'a': 'b'}" },
        { "a single-quoted value", "{\"a\": 'b'}" },
        { "text after the document", "{\"a\": 1} x" },
        { "a second document", "{} {}" },
        { "a scalar at the top", "\"text\"" },
        { "a leading zero", "[01]" },
        { "a sign without digits", "[-]" },
        { "a sign and a space", "[- 1]" },
        { "a point without digits", "[1.]" },
        { "an exponent without digits", "[1e]" },
        { "a whole number beyond 64 bits", "[9223372036854775808]" },
        { "an exponent of five digits", "[1e10000]" },
        { "an escape JUCE alone knows", "[\"\\a\"]" },
        { "an escaped single quote", "[\"\\'\"]" },
        { "a raw line feed in a string", "[\"a\nb\"]" },
        { "a lone high surrogate", "[\"\\ud83c\"]" },
        { "a lone low surrogate", "[\"\\udf9b\"]" },
        { "a high surrogate with no low one", "[\"\\ud83c\\u0041\"]" },
        { "character zero", "[\"\\u0000\"]" },
        { "a member without a name", "{\"\": 1}" },
        { "a member without a value", "{\"a\"}" },
        { "a trailing comma", "[1, 2,]" },
        { "a missing comma", "[1 2]" },
        { "an unclosed array", "[1, 2" },
        { "words that are no literals", "[True, nul]" },
        { "empty", "" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (json (c.text).isVoid()) << c.label;

    // Nesting: as deep as allowed, and one level more.
    const auto nested = [] (int depth) { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };
    EXPECT_TRUE (json (nested (velk::text::maxJsonDepth)).isArray());
    EXPECT_TRUE (json (nested (velk::text::maxJsonDepth + 1)).isVoid());
}

TEST (JsonReader, AnAnswerOfBracketsBehindAQuoteIsRefusedOnASmallStack)
{
    // JUCE's parser took the quote for the start of a string, and its depth guard
    // counted no bracket inside one; the parser then recursed once per bracket.
    const auto half = juce::String::repeatedString ("]", 32 * 1024 - 1);
    const auto cases = { "'" + half + juce::String::repeatedString ("[", 32 * 1024),
                         "[\"" + half + "\"" + juce::String::repeatedString ("[", 32 * 1024),
                         juce::String::repeatedString ("[", 64 * 1024),
                         juce::String::repeatedString ("{\"a\":", 16 * 1024) };

    onSmallStack ([&]
    {
        const TimeLimit limit (10s, "reading bracket answers");

        for (const auto& text : cases)
            EXPECT_TRUE (json (text).isVoid());
    });
}
