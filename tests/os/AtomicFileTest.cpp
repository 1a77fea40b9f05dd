// Placing files in shared folders: what must not replace never does, whatever is at
// the target; what replaces on purpose keeps the old file's permissions and leaves no
// temporary file behind.

#include "core/os/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using velk::os::Placed;

namespace
{
// Both tests share this one folder and nothing empties it between steps, so entry counts are
// compared with a count taken just before the call instead of with a fixed number.
juce::File folder()
{
    const auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("placing");
    f.createDirectory();
    return f;
}

void write (const juce::File& file, const char* text)
{
    ASSERT_TRUE (file.replaceWithText (text));
}

int entriesIn (const juce::File& f)
{
    return f.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
}

// Uses lstat so that a symbolic link is reported as a link and not as the file it leads to. The
// struct starts zeroed, so a failed call yields mode 0, which is no file type.
mode_t modeOf (const juce::File& file)
{
    struct stat st {};
    ::lstat (file.getFullPathName().toRawUTF8(), &st);
    return st.st_mode;
}
} // namespace

TEST (AtomicFile, NothingAtTheTargetIsEverReplaced)
{
    const auto source = folder().getChildFile ("source");
    const auto other = folder().getChildFile ("other");

    const struct { const char* label; std::function<juce::File()> makeTarget; } cases[] {
        { "a file", [&] { const auto t = folder().getChildFile ("file"); write (t, "taken"); return t; } },
        { "a dangling link", [&]
          {
              const auto t = folder().getChildFile ("dangling");
              // The file it is called on is what the link leads to; the argument is the link's own
              // path. "nowhere" is not created, so a check that follows links would find the
              // target free.
              EXPECT_TRUE (folder().getChildFile ("nowhere").createSymbolicLink (t, true));
              return t;
          } },
        { "a folder", [&] { const auto t = folder().getChildFile ("sub"); EXPECT_TRUE (t.createDirectory()); return t; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto target = c.makeTarget();
        write (source, "mine");
        const auto before = entriesIn (folder());

        EXPECT_EQ (velk::os::moveWithoutReplacing (source, target), Placed::exists);
        EXPECT_EQ (source.loadFileAsString(), "mine") << "the source stays";

        EXPECT_EQ (velk::os::writeNewFile (target, "new", 3), Placed::exists);
        EXPECT_EQ (entriesIn (folder()), before) << "no temporary file left behind";

        // existsAsFile follows links: it is false for the folder and for a link that still
        // dangles. A write through the link would make it true here, and the text would then not
        // be "taken".
        if (target.existsAsFile())
        {
            EXPECT_EQ (target.loadFileAsString(), "taken");
        }
    }

    write (source, "mine");
    EXPECT_EQ (velk::os::moveWithoutReplacing (source, other), Placed::done);
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (other.loadFileAsString(), "mine");
    // The move above took the source away, so this tells a missing source (failed) from an
    // occupied target (exists).
    EXPECT_EQ (velk::os::moveWithoutReplacing (source, folder().getChildFile ("again")), Placed::failed) << "no source";

    const auto fresh = folder().getChildFile ("fresh");
    EXPECT_EQ (velk::os::writeNewFile (fresh, "abc", 3), Placed::done);
    EXPECT_EQ (fresh.loadFileAsString(), "abc");
}

TEST (AtomicFile, ReplacingKeepsThePermissionsAndReplacesALinkItself)
{
    const auto file = folder().getChildFile ("kept.kalvex");
    write (file, "old");
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);
    const auto before = entriesIn (folder());

    ASSERT_TRUE (velk::os::replaceFile (file, "new", 3));
    EXPECT_EQ (file.loadFileAsString(), "new");
    // The mask drops the file type: 0100640 & 07777 leaves 0640.
    EXPECT_EQ (modeOf (file) & 07777, 0640u);
    EXPECT_EQ (entriesIn (folder()), before) << "no temporary file left behind";

    const auto target = folder().getChildFile ("target");
    const auto link = folder().getChildFile ("link");
    write (target, "target");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    ASSERT_TRUE (velk::os::replaceFile (link, "through", 7));
    // Had the write gone through the link, lstat would still see a link here and the target's text
    // would have changed.
    EXPECT_TRUE (S_ISREG (modeOf (link)));
    EXPECT_EQ (target.loadFileAsString(), "target");

    EXPECT_FALSE (velk::os::replaceFile (folder().getChildFile ("no folder").getChildFile ("x"), "x", 1));
}
