// Hostile files in the presets folder, named like presets: every reader of a preset
// file (the library, the browser's list, loading, stepping, the metadata card,
// renaming) returns in time, refuses what is no preset of ours and keeps the rest.

#include "core/KalvexProcessor.h"
#include "core/os/RegularFile.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"
#include "core/text/XmlReader.h"
#include "ui/presets/PresetAdapter.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace presets = velk::presets;
using namespace std::chrono_literals;

namespace
{
juce::File presetFile (const juce::String& name)
{
    return presets::presetsFolder().getChildFile (name + presets::fileExtension);
}

void writeText (const juce::File& file, const std::string& text)
{
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size())) << file.getFullPathName();
}

/** A preset file as the plug-in writes it. */
std::string goodPresetText()
{
    presets::Preset p;
    p.name = "Good";
    p.values.set ("a800", 3.0);
    p.values.set ("mix", 80.0);
    const auto file = juce::File::createTempFile (".kalvex");
    presets::writePresetFile (file, p);
    const auto text = file.loadFileAsString().toStdString();
    file.deleteFile();
    return text;
}

bool listed (const std::vector<vindral::ui::PresetEntry>& entries, const juce::String& name)
{
    for (const auto& e : entries)
        if (e.isUser && e.name == name)
            return true;

    return false;
}
} // namespace

TEST (HostilePresetFiles, EveryReaderReturnsInTimeAndRefusesWhatIsNoPreset)
{
    const auto folder = presets::presetsFolder();
    const auto elsewhere = folder.getSiblingFile ("elsewhere");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (elsewhere.createDirectory());

    const auto good = goodPresetText();
    const auto closing = good.rfind ("/>");
    ASSERT_NE (closing, std::string::npos);

    std::string manyAttributes = "<KALVEXPRESET";
    for (int i = 0; manyAttributes.size() < 1000 * 1000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"1\"";
    manyAttributes += "/>";

    std::string manyTags = "<KALVEXPRESET a800=\"2.0\" presetTags=\"";
    for (int i = 0; i < 120000; ++i)
        manyTags += "t" + std::to_string (i) + ",";
    manyTags += "\"/>";

    const auto pipeAt = [] (const juce::File& file) { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); };

    const struct
    {
        const char* label;
        std::function<void (const juce::File&)> make;
        bool readable;
    } cases[] {
        { "nested 200,000 elements deep", [] (const juce::File& f)
          {
              std::string text = "<KALVEXPRESET>";
              for (int i = 0; i < 200000; ++i)
                  text += "<a>";
              writeText (f, text);
          }, false },
        { "a named pipe", pipeAt, false },
        { "a link to a named pipe", [&] (const juce::File& f)
          {
              const auto pipe = elsewhere.getNonexistentChildFile ("pipe", "");
              pipeAt (pipe);
              ASSERT_TRUE (pipe.createSymbolicLink (f, true));
          }, false },
        { "cut short inside its root", [&] (const juce::File& f) { writeText (f, good.substr (0, closing)); }, false },
        { "a megabyte of attributes", [&] (const juce::File& f) { writeText (f, manyAttributes); }, false },
        { "120,000 tags", [&] (const juce::File& f) { writeText (f, manyTags); }, true },
        // A reference left open, then a value of start tags (120 KB): a scan that read
        // it otherwise than the parser let 40,000 levels through to JUCE's recursion.
        { "a character reference left open before a value of start tags", [] (const juce::File& f)
          {
              std::string tags;
              for (int i = 0; i < 40000; ++i)
                  tags += "<a>";
              writeText (f, "<KALVEXPRESET a=\"&#x\" b=\">" + tags + "\"/>");
          }, false },
        { "an entity that is none before a value of start tags", [] (const juce::File& f)
          {
              std::string tags;
              for (int i = 0; i < 40000; ++i)
                  tags += "<a>";
              writeText (f, "<KALVEXPRESET a=\"&x\" b=\">" + tags + ";\"/>");
          }, false },
    };

    KalvexProcessor processor;
    auto& platform = processor.getPlatform();
    auto& tree = processor.getParameterTree();
    writeText (presetFile ("Good"), good);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto hostile = presetFile ("Hostile");
        hostile.deleteFile();
        c.make (hostile);

        const kalvex::test::TimeLimit limit (20s, c.label);

        const auto read = presets::readPresetFile (hostile);
        ASSERT_EQ (read.has_value(), c.readable);

        if (c.readable)
        {
            EXPECT_EQ (read->meta.tags.size(), 120000);
            EXPECT_EQ (read->values["a800"], juce::var (2.0));
        }

        EXPECT_EQ (listed (vindral::ui::collectPresets (tree), "Hostile"), c.readable) << "the browser's list";
        EXPECT_TRUE (listed (vindral::ui::collectPresets (tree), "Good"));

        // Loading it by name, and stepping onto it from the preset before it.
        ASSERT_TRUE (platform.loadUserPreset ("Good"));
        EXPECT_EQ (platform.loadUserPreset ("Hostile"), c.readable);
        ASSERT_TRUE (platform.loadUserPreset ("Good"));
        platform.step (1);
        EXPECT_EQ (platform.identity().name, c.readable ? "Hostile" : "Good");

        if (! c.readable)
        {
            EXPECT_FALSE (presets::updateMetadata ("Hostile", {})) << "the metadata card";
            EXPECT_TRUE (presets::renameUserPreset ("Hostile", "Renamed").isEmpty());
            EXPECT_FALSE (presetFile ("Renamed").exists());
        }
    }
}

