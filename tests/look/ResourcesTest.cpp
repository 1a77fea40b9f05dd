/*
 * Checks the fonts, bitmaps, logos and layout text compiled into the program, and the functions
 * that find and read them. The first tests compare the generated tables with fixed names, counts
 * and order. The logo and layout tests then fetch bytes by file name and parse them as the user
 * interface would. The layout tests set two sources against each other, the embedded
 * ui_layout.json and the text in builtInLayoutText, and use the door's left edge (44 or 6) to tell
 * which one was taken. The last test ties the layout's boxes to the pixel sizes of the images.
 */
#include "ui/look/BuiltInLayout.h"
#include "ui/look/ImageCache.h"
#include "ui/look/PanelLayout.h"
#include "ui/look/PanelResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <FontData.h>
#include <PanelData.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
// Builds the identifier expected for a file: hyphens vanish and the last dot becomes an
// underscore, so "Barlow-Bold.ttf" gives "BarlowBold_ttf". The name must contain a dot, since both
// halves are cut at its position.
juce::String identifierOf (juce::String fileName)
{
    fileName = fileName.removeCharacters ("-");
    const auto dot = fileName.lastIndexOfChar ('.');
    return fileName.substring (0, dot) + "_" + fileName.substring (dot + 1);
}

// Multiplies by 31 and adds the next character, so "ab" gives 97 * 31 + 98 = 3105. The sum is kept
// unsigned because long names overflow 32 bits, which is undefined for signed integers, and the
// int8 cast gives bytes above 127 the same value whether or not the compiler's char is signed.
juce::int32 resourceHash (const char* s)
{
    juce::uint32 h = 0;
    while (*s != 0)
        h = 31 * h + (juce::uint32) (juce::int8) *s++;
    return (juce::int32) h;
}

TEST (Resources, FontTableHoldsTheSevenFacesInOrder)
{
    const char* files[] = { "Barlow-Bold.ttf", "Barlow-Regular.ttf", "Barlow-SemiBold.ttf", "BarlowCondensed-Black.ttf",
                            "BarlowCondensed-Bold.ttf", "BarlowCondensed-Regular.ttf", "BarlowCondensed-SemiBold.ttf" };
    // An assertion, not an expectation: the loop below indexes seven rows and must not run on a
    // shorter table.
    ASSERT_EQ (velk::FontData::namedResourceListSize, 7);

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (juce::String (velk::FontData::originalFilenames[i]), files[i]);
        EXPECT_EQ (juce::String (velk::FontData::namedResourceList[i]), identifierOf (files[i]));
        EXPECT_STREQ (velk::FontData::getNamedResourceOriginalFilename (velk::FontData::namedResourceList[i]), files[i]);

        int size = 0;
        const auto* data = velk::FontData::getNamedResource (velk::FontData::namedResourceList[i], size);
        ASSERT_NE (data, nullptr);
        // The first four bytes of a TrueType font are its version, 1.0 as a big-endian 16.16
        // number, so this shows that the bytes are a font and not merely present.
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (data), 0x00010000u) << "TrueType: " << files[i];
    }

    // Differs from the identifier "BarlowBold_ttf" only in the case of its ending, so the lookup
    // has to respect case.
    EXPECT_EQ (velk::FontData::getNamedResourceOriginalFilename ("BarlowBold_TTF"), nullptr);
}

