// Preset files: the written bytes, reading hand-written and hostile files, names.

#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"
#include "ParameterHost.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <fstream>

namespace presets = velk::presets;

namespace
{
// Creates the parent folder first, so a test can write into the presets folder or a subfolder of
// it before either exists. The check is an EXPECT because gtest's ASSERT macros need a function
// that returns void.
juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // No UTF-16, no byte order mark, and a null line ending, so juce leaves the line breaks in the
    // text as they are.
    EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr)) << file.getFullPathName();
    return file;
}

// Joins the name and extension without any tidying. Tests can therefore name files in forms that
// safeFileName would change, such as "My Preset.v2".
juce::File presetFile (const juce::String& name)
{
    return presets::presetsFolder().getChildFile (name + ".kalvex");
}

// For content that is not valid text. The std::string carries its own length, so the zero bytes in
// the UTF-16 case reach the file instead of ending the content early.
juce::File writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
    return file;
}

/** Ten bytes on which JUCE 7.0.5's XML parser never returns. */
const std::string hangingText ("<A r=\"[\xa6\xbb\x90", 10);

// Goes through a MemoryBlock so that line endings are not touched. A writer that changed from \r\n
// to \n would show up in the comparison.
juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.toString();
}
} // namespace

//==============================================================================
TEST (PresetFile, PresetSavedFromVocalAirHasTheGoldenBytes)
{
    ParameterHost host;
    // The index is part of the test: the expected text below is that of the second factory row,
    // "Vocal Air". Reordering the factory table breaks this test even if the writer is unchanged.
    const auto& row = kalvex::factoryPresets()[1];
    // The row's values pass through a real parameter tree and are captured again below. The file
    // thus holds what the parameters report, including those at rest such as a50="0.0".
    presets::applyValues (host.tree, presets::valuesFromFactoryRow (row));

    presets::Preset preset;
    preset.name = row.name;
    preset.meta = { row.category, row.tags, row.description };
    preset.values = presets::captureValues (host.tree);

    const auto file = presetFile ("Vocal Air");
    presets::presetsFolder().createDirectory();
    ASSERT_TRUE (presets::writePresetFile (file, preset));

    // The order is fixed: parameter values first, then name, category, tags and description. Whole
    // numbers keep one decimal ("100.0"), tags are joined with ", ", and wrapped lines are
    // indented by 14 spaces, the width of "<KALVEXPRESET ", so attributes line up under the first
    // one.
    const char* expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<KALVEXPRESET a50=\"0.0\" a130=\"0.0\" a320=\"-1.5\" a800=\"0.0\" a2k=\"0.0\" a5k=\"1.5\"\r\n"
        "              a12k=\"4.0\" b50=\"0.0\" b130=\"0.0\" b320=\"0.0\" b800=\"0.0\" b2k=\"0.0\"\r\n"
        "              b5k=\"0.0\" b12k=\"0.0\" sa50=\"1.0\" sa130=\"1.0\" sa320=\"1.0\" sa800=\"1.0\"\r\n"
        "              sa2k=\"1.0\" sa5k=\"1.0\" sa12k=\"1.0\" sb50=\"1.0\" sb130=\"1.0\" sb320=\"1.0\"\r\n"
        "              sb800=\"1.0\" sb2k=\"1.0\" sb5k=\"1.0\" sb12k=\"1.0\" inTrim=\"0.0\" outTrim=\"0.0\"\r\n"
        "              preamp=\"1.0\" eqIn=\"1.0\" stereo=\"0.0\" step=\"0.0\" range=\"0.0\" hpf=\"3.0\"\r\n"
        "              lpf=\"0.0\" autoGain=\"0.0\" mix=\"100.0\" focus=\"50.0\" drive=\"0.0\"\r\n"
        "              presetName=\"Vocal Air\" presetCategory=\"Vocals\" presetTags=\"vocal, air, bright\"\r\n"
        "              presetDescription=\"Open air on top, a little low-mid mud out, rumble gone.\"/>\r\n";

    EXPECT_EQ (bytesOf (file), expected);

    // And it reads back as it was written.
    const auto read = presets::readPresetFile (file);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->name, "Vocal Air");
    EXPECT_EQ (read->meta.category, "Vocals");
    EXPECT_EQ (read->meta.tags, row.tags);
    EXPECT_EQ (read->meta.description, row.description);
    // Compares the whole set, so a value lost or altered on its way through text fails here, and
    // so would a metadata attribute that was read as if it were a parameter.
    EXPECT_EQ (read->values, preset.values);
}

