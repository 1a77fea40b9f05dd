// The update notice: its texts, the download key only for https links, and the
// link it opens; plus the default way links and files are opened.

#include "CardsSupport.h"

#include "online/EditorLink.h"
#include "ui/editor/UpdateAlert.h"
#include "ui/look/LookAndFeels.h"

#include <gtest/gtest.h>

namespace
{
using namespace kalvex::test;

// Everything but the link is fixed, so the link alone decides how the alerts built from it differ.
velk::online::UpdateInfo updateWithLink (const juce::String& link)
{
    velk::online::UpdateInfo info;
    info.latest = "1.2.0";
    info.released = "2025-03-01";
    info.download = link;
    info.notes = { "Faster oversampling", "New presets" };
    return info;
}

// Dismissing a modal window finishes through the message loop, so messages are pumped after the
// key. The assertion for a null window leaves only this function, not the calling test.
void press (juce::AlertWindow* window, int keyCode)
{
    ASSERT_NE (window, nullptr);
    // AlertWindow narrows the access to keyPressed; calling it through Component is allowed, and
    // the virtual call still reaches the window's own version.
    static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (keyCode));
    pumpMessages (40);
}

TEST (UpdateAlert, DownloadKeyOnlyForHttpsLinks)
{
    // Outlives every window of the loop, as a component doesn't own its look-and-feel.
    velk::MenuLook look;

    struct Case { const char* link; bool download; };
    for (const auto c : { Case { "https://velkdsp.com/download/kalvex", true }, Case { "HTTPS://velkdsp.com/d", true },
                          Case { "http://velkdsp.com/download/kalvex", false }, Case { "javascript:alert(1)", false },
                          Case { "", false }, Case { "https://", false }, Case { "file:///etc/passwd", false },
                          Case { "-h", false } })
    {
        // Takes the place of the real launcher until the end of this pass, so no browser opens.
        RecordingLauncher launcher;
        const auto info = updateWithLink (c.link);
        // The SafePointer turns null when the window is deleted, which is how the check after the
        // key press can see the deletion.
        juce::Component::SafePointer<juce::AlertWindow> window = velk::showUpdateAlert (nullptr, &look, info);
        ASSERT_NE (window.getComponent(), nullptr) << c.link;

        EXPECT_TRUE (window->isCurrentlyModal());
        EXPECT_EQ (&window->getLookAndFeel(), &look);
        EXPECT_EQ (window->getName(), "Update available");
        if (c.download)
            saveCardPicture (window->createComponentSnapshot (window->getLocalBounds()), "update-alert.png");
        EXPECT_EQ (window->getNumButtons(), c.download ? 2 : 1) << c.link;

        // Return stands for DOWNLOAD only when there is one; Escape is always LATER.
        press (window, c.download ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey);
        EXPECT_EQ (window.getComponent(), nullptr) << "dismissed and deleted";
        // The link has to arrive exactly as given, with "HTTPS" still in capitals.
        EXPECT_EQ (launcher.opened, c.download ? juce::StringArray (c.link) : juce::StringArray()) << c.link;
    }
}

TEST (UpdateAlert, LaterOpensNothingAndTheLinkIsTheOneShown)
{
    {
        RecordingLauncher launcher;
        // A null look-and-feel leaves the window with JUCE's default one.
        juce::Component::SafePointer<juce::AlertWindow> window = velk::showUpdateAlert (nullptr, nullptr, updateWithLink ("https://velkdsp.com/d"));
        EXPECT_EQ (&window->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
        press (window, juce::KeyPress::escapeKey);
        EXPECT_EQ (window.getComponent(), nullptr);
        EXPECT_TRUE (launcher.opened.isEmpty());
    }
    {
        // The checker's information changes after the notice went up: DOWNLOAD still
        // opens the link it was built with.
        RecordingLauncher launcher;
        auto info = updateWithLink ("https://velkdsp.com/d/1.2.0");
        juce::Component::SafePointer<juce::AlertWindow> window = velk::showUpdateAlert (nullptr, nullptr, info);
        info.download = "https://velkdsp.com/d/9.9.9";
        press (window, juce::KeyPress::returnKey);
        EXPECT_EQ (launcher.opened, juce::StringArray ("https://velkdsp.com/d/1.2.0"));
    }
}

// The link holds `&`, `;` and `$( )`, which a shell would act on. It must reach the opener as a
// single argument, and the marker file would exist only if a `touch` had run.
TEST (UpdateAlert, TheDownloadGoesToXdgOpenAsOneArgument)
{
    // No RecordingLauncher here: the default launch path itself is under test.
    FakeOpener opener;
    const auto marker = opener.folder.getChildFile ("ran");
    const auto link = "https://velkdsp.com/d?a=1&b=$(touch " + marker.getFullPathName() + ");touch " + marker.getFullPathName();

    juce::Component::SafePointer<juce::AlertWindow> window = velk::showUpdateAlert (nullptr, nullptr, updateWithLink (link));
    press (window, juce::KeyPress::returnKey);

    EXPECT_EQ (opener.arguments(), FakeOpener::openedWith (link));
    // A command started on the side would need a moment to create the file, so the check waits
    // before it looks.
    pumpMessages (100);
    EXPECT_FALSE (marker.exists()) << "nothing in the link ran";
}

// The inner launcher takes over while it exists and answers false as told; when it goes, the outer
// one is back. An empty target fails without reaching the launcher, so `outer` records one link.
TEST (Launcher, ScopedReplacementAndEmptyTargets)
{
    RecordingLauncher outer;
    {
        RecordingLauncher inner (false);
        EXPECT_FALSE (velk::launch ("https://velkdsp.com/")) << "the launch failed";
        EXPECT_EQ (inner.opened.size(), 1);
    }
    EXPECT_TRUE (velk::launch ("https://velkdsp.com/"));
    EXPECT_FALSE (velk::launch ({}));
    EXPECT_EQ (outer.opened, juce::StringArray ("https://velkdsp.com/"));
}
} // namespace