TEST (Resources, PanelTableHoldsBitmapsThenLayoutThenLogos)
{
    // 113 bitmaps, then the layout and five logos: 113 + 6 = 119. Adding or removing a resource
    // means changing this count and the fixed indices below together.
    ASSERT_EQ (vindral::PanelData::namedResourceListSize, 119);

    juce::StringArray bitmaps;
    for (int i = 0; i < 113; ++i)
        bitmaps.add (vindral::PanelData::originalFilenames[i]);

    // Sorting a copy, with case respected, and comparing it with the original shows that the table
    // itself is in order.
    auto sorted = bitmaps;
    sorted.sort (false);
    EXPECT_EQ (bitmaps, sorted);
    EXPECT_EQ (bitmaps[0], "autogain_075x.png");
    EXPECT_EQ (bitmaps[112], "stereo2_2x.png");
    EXPECT_TRUE (bitmaps.contains ("bg_1x.jpg") && bitmaps.contains ("bg_2x.jpg"));
    EXPECT_TRUE (bitmaps.contains ("bg_075x.jpg")) << "the background made for 75 %";
    EXPECT_TRUE (bitmaps.contains ("preamp1_075x.png") && bitmaps.contains ("lpf4_075x.png")) << "lamp frames made for 75 %";

    const char* rest[] = { "ui_layout.json", "monogram-cream.svg", "monogram-dark.svg", "velk-horizontal-reversed.svg",
                           "wordmark-cream.svg", "wordmark-dark.svg" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (juce::String (vindral::PanelData::originalFilenames[113 + i]), rest[i]);

    // A set drops duplicates, so two names with the same hash would leave fewer than 119 entries.
    std::set<juce::int32> hashes;
    for (int i = 0; i < 119; ++i)
    {
        EXPECT_EQ (juce::String (vindral::PanelData::namedResourceList[i]), identifierOf (vindral::PanelData::originalFilenames[i]));
        hashes.insert (resourceHash (vindral::PanelData::namedResourceList[i]));
    }
    EXPECT_EQ (hashes.size(), 119u) << "identifier lookups go by hash alone";
    // A literal spelling, so that this check does not depend on identifierOf. Index 114 is the
    // second entry after the bitmaps.
    EXPECT_EQ (juce::String (vindral::PanelData::namedResourceList[114]), "monogramcream_svg");
}

TEST (Resources, IdentifierLookupsFindKnownNamesOnly)
{
    // The cast gives the list one element type: a bare nullptr beside string literals would not
    // compile here. The other names are empty, cut short, in the wrong case and unknown.
    for (const char* name : { static_cast<const char*> (nullptr), "", "bg_1x", "BG_1X_JPG", "nothing_here" })
    {
        // Starts at a value that is not zero, so the later zero can only have been written by the
        // lookup.
        int size = 123;
        EXPECT_EQ (vindral::PanelData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        size = 123;
        EXPECT_EQ (velk::FontData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    int size = 0;
    const auto* data = vindral::PanelData::getNamedResource ("bg_1x_jpg", size);
    ASSERT_NE (data, nullptr);
    const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    EXPECT_EQ (image.getWidth(), 1000);
    EXPECT_EQ (image.getHeight(), 500);
    // loadFrom accepts any format it knows, so the JPEG type is checked separately. The stream
    // reads the resource in place (false means no copy), and the temporary lives until the call
    // has returned.
    EXPECT_TRUE (juce::JPEGImageFormat().canUnderstand (*std::make_unique<juce::MemoryInputStream> (data, (size_t) size, false)));
}

TEST (Resources, FileNameLookupIsExactAndCaseSensitive)
{
    int size = 7;
    EXPECT_EQ (vindral::ui::findResourceByFileName ("BG_1X.JPG", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (vindral::ui::findResourceByFileName ("bg_1x", size), nullptr);
    EXPECT_EQ (vindral::ui::findResourceByFileName ("", size), nullptr);
    EXPECT_EQ (vindral::ui::findResourceByFileName ("Barlow-Bold.ttf", size), nullptr) << "fonts live in their own table";

    // The same function does find an exact name, so the failures above are not simply a lookup
    // that finds nothing. The text check also pins the line ends and the one-space indent.
    const auto* json = vindral::ui::findResourceByFileName ("ui_layout.json", size);
    ASSERT_NE (json, nullptr);
    EXPECT_TRUE (juce::String::fromUTF8 (json, size).startsWith ("{\r\n \"size\": [\r\n  1000,\r\n  500\r\n ],"));
}

TEST (Resources, LogosAreSvgWithTheirViewBoxesAndColours)
{
    // A null viewBox means that the attribute is not checked. The colours are the fills of the
    // path elements in document order, repeats included, so the list also fixes how many paths
    // there are.
    const struct { const char* file; const char* viewBox; std::vector<const char*> colours; } logos[] {
        { "monogram-cream.svg", "0 0 120 120", { "#10282A", "#F2E8D5", "#B23A2E" } },
        { "monogram-dark.svg", "0 0 120 120", { "#F2E8D5", "#10282A", "#B23A2E" } },
        { "wordmark-cream.svg", "0 0 604.4 120", { "#F2E8D5", "#B23A2E" } },
        { "wordmark-dark.svg", "0 0 604.4 120", { "#10282A", "#B23A2E" } },
        { "velk-horizontal-reversed.svg", nullptr, { "#F2E8D5", "#F2E8D5", "#F2E8D5" } },
    };

    for (const auto& logo : logos)
    {
        int size = 0;
        const auto* data = vindral::ui::findResourceByFileName (logo.file, size);
        ASSERT_NE (data, nullptr) << logo.file;

        const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr) << logo.file;
        EXPECT_TRUE (xml->hasTagName ("svg"));

        if (logo.viewBox != nullptr)
        {
            EXPECT_EQ (xml->getStringAttribute ("viewBox"), logo.viewBox) << logo.file;
        }

        juce::StringArray fills;
        // Visits only direct children of the root: a path moved into a group would no longer be
        // counted.
        for (auto* path : xml->getChildWithTagNameIterator ("path"))
            fills.add (path->getStringAttribute ("fill"));

        EXPECT_EQ (fills.size(), (int) logo.colours.size()) << logo.file;
        // Runs even if the count above was wrong, because a StringArray returns an empty string
        // for an index past its end. A missing fill therefore shows up as a mismatch and not as a
        // crash.
        for (size_t i = 0; i < logo.colours.size(); ++i)
            EXPECT_EQ (fills[(int) i], logo.colours[i]) << logo.file;

        const auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << logo.file;
    }
}

//==============================================================================
TEST (Layout, FileIsStoredPrettyWithCrlfAndTheDoorBetweenTheEars)
{
    int size = 0;
    const auto* data = vindral::ui::findResourceByFileName ("ui_layout.json", size);
    ASSERT_NE (data, nullptr);
    const auto text = juce::String::fromUTF8 (data, size);

    // With the CRLF pairs taken out, any line feed still found had no carriage return before it.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CRLF";
    EXPECT_TRUE (text.contains ("\"door\": [\r\n  44,\r\n  5,\r\n  956.0,\r\n  245.0\r\n ],"));
    EXPECT_TRUE (text.contains ("  \"input\": {\r\n   \"kind\": \"knob\",\r\n   \"frames\": 128,\r\n   \"centre\": [\r\n"
                                "    118,\r\n    142\r\n   ],\r\n   \"radius\": 27,\r\n   \"shadowBox\": ["));
    EXPECT_TRUE (text.endsWith ("}"));

    // Apart from "door", the file and the built-in copy agree.
    auto file = juce::JSON::parse (text);
    auto builtIn = juce::JSON::parse (juce::String::fromUTF8 (vindral::ui::builtInLayoutText));
    // Each parse made its own object tree, so removing the member changes neither the resource nor
    // the layout other tests use.
    file.getDynamicObject()->removeProperty ("door");
    builtIn.getDynamicObject()->removeProperty ("door");
    // Compares the text of both trees, and since the properties print in the order they were read,
    // a different member order fails as well.
    EXPECT_EQ (juce::JSON::toString (file, true), juce::JSON::toString (builtIn, true));
}

TEST (Layout, DoorComesFromTheFileAndOnlyTheBuiltInCopyIsFullWidth)
{
    // The file stores edges, not a size: 44, 5, 956, 245 becomes a width of 956 - 44 = 912 and a
    // height of 245 - 5 = 240.
    EXPECT_EQ (vindral::ui::layoutBox (vindral::ui::layout()["door"]), juce::Rectangle<float> (44, 5, 912, 240));

    const auto builtIn = vindral::ui::parseLayout (vindral::ui::builtInLayoutText);
    EXPECT_EQ (vindral::ui::layoutBox (builtIn["door"]), juce::Rectangle<float> (6, 5, 988, 240));
}

TEST (Layout, BoxesAndPointsReadAsRectanglesAndNeverCrashOnBadValues)
{
    const auto box = vindral::ui::layoutBox (vindral::ui::layout()["screen"]["rect"]);
    EXPECT_EQ (box, juce::Rectangle<float> (196, 273, 608, 190));
    EXPECT_EQ (vindral::ui::layoutPoint (vindral::ui::layout()["parts"]["input"]["centre"]), juce::Point<float> (118, 142));

    // Each value is read both as a box and as a point. "[1, 2, 3]" must give the origin although
    // its first two numbers would make a point, so a point is not read from the start of a longer
    // array.
    for (const auto& bad : { juce::var(), juce::var (5), juce::var ("box"), juce::JSON::parse ("[1, 2, 3]"),
                             juce::JSON::parse ("[1, 2, \"x\", 4]"), juce::JSON::parse ("{\"a\": 1}") })
    {
        EXPECT_TRUE (vindral::ui::layoutBox (bad).isEmpty());
        EXPECT_EQ (vindral::ui::layoutPoint (bad), juce::Point<float>());
    }
}

TEST (Layout, AMissingOrMistypedMemberFallsBackToTheBuiltInCopy)
{
    const auto fileText = []
    {
        int size = 0;
        const auto* data = vindral::ui::findResourceByFileName ("ui_layout.json", size);
        return juce::String::fromUTF8 (data, size);
    }();

    // Each text is the real file with one thing spoiled, apart from the first three, which are no
    // layout at all.
    const std::pair<const char*, juce::String> broken[] {
        { "empty", "" },
        { "not json", "{ \"door\": [44, 5" },
        { "an array", "[1, 2, 3]" },
        { "no door", fileText.replace ("\"door\"", "\"doors\"") },
        { "door not an array", fileText.replace ("\"door\": [\r\n  44,\r\n  5,\r\n  956.0,\r\n  245.0\r\n ]", "\"door\": 5") },
        { "short plot", fileText.replace ("\"plot\": [\r\n   210,\r\n   790\r\n  ]", "\"plot\": [210]") },
        { "mid as text", fileText.replace ("\"mid\": 368", "\"mid\": \"368\"") },
        { "radius missing", fileText.replace ("\"radius\": 27,", "") },
        { "part missing", fileText.replace ("\"delta\"", "\"delta2\"") },
        { "knob without shadow", fileText.replace ("\"shadowBox\": [\r\n    24,", "\"shadow\": [\r\n    24,") },
        { "box of three", fileText.replace ("\"box\": [\r\n    838,", "\"box\": [\r\n") },
    };

    for (const auto& [what, text] : broken)
    {
        // If the file's formatting changes, a replacement may match nothing, and the case would
        // then parse the intact file. This stops the test at that case.
        ASSERT_NE (text, fileText) << what;
        const auto parsed = vindral::ui::parseLayout (text);
        EXPECT_TRUE (vindral::ui::isUsableLayout (parsed)) << what;
        // The door is checked whatever was spoiled: a wrong "mid" still yields 6 and not the
        // file's 44, so one bad member replaces the whole layout and not just itself.
        EXPECT_EQ (vindral::ui::layoutBox (parsed["door"]).getX(), 6.0f) << what << ": not the built-in copy";
    }

    // The intact file keeps its own door, which rules out a parser that falls back every time.
    EXPECT_EQ (vindral::ui::layoutBox (vindral::ui::parseLayout (fileText)["door"]).getX(), 44.0f);
}

// Guards the art against drift: every part is drawn unscaled at 1x and exactly
// doubled at 2x, with the frames stacked as the layout says.
TEST (Layout, EveryPartsImageFitsItsBoxAtBothScales)
{
    const auto& names = vindral::ui::layoutPartNames();
    ASSERT_EQ (names.size(), 33);

    const auto& parts = vindral::ui::layout()["parts"];
    ASSERT_EQ (parts.getDynamicObject()->getProperties().size(), 33);

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];
        // The properties keep the order of the file, so this ties the order of layoutPartNames to
        // it, index by index.
        EXPECT_EQ (parts.getDynamicObject()->getProperties().getName (i).toString(), name) << "file order";

        const auto& part = parts[juce::Identifier (name)];
        const bool knob = vindral::ui::isKnobPart (name);
        EXPECT_EQ (part["kind"].toString(), knob ? "knob" : "lamp") << name;
        const auto frames = (int) part["frames"];
        EXPECT_EQ (frames, knob ? 128 : 2) << name;

        const auto box = vindral::ui::layoutBox (part["box"]);

        for (int scale = 1; scale <= 2; ++scale)
        {
            const auto image = vindral::ui::panelImage (name, "png", scale == 2);
            ASSERT_TRUE (image.isValid()) << name << " at " << scale << "x";
            EXPECT_EQ (image.getWidth(), juce::roundToInt (box.getWidth()) * scale) << name;
            // Frames are stacked downwards, so only the height is multiplied: a knob box of 54 x
            // 54 needs 54 x 6912 pixels at 1x and 108 x 13824 at 2x.
            EXPECT_EQ (image.getHeight(), juce::roundToInt (box.getHeight()) * frames * scale) << name;

            // Fetched for lamps too, where the image must be invalid. A knob has one shadow for
            // all its frames, so its height below has no frame factor.
            const auto shadow = vindral::ui::panelImage (name + "_shadow", "png", scale == 2);
            EXPECT_EQ (shadow.isValid(), knob) << name;

            if (knob)
            {
                const auto shadowBox = vindral::ui::layoutBox (part["shadowBox"]);
                EXPECT_EQ (shadow.getWidth(), juce::roundToInt (shadowBox.getWidth()) * scale) << name;
                EXPECT_EQ (shadow.getHeight(), juce::roundToInt (shadowBox.getHeight()) * scale) << name;
            }
        }

        // Lamps and switches have frames made for 75 %, covering the pixels their box touches there.
        const auto small = vindral::ui::panelImageFile (name + "_075x.png");
        EXPECT_EQ (small.isValid(), ! knob) << name;

        if (! knob)
        {
            // The expected size comes from the shared helper and not from box * 0.75, because the
            // pixels touched depend on where the box lies as well as on its size.
            const auto pixels = vindral::ui::threeQuarterArtPixels (box);
            EXPECT_EQ (small.getWidth(), pixels.getWidth()) << name;
            EXPECT_EQ (small.getHeight(), pixels.getHeight() * frames) << name;
        }
    }

    // The background is not among the layout's parts, so its two sizes are checked on their own.
    EXPECT_EQ (vindral::ui::panelImage ("bg", "jpg", false).getBounds(), juce::Rectangle<int> (0, 0, 1000, 500));
    EXPECT_EQ (vindral::ui::panelImage ("bg", "jpg", true).getBounds(), juce::Rectangle<int> (0, 0, 2000, 1000));
}
} // namespace
