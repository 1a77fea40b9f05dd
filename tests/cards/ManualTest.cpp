// Opening the user manual: the PDF from the user's documents, then the system's
// shared documentation, else the maker's manual page.

#include "CardsSupport.h"

#include "core/os/UserFolders.h"
#include "ui/editor/Manual.h"

#include <gtest/gtest.h>

namespace
{
using namespace kalvex::test;

// The tests below write to this path and delete its KALVEX folder whole, so it has to resolve
// inside the test's own home.
juce::File userManual()
{
    return velk::os::userDocumentsFolder().getChildFile ("Velk DSP/KALVEX/KALVEX-User-Manual.pdf");
}

TEST (Manual, WhereItIsLookedFor)
{
    const auto places = vindral::ui::manualLocations();
    ASSERT_EQ (places.size(), 2);
    EXPECT_EQ (places[0], userManual());
    EXPECT_EQ (places[1], juce::File ("/usr/share/doc/Velk DSP/KALVEX/KALVEX-User-Manual.pdf"));
    EXPECT_TRUE (userManual().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)))
        << "inside the test's own home";
    EXPECT_EQ (vindral::ui::manualPageUrl(), "https://velkdsp.com/kalvex/manual");
}

TEST (Manual, ThePdfWhenThereIsOneElseTheManualPage)
{
    // A PDF left by an earlier run would be opened in place of the page.
    userManual().getParentDirectory().deleteRecursively();
    {
        // A recorder for each block, so its list holds the targets of one call alone.
        RecordingLauncher launcher;
        vindral::ui::openManual();
        EXPECT_EQ (launcher.opened, juce::StringArray (vindral::ui::manualPageUrl()));
    }

    // Makes a folder at the PDF's own path: the path exists, but not as a file.
    ASSERT_TRUE (userManual().createDirectory());
    {
        RecordingLauncher launcher;
        vindral::ui::openManual();
        EXPECT_EQ (launcher.opened, juce::StringArray (vindral::ui::manualPageUrl())) << "a folder of that name is no manual";
    }

    // The folder has to go first, as a file can't be written over it.
    ASSERT_TRUE (userManual().deleteRecursively());
    ASSERT_TRUE (userManual().replaceWithText ("%PDF-1.4"));
    {
        RecordingLauncher launcher;
        vindral::ui::openManual();
        EXPECT_EQ (launcher.opened, juce::StringArray (userManual().getFullPathName()));
    }
    {
        // The viewer could not be started: on to the next place, then the page.
        RecordingLauncher launcher (false);
        vindral::ui::openManual();
        // Two targets without a copy in the shared documentation, three with one, so only the
        // first and the last are compared.
        ASSERT_GE (launcher.opened.size(), 2);
        EXPECT_EQ (launcher.opened[0], userManual().getFullPathName());
        EXPECT_EQ (launcher.opened[launcher.opened.size() - 1], vindral::ui::manualPageUrl());
    }
    userManual().getParentDirectory().deleteRecursively();
}

TEST (Manual, TheFileGoesToXdgOpenAsOneArgument)
{
    // No RecordingLauncher here, so the real opening path runs. The space in "Velk DSP" would
    // split the path if it were passed on unquoted.
    FakeOpener opener;
    ASSERT_TRUE (userManual().getParentDirectory().createDirectory());
    ASSERT_TRUE (userManual().replaceWithText ("%PDF-1.4"));
    vindral::ui::openManual();

    EXPECT_EQ (opener.arguments(), FakeOpener::openedWith (userManual().getFullPathName()));
    userManual().getParentDirectory().deleteRecursively();
}
} // namespace