TEST (HostilePresetFiles, ControlCharactersInNamesNeverSplitTheLists)
{
    KalvexProcessor processor;
    auto& platform = processor.getPlatform();
    presets::presetsFolder().createDirectory();

    presets::Preset p;
    p.name = "Good";
    ASSERT_TRUE (presets::writePresetFile (presetFile ("Good"), p));
    ASSERT_TRUE (presets::writePresetFile (presetFile ("Two\nLines"), p)) << "placed by hand";

    // A file placed by hand whose name holds a line feed is listed and can be stepped
    // onto, but the lists never take its name.
    bool listedWithLineFeed = false;
    for (const auto& e : vindral::ui::collectPresets (processor.getParameterTree()))
        listedWithLineFeed = listedWithLineFeed || e.name == "Two\nLines";
    EXPECT_TRUE (listedWithLineFeed);

    presets::addRecent (true, "Good");
    ASSERT_TRUE (platform.loadUserPreset ("Good"));
    platform.step (1);
    EXPECT_EQ (platform.identity().name, "Two\nLines");
    presets::setFavourites ({ "U:Good", "U:Two\nLines" });
    presets::addRecent (true, "Two\nLines");

    EXPECT_EQ (presets::favourites(), juce::StringArray ("U:Good"));
    EXPECT_EQ (presets::recentPresets(), juce::StringArray ("U:Good"));

    // Saved or renamed under such a name: refused, or saved without the control characters.
    juce::String savedName;
    p.name = "Three\nLines";
    EXPECT_EQ (presets::saveUserPreset (p, false, savedName), presets::saved);
    EXPECT_EQ (savedName, "ThreeLines");
    EXPECT_EQ (presets::renameUserPreset ("Good", "Four\rLines"), "FourLines");
    EXPECT_EQ (platform.savePresetFile (presetFile ("Five\nLines"), true), vindral::Platform::FileSaveResult::failed);
    EXPECT_FALSE (presetFile ("Five\nLines").exists());

    for (const auto& key : { velk::settings::keys::favourites, velk::settings::keys::recentPresets })
        for (const auto& entry : presets::readList (key))
            EXPECT_TRUE (entry.startsWith ("U:") || entry.startsWith ("F:")) << entry;
}