// Each field set here exercises one rule of the writer, and the single expected text below shows
// them all. The blank category becomes "User", and the name and description are trimmed before
// their special characters are escaped.
TEST (PresetFile, WriterLeavesOutExcludedAndMetadataKeysAndTrimsTheTexts)
{
    presets::Preset preset;
    preset.name = "  Tom & Jerry ";
    preset.meta.category = "  ";
    preset.meta.tags = { "a", "b" };
    preset.meta.description = " A <b> \"x\" ";
    preset.values.set ("a50", -2.5);
    // Neither "bypass" nor a value named like a metadata attribute may reach the file. Were the
    // second one written, the element would carry presetName twice, which is not well-formed XML.
    preset.values.set ("bypass", 1.0);
    preset.values.set ("presetName", "smuggled");
    // Set as an int on purpose: it must still be written as "3.0", the same form a double gets.
    // The next value, 12.25, shows that further decimals are kept and not rounded to one.
    preset.values.set ("hpf", 3);
    preset.values.set ("mix", 12.25);

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("small.kalvex");
    ASSERT_TRUE (presets::writePresetFile (file, preset));

    EXPECT_EQ (bytesOf (file),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<KALVEXPRESET a50=\"-2.5\" hpf=\"3.0\" mix=\"12.25\" presetName=\"Tom &amp; Jerry\"\r\n"
               "              presetCategory=\"User\" presetTags=\"a, b\" presetDescription=\"A &lt;b&gt; &quot;x&quot;\"/>\r\n");

    // A default juce::File has no path, so the writer has to report failure through its result.
    EXPECT_FALSE (presets::writePresetFile (juce::File(), preset));
    file.deleteFile();
}

