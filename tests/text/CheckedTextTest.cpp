// The UTF-8 check and the checked XML reader that stand between every outside text
// and JUCE's parsers.

#include "core/text/CheckedXml.h"
#include "core/text/Utf8.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;
using kalvex::test::TimeLimit;

namespace
{
/** Ten bytes on which JUCE 7.0.5's XML parser never returns: an attribute left open
    on bytes that are not UTF-8. */
const std::string hangingText ("<A r=\"[\xa6\xbb\x90", 10);

// Passes the size along, so zero bytes inside the text are checked like the rest.
bool valid (const std::string& bytes)
{
    return velk::text::isValidUtf8 (bytes.data(), bytes.size());
}
} // namespace

TEST (Utf8, WellFormedTextPassesAndEverythingElseFails)
{
    // The cases built with an explicit length keep their inner zero bytes, where a plain literal
    // would end at the first one. Literals are split before letters such as e and a because a hex
    // escape takes in every hex digit that follows it. The bytes f4 90 80 80 would decode to
    // U+110000, one past the last code point.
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

    // A failing case is printed as hex, since its bytes may not be printable text.
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ (valid (bytes), expected) << juce::String::toHexString (bytes.data(), (int) bytes.size());

    juce::MemoryBlock block (hangingText.data(), hangingText.size());
    EXPECT_FALSE (velk::text::isValidUtf8 (block));
    // No bytes at all count as valid UTF-8, although the XML reader below returns null for them.
    EXPECT_TRUE (velk::text::isValidUtf8 (juce::MemoryBlock()));

    // A String made from unchecked bytes is checked by the bytes it holds.
    const juce::String unchecked (juce::CharPointer_UTF8 (hangingText.data()),
                                  juce::CharPointer_UTF8 (hangingText.data() + hangingText.size()));
    EXPECT_FALSE (velk::text::isValidUtf8 (unchecked));
    EXPECT_TRUE (velk::text::isValidUtf8 (juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e")));
}

TEST (CheckedXml, RefusesWhatJucesParserCouldHangOnOrExpand)
{
    // Should the reader ever pass this text on to JUCE's parser, the limit ends the process after
    // ten seconds instead of letting the run hang.
    const TimeLimit limit (10s, "parseCheckedXml on the hanging text");

    EXPECT_EQ (velk::text::parseCheckedXml (hangingText.data(), hangingText.size()), nullptr);

    // The same bytes again, now inside an attribute of an otherwise ordinary root, so the bad part
    // is not at the start of the text.
    const std::string inside ("<KALVEX presetName=\"" + hangingText);
    EXPECT_EQ (velk::text::parseCheckedXml (inside.data(), inside.size()), nullptr);

    // This text is valid UTF-8, so the refusal has to come from the XML check: an entity
    // declaration could make a small text expand into a large one.
    const std::string declared ("<!DOCTYPE K [<!ENTITY a \"aaaa\">]><K v=\"&a;\"/>");
    EXPECT_EQ (velk::text::parseCheckedXml (declared.data(), declared.size()), nullptr);

    EXPECT_EQ (velk::text::parseCheckedXml (nullptr, 0), nullptr);
    EXPECT_EQ (velk::text::parseCheckedXml (juce::MemoryBlock()), nullptr);
}

TEST (CheckedXml, ReadsValidTextAsJuceDoes)
{
    // Puts a byte-order mark, a declaration, a CRLF line end, multi-byte characters and an entity
    // into one text, so a check that is too strict about any of them fails here.
    const std::string text ("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<K name=\"Gr\xc3\xb6\xc3\x9f" "e &amp; \xe4\xbd\x8e\"/>");
    const auto xml = velk::text::parseCheckedXml (text.data(), text.size());
    ASSERT_NE (xml, nullptr) << "a leading byte-order mark is skipped";
    EXPECT_EQ (xml->getStringAttribute ("name"), juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e & \xe4\xbd\x8e"));

    // The text ends at its first zero byte, as in JUCE's own readers.
    const std::string withZero ("<K a=\"1\"/>\0<L/>", 15);
    // The 15 bytes are 10 for the K element, the zero and 4 for the L element. Read past the zero,
    // the text would have a second root.
    const auto first = velk::text::parseCheckedXml (withZero.data(), withZero.size());
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->hasTagName ("K"));
}

TEST (CheckedXml, ShapeLimitsAndAClosedRoot)
{
    using namespace velk::text;

    // The root counts as a level: a depth of 2 gives "<a><a></a></a>".
    const auto nested = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };

    // The names are numbered (a0, a1 and so on), so no attribute repeats and only their number can
    // cause a refusal.
    const auto withAttributes = [] (int count)
    {
        std::string text = "<K";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "='1'";
        return text + "/>";
    };

    // The root is an element too, so count children make count + 1 elements. That is why the case
    // at the limit asks for maxXmlElements - 1.
    const auto withChildren = [] (int count)
    {
        std::string text = "<K>";
        for (int i = 0; i < count; ++i)
            text += "<P id=\"x\"/>";
        return text + "</K>";
    };

    // Each limit is tried at its exact value and one beyond, which catches an off-by-one in either
    // direction. In the case with markup inside values, comments and CDATA, the inner <a> tags are
    // never closed, so a check that counted them would wrongly find the root left open.
    const struct { const char* label; std::string text; bool parses; } cases[] {
        { "as deep as allowed", nested (maxXmlDepth), true },
        { "one level deeper", nested (maxXmlDepth + 1), false },
        { "as many attributes as allowed", withAttributes (maxXmlAttributesPerElement), true },
        { "one attribute more", withAttributes (maxXmlAttributesPerElement + 1), false },
        { "as many elements as allowed", withChildren (maxXmlElements - 1), true },
        { "one element more", withChildren (maxXmlElements), false },
        { "cut short in the root's attributes", "<K a=\"1\" b=\"2", false },
        { "cut short after a complete attribute", "<K a=\"1\"", false },
        { "root left open", "<K><P/>", false },
        { "markup inside values, comments and CDATA",
          "<?xml version=\"1.0\"?><!-- <a><a> --><K v=\"<a><a>\"><![CDATA[<a><a>]]><!-- <a> -->text</K>", true },
        { "an instruction inside an element, then text (JUCE's parser never returns)", "<K><?pi x?>text</K>", false },
        { "a comment left open", "<K><!-- <a>", false },
        { "text before the root", "x<K/>", false },
    };

    for (const auto& c : cases)
    {
        // A fresh limit for each case gives every text its own ten seconds and names the one that
        // hangs.
        const TimeLimit limit (10s, c.label);
        EXPECT_EQ (parseCheckedXml (c.text.data(), c.text.size()) != nullptr, c.parses) << c.label;
    }
}