TEST (HostilePresetFiles, APresetLinkedToAPipeReturnsAtOnceInEveryReader)
{
    // "Pipe.kalvex" is a link to a named pipe that no one ever writes to (a device that
    // blocks on read behaves alike): no reader may wait for it. Each reader is timed on
    // its own; the bound is the readers' time limit, which a refusal by type never
    // comes near.
    const auto folder = presets::presetsFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto pipe = folder.getSiblingFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (pipe.createSymbolicLink (presetFile ("Pipe"), true));

    writeText (presetFile ("A"), goodPresetText());
    writeText (presetFile ("Z"), goodPresetText());

    KalvexProcessor processor;
    auto& platform = processor.getPlatform();
    auto& tree = processor.getParameterTree();
    const auto callbacks = vindral::ui::presetCallbacks (processor);

    const auto within = [] (const char* reader, const std::function<void()>& read)
    {
        SCOPED_TRACE (reader);
        const kalvex::test::TimeLimit limit (20s, reader);
        const auto start = std::chrono::steady_clock::now();
        read();
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (velk::os::readTimeLimitMs));
    };

    within ("the library's read", [&] { EXPECT_FALSE (presets::readPresetFile (presetFile ("Pipe")).has_value()); });
    within ("the list", [&] { EXPECT_FALSE (listed (vindral::ui::collectPresets (tree), "Pipe")); });
    within ("the browser's rows", [&]
    {
        for (const auto& item : callbacks.items())
            EXPECT_NE (item.name, "Pipe");
    });

    within ("loading by name", [&] { EXPECT_FALSE (platform.loadUserPreset ("Pipe")); });
    within ("loading the file", [&] { EXPECT_FALSE (platform.loadPresetFile (presetFile ("Pipe"))); });

    // Stepping onto a file that cannot be read does nothing.
    ASSERT_TRUE (platform.loadUserPreset ("A"));
    within ("next", [&] { platform.step (1); });
    EXPECT_EQ (platform.identity().name, "A");
    ASSERT_TRUE (platform.loadUserPreset ("Z"));
    within ("previous", [&] { platform.step (-1); });
    EXPECT_EQ (platform.identity().name, "Z");

    // The identity a host's state can name: the pipe as the loaded user preset.
    platform.setIdentity ({ "Pipe", 1, 0 }, false);
    within ("the save dialog's metadata", [&] { EXPECT_EQ (platform.currentPresetMeta().meta.category, "User"); });
    within ("saving over it", [&] { EXPECT_EQ (platform.saveOverCurrent(), presets::unusableName); });
    within ("the metadata card", [&] { EXPECT_FALSE (platform.updateUserPresetMeta ("Pipe", {})); });
    within ("renaming", [&] { EXPECT_FALSE (platform.renameUserPreset ("Pipe", "Renamed")); });
    EXPECT_FALSE (presetFile ("Renamed").exists());
    EXPECT_TRUE (presetFile ("Pipe").isSymbolicLink()) << "left as it was";
}

TEST (HostilePresetFiles, APresetWithMoreValuesThanAFileHoldsStillLoadsAfterItIsRewritten)
{
    // As many attributes as the reader takes: the parameter a50, 1,020 values of no
    // parameter, the name and the category. Editing its metadata or renaming it writes
    // it with all four metadata attributes, one more than the reader would take had
    // every value been kept.
    std::string text = "<KALVEXPRESET a50=\"2.0\"";
    for (int i = 0; i < 1020; ++i)
        text += " u" + std::to_string (i) + "=\"1\"";
    text += " presetName=\"Full\" presetCategory=\"Bass\"/>";

    ASSERT_TRUE (presets::presetsFolder().createDirectory());
    writeText (presetFile ("Full"), text);
    ASSERT_TRUE (presets::readPresetFile (presetFile ("Full")).has_value());

    presets::PresetMeta meta;
    meta.category = "Keys";
    meta.description = "rewritten";
    ASSERT_TRUE (presets::updateMetadata ("Full", meta));

    auto back = presets::readPresetFile (presetFile ("Full"));
    ASSERT_TRUE (back.has_value()) << "the rewritten file loads";
    EXPECT_EQ (back->name, "Full");
    EXPECT_EQ (back->meta.category, "Keys");
    EXPECT_EQ (back->values["a50"], juce::var (2.0)) << "the parameter's value is kept";
    EXPECT_EQ (back->values.size(), velk::text::maxXmlAttributesPerElement - 4) << "values of no parameter as far as they fit";

    ASSERT_EQ (presets::renameUserPreset ("Full", "Fuller"), "Fuller");
    back = presets::readPresetFile (presetFile ("Fuller"));
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->name, "Fuller");
    EXPECT_EQ (back->values["a50"], juce::var (2.0));
}