TEST (PresetFile, NumbersInHandWrittenFilesAreReadOnlyWhenTheWholeTextIsANumber)
{
    // stored: the value read from the file; loaded: what the parameter "a50" (-8..8,
    // default 0) then gets, limited to its range before it becomes a float.
    struct Case { const char* text; bool stored; double value; float loaded; };
    const Case cases[] {
        { "-2.5", true, -2.5, -2.5f }, { " 3 ", true, 3.0, 3.0f }, { "1e3", true, 1000.0, 8.0f },
        { "+.5", true, 0.5, 0.5f }, { "4", true, 4.0, 4.0f }, { "-25E-1", true, -2.5, -2.5f },
        { "2147483648", true, 2147483648.0, 8.0f },                 // 2^31
        { "4294967297", true, 4294967297.0, 8.0f },                 // 2^32 + 1
        { "-4294967297", true, -4294967297.0, -8.0f },
        { "1e39", true, 1e39, 8.0f },                               // beyond a float, not infinite
        { "-1e300", true, -1e300, -8.0f },
        { "1e-4294967297", true, 0.0, 0.0f },                       // not 0.1: the exponent does not wrap
        { "1e4294967297", false, 0, 0.0f },                         // not 10: infinite, no value
        { "1e400", false, 0, 0.0f },
        { "abc", false, 0, 0.0f }, { "-", false, 0, 0.0f }, { "", false, 0, 0.0f }, { "1,5", false, 0, 0.0f },
        { "0x10", false, 0, 0.0f }, { "0x1p3", false, 0, 0.0f }, { "inf", false, 0, 0.0f }, { "NaN", false, 0, 0.0f },
        { "1-2", false, 0, 0.0f }, { "1.2.3", false, 0, 0.0f }, { "1e5e", false, 0, 0.0f }, { "--1", false, 0, 0.0f },
        { "4x", false, 0, 0.0f }, { "x4", false, 0, 0.0f },
    };

    // One host serves all cases, since it only supplies the definition of "a50" with its range and
    // default.
    ParameterHost host;
    const auto file = presetFile ("Odd");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The second attribute is a control: whatever a50 contains, a12k must still be read as
        // 1.0. A malformed number costs only its own value, not the whole preset.
        writeText (file, juce::String ("<KALVEXPRESET a50=\"") + c.text + "\" a12k=\"1.0\"/>");

        const auto preset = presets::readPresetFile (file);
        ASSERT_TRUE (preset.has_value());
        EXPECT_EQ (preset->values.contains ("a50"), c.stored);
        // Looking up a missing name gives a void var, which converts to 0. Only contains() above
        // tells "no value" from a stored zero, as with "1e-4294967297", so the value is compared
        // for stored cases alone.
        if (c.stored)
        {
            EXPECT_EQ ((double) preset->values["a50"], c.value);
        }
        EXPECT_DOUBLE_EQ ((double) preset->values["a12k"], 1.0);
        // Checks the step from file to parameter: "1e3" is stored as 1000 but gives 8, the top of
        // the range, while "abc" stores nothing and gives the default 0.
        EXPECT_EQ (presets::plainValueFor (host.parameter ("a50"), preset->values), c.loaded);
    }
}

TEST (PresetFile, MissingMetadataTakesDefaults)
{
    struct Case
    {
        const char* fileName;
        const char* content;
        const char* name;
        const char* category;
        juce::StringArray tags;
        const char* description;
    };

    // An absent name falls back to the file name less ".kalvex", so "My Preset.v2" keeps its
    // ".v2", but a name that is present and empty stays empty. In the last case the root's case is
    // ignored and the name keeps its spaces while category and description are trimmed. Its tags
    // split into "#Kick", "PUNCH", an empty one and "kick", which leaves "kick" and "punch".
    const Case cases[] {
        { "My Preset.v2", "<KALVEXPRESET a50=\"1\"/>", "My Preset.v2", "User", {}, "" },
        { "Named", "<KALVEXPRESET presetName=\"\" presetCategory=\"   \"/>", "", "User", {}, "" },
        { "Spaced", "<kalvexpreset presetName=\" Inner \" presetCategory=\" Drums \" presetTags=\"#Kick; PUNCH,,kick\""
                    " presetDescription=\"  Tight.  \"/>",
          " Inner ", "Drums", { "kick", "punch" }, "Tight." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto preset = presets::readPresetFile (writeText (presetFile (c.fileName), c.content));
        ASSERT_TRUE (preset.has_value());
        EXPECT_EQ (preset->name, c.name);
        EXPECT_EQ (preset->meta.category, c.category);
        EXPECT_EQ (preset->meta.tags, c.tags);
        EXPECT_EQ (preset->meta.description, c.description);
    }

    // Excluded identifiers are read like any other value; their users skip them.
    const auto withBypass = presets::readPresetFile (writeText (presetFile ("Bypassed"), "<KALVEXPRESET bypass=\"1\"/>"));
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE (withBypass.has_value());
    EXPECT_TRUE (withBypass->values.contains ("bypass"));
}

TEST (PresetFile, FilesThatAreNoPresetsAreRefused)
{
    const auto folder = presets::presetsFolder();
    // The external entity case refers to this file by its relative name. It is put in the same
    // folder so that a refusal cannot be explained by a missing target.
    writeText (folder.getChildFile ("secret.txt"), "TOP SECRET");

    struct Case { const char* label; juce::String content; };
    // The expansion case is small: a is 8 characters, b is 64, c is 512, and three of c would make
    // a description of 1536. It must be refused for declaring entities, not for its size. The last
    // case is the reverse: well-formed, but its description alone is 1048576 characters, so the
    // markup takes the file over 1 MiB.
    const Case cases[] {
        { "empty", "" },
        { "not xml", "a50=1" },
        { "foreign root", "<OTHERPRESET a50=\"1\"/>" },
        { "internal entity",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE KALVEXPRESET [<!ENTITY who \"injected\">]>\n"
          "<KALVEXPRESET presetName=\"&who;\" a50=\"1\"/>" },
        { "external entity",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE KALVEXPRESET SYSTEM \"secret.txt\">\n"
          "<KALVEXPRESET presetName=\"&secret;\" a50=\"1\"/>" },
        { "entity expansion bomb",
          "<!DOCTYPE KALVEXPRESET [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><KALVEXPRESET presetDescription=\"&c;&c;&c;\"/>" },
        { "over 1 MiB",
          "<KALVEXPRESET a50=\"1\" presetDescription=\"" + juce::String::repeatedString ("x", 1024 * 1024) + "\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Every case rewrites the same file, so the content is all that differs between them.
        EXPECT_FALSE (presets::readPresetFile (writeText (presetFile ("Case"), c.content)).has_value());
    }

    EXPECT_FALSE (presets::readPresetFile (juce::File()).has_value());
    EXPECT_FALSE (presets::readPresetFile (presetFile ("Missing")).has_value());
    // The folder does exist by now, as writeText created it, so this checks a path that is there
    // but is no file.
    EXPECT_FALSE (presets::readPresetFile (folder).has_value()) << "a folder";

    // Text that is not UTF-8: refused at once, never handed to the parser.
    const struct { const char* label; std::string content; } damaged[] {
        { "the ten bytes", hangingText },
        { "inside a preset", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KALVEXPRESET a50=\"1.0\" presetName=\"[\xa6\xbb\x90" },
        { "a closed preset with a stray byte", "<KALVEXPRESET a50=\"1.0\" presetName=\"Caf\xe9\"/>" },
        { "UTF-16", std::string ("\xff\xfe<\0K\0/\0>\0", 8) },
    };

    for (const auto& c : damaged)
    {
        SCOPED_TRACE (c.label);
        // Set up before the read, because the failure to expect here is a read that never ends,
        // not a wrong result.
        const kalvex::test::TimeLimit limit (std::chrono::seconds (10), c.label);
        // Uses writeBytes because a juce::String is meant to hold valid text and could not be
        // relied on to carry these bytes to disk.
        EXPECT_FALSE (presets::readPresetFile (writeBytes (presetFile ("Damaged"), c.content)).has_value());
    }

    // Entities that need no declaration still work.
    const auto plain = presets::readPresetFile (writeText (presetFile ("Amp"), "<KALVEXPRESET presetName=\"R&amp;B\"/>"));
    ASSERT_TRUE (plain.has_value());
    EXPECT_EQ (plain->name, "R&B");
}

//==============================================================================
TEST (PresetNames, SafeFileName)
{
    // Illegal and control characters are removed first, then the ends are tidied: "  My: Preset?
    // .. " loses ":" and "?", then the outer spaces and trailing dots. Device names are matched
    // after that and in any case, so "\r\nCON\n" is refused. For the 235-byte limit, 78 three-byte
    // characters make 234 bytes and 117 two-byte ones also 234. With the tail ".2" kept, 233 bytes
    // remain, enough for 77 characters.
    const std::pair<juce::String, juce::String> cases[] {
        { "  My: Preset?  .. ", "My Preset" },
        { "Warm Pad", "Warm Pad" },
        { "a/b\\c", "abc" },
        { "\"#@,;:<>*^|?", "" },
        { "...", "" },
        { " . ", "" },
        { "Mix v1.", "Mix v1" },
        { "com3", "" }, { "Nul", "" }, { "CON", "" }, { "lpt9", "" }, { "PRN", "" }, { "aux", "" },
        { "COM10", "COM10" }, { "CON.x", "CON.x" }, { "Console", "Console" },
        { "Line\nFeed", "LineFeed" }, { "Tab\there", "Tabhere" }, { "Bell\x07", "Bell" }, { "Del\x7f" "ete", "Delete" },
        { "\r\nCON\n", "" },
        { "../../etc/passwd", "....etcpasswd" },
        { juce::String::repeatedString ("x", 150), juce::String::repeatedString ("x", 128) },
        // 124 three-byte characters: 372 bytes, more than a file name holds. Cut at a
        // character boundary to at most 235 bytes (so that the temporary file a preset
        // is written through fits too), keeping a tail that looks like an extension
        // as the cut to 128 characters does, and tidying the end again.
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 124),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 78) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 124),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 117) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 100) + " v1.2",
          juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 77) + ".2" },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xe4\xbd\x8e"), 77) + ". "
              + juce::String::repeatedString (juce::String::fromUTF8 ("\xe4\xbd\x8e"), 10),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xe4\xbd\x8e"), 77) },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xaa"), juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xaa") },
    };

    // Line feeds are shown as \n so that a failure message stays on one line.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (presets::safeFileName (name), expected) << name.replace ("\n", "\\n");
}

TEST (PresetNames, ParseTags)
{
    // Commas and semicolons separate, except inside double quotes, which stay part of the tag.
    // Leading hashes and white space are stripped, tags become lower case, and only the first of
    // equal tags is kept.
    const std::pair<const char*, juce::StringArray> cases[] {
        { "#Vocal, AIR;  bright,,vocal", { "vocal", "air", "bright" } },
        { "##Hash ,  # spaced ", { "hash", "spaced" } },
        { "\"a, b\", c", { "\"a, b\"", "c" } },
        { "", {} },
        { " , ; ", {} },
        { "Dark;dark;DARK", { "dark" } },
        { "# #warm, #\t#22", { "warm", "22" } },   // a hash behind white space goes too
    };

    for (const auto& [text, expected] : cases)
    {
        const auto tags = presets::parseTags (text);
        EXPECT_EQ (tags, expected) << text;
        // Preset files store tags joined with ", ", so parsing that form must give the same list.
        // Otherwise tags would change each time a preset is read and saved.
        EXPECT_EQ (presets::parseTags (tags.joinIntoString (", ")), tags) << "written and read again: " << text;
    }
}

TEST (PresetNames, UserPresetFileTakesAnyPlainFileNameButNothingThatLeavesTheFolder)
{
    const auto folder = presets::presetsFolder();

    // Names are taken as they are, not in their safe form. The longest one is exact: 248
    // characters and the 7 of ".kalvex" make 255 bytes, the longest file name common Linux file
    // systems hold; 249 is in the refused list below. "~x" is accepted because without a slash it
    // is an ordinary name.
    const juce::String accepted[] {
        "Warm Pad", ".hidden", " Warm", "Warm ", "Warm.", "CON", "a:b", "Kick #1", "~", "~x",
        juce::String::repeatedString ("x", 248), juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e"),
    };

    for (const auto& name : accepted)
    {
        const auto file = presets::userPresetFile (name);
        // juce treats a path that starts with "~" as absolute, so the parent is checked to show
        // that "~" and "~x" still land in the presets folder.
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_EQ (file.getFileName(), name + ".kalvex") << name;
    }

    // Anything with a separator is refused, even an absolute path, as are "." and "..", control
    // characters and the empty name. In the last entry \xa6 is a continuation byte with no lead
    // byte, so the text is not valid UTF-8; it is built from two pointers to take in those four
    // bytes unconverted.
    const juce::String refused[] {
        "", "../x", "../../etc/passwd", "/etc/x", "a/b", "a\\b", "..", ".", "~/x", "line\nfeed", "tab\there",
        "del\x7f", juce::String::repeatedString ("x", 249), folder.getSiblingFile ("victim").getFullPathName(),
        juce::String (juce::CharPointer_UTF8 ("bad\xa6"), juce::CharPointer_UTF8 ("bad\xa6") + 4),
    };

    // Refusal is an empty juce::File, which readPresetFile in turn refuses, so the two calls can
    // be chained without a check between them.
    for (const auto& name : refused)
        EXPECT_EQ (presets::userPresetFile (name), juce::File()) << name;
}

TEST (PresetNames, IsUserPresetFileNeedsTheExtensionDirectlyInTheFolder)
{
    const auto folder = presets::presetsFolder();

    // None of these files is created, so the answer depends on the path alone.
    const std::pair<juce::File, bool> cases[] {
        { folder.getChildFile ("a.kalvex"), true },
        { folder.getChildFile ("Sub/a.kalvex"), false },
        { folder.getChildFile ("a.xml"), false },
        { folder.getChildFile ("a"), false },
        { folder.getSiblingFile ("a.kalvex"), false },
        { folder.getSiblingFile ("presets").getChildFile ("a.kalvex"), false }, // another folder on Linux
        { folder.getChildFile ("a.KALVEX"), false },                          // never listed on Linux
        { juce::File(), false },
    };

    for (const auto& [file, expected] : cases)
        EXPECT_EQ (presets::isUserPresetFile (file), expected) << file.getFullPathName();
}

TEST (PresetNames, FilesWhoseNamesAreNotUtf8AreNoPresets)
{
    // Placed by hand (or by another program) with a name in another encoding.
    const auto folder = presets::presetsFolder();
    folder.createDirectory();
    // The bytes f6 and df are Latin-1 letters and no valid UTF-8. The path is a std::string opened
    // by a std::ofstream, which pass the bytes on untouched. The literal is split because the "e"
    // would otherwise count as another hex digit of \xdf.
    const auto rawPath = folder.getFullPathName().toStdString() + "/Gr\xf6\xdf" "e.kalvex";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the folder is listed.
    std::ofstream (rawPath) << "<KALVEXPRESET a50=\"1.0\"/>";
    writeText (presetFile ("Fine"), "<KALVEXPRESET a50=\"2.0\"/>");

    // Proves that the oddly named file really is on disk; without this, its absence from the list
    // below would show nothing.
    ASSERT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (presets::listUserPresetFiles(), juce::Array<juce::File> ({ presetFile ("Fine") }));

    // Enumerates the folder through juce to get hold of the odd file as juce itself presents it.
    // Reading must refuse it even when it is handed over directly.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        if (file != presetFile ("Fine"))
        {
            EXPECT_FALSE (presets::readPresetFile (file).has_value());
        }
    }
}

TEST (PresetNames, ListingIsNaturalOrderIgnoringCaseAndNotRecursive)
{
    // Written out of order and in mixed case. Plain text order would put "preset 10" before
    // "preset 2"; natural order compares 2 and 10 as numbers.
    for (auto* name : { "preset 10", "Preset 2", "preset 1", "alpha", "Beta" })
        writeText (presetFile (name), "<KALVEXPRESET/>");

    writeText (presets::presetsFolder().getChildFile ("notes.txt"), "x");
    // A valid preset one level down, which has to stay out of the list.
    writeText (presets::presetsFolder().getChildFile ("Sub/deep.kalvex"), "<KALVEXPRESET/>");

    juce::StringArray names;
    for (const auto& file : presets::listUserPresetFiles())
        names.add (file.getFileNameWithoutExtension());

    EXPECT_EQ (names, juce::StringArray ({ "alpha", "Beta", "preset 1", "Preset 2", "preset 10" }));
}
