// The editor window: scaling and its memory in the platform, the canvas transform,
// keyboard shortcuts, tooltips, look-and-feel ownership and a clean destruction.

#include "EditorRig.h"

#include "core/settings/Settings.h"
#include "ui/look/Theme.h"

namespace kalvex::test
{
namespace
{
using Editor = EditorRig;

// Reads the horizontal factor alone, which stands for the whole scale as long as the view is
// scaled evenly and not rotated.
float transformScale (const juce::Component& c)
{
    return c.getTransform().mat00;
}

/** The state blob with "uiSize" set to the text. */
juce::MemoryBlock blobWithScale (KalvexProcessor& processor, const juce::String& scaleText)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // The state is decoded to XML, changed as text and encoded again, so the loader can be handed
    // words such as "nan" or "1e999" that a float written by the processor would not normally
    // produce. Everything except the one attribute stays as the processor saved it.
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    xml->setAttribute ("uiSize", scaleText);
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}

TEST_F (Editor, OpensAt100PercentWithTheBarAboveThePanel)
{
    EXPECT_EQ (editor->getBounds().getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 540);
    EXPECT_FLOAT_EQ (editor->getUiScale(), 1.0f);
    EXPECT_EQ (editor->getView().getBounds(), juce::Rectangle<int> (0, 0, 1000, 540));
    EXPECT_EQ (editor->getTopBar().getBounds(), juce::Rectangle<int> (0, 0, 1000, 40));
    EXPECT_EQ (editor->getPanel().getBounds(), juce::Rectangle<int> (0, 40, 1000, 500));
    EXPECT_TRUE (editor->isResizable());
    EXPECT_NE (editor->resizableCorner, nullptr);
    // Zero stands for "no scale stored", so this also proves that laying out the first editor does
    // not count as a resize by the user.
    EXPECT_EQ (platform().uiSize(), 0.0f) << "opening stores nothing";
}

TEST_F (Editor, DrawsTheCanvasThroughOneScaleAtEachSize)
{
    struct Case { float scale; int width, height; const char* picture; };
    // The expected sizes are the 1000 x 540 canvas times the scale: 0.75 gives 750 x 405 and 2.0
    // gives 2000 x 1080.
    for (const auto c : { Case { 0.75f, 750, 405, "editor-75.png" }, Case { 1.0f, 1000, 540, "editor-100.png" },
                          Case { 2.0f, 2000, 1080, "editor-200.png" } })
    {
        // Passing false skips the fit to the display, so 200 % is applied even where the screen is
        // too small for it and the pictures come out the same size on any machine.
        editor->setUiScale (c.scale, false);
        EXPECT_EQ (editor->getWidth(), c.width) << c.scale;
        EXPECT_EQ (editor->getHeight(), c.height) << c.scale;
        EXPECT_FLOAT_EQ (transformScale (editor->getView()), c.scale);
        EXPECT_EQ (editor->getPanel().getBounds(), juce::Rectangle<int> (0, 40, 1000, 500)) << "children stay in canvas units";

        const auto image = render();
        savePicture (image, c.picture);

        // The bar's dark bottom line lies at canvas row 39, just above the panel (whole
        // pixels of it from 100 % up).
        if (c.scale >= 1.0f)
        {
            // Sampling the middle of canvas row 39 hits a pixel that lies wholly inside it: row 39
            // at 100 %, and row 79 at 200 %, where the line covers rows 78 and 79. At 75 % the
            // sample would be row 29, which spans canvas rows 38.67 to 40 and so mixes two rows;
            // that size is left out.
            const auto barLine = image.getPixelAt (juce::roundToInt (300 * c.scale), (int) std::floor (39.5f * c.scale));
            EXPECT_EQ (barLine.getARGB(), 0xFF0A1113u) << c.scale;
        }

        // The window's far corner is drawn by the panel, not left empty.
        EXPECT_EQ (image.getPixelAt (c.width - 30, c.height - 30).getAlpha(), 255) << c.scale;
    }

    EXPECT_EQ (platform().uiSize(), 0.0f) << "a scale set from code is not stored";
}

TEST_F (Editor, AResizeByTheHostIsStoredAndASizeFromCodeIsNot)
{
    // A bare setSize is what a host does. The scale is derived from the new size, 1300 / 1000 =
    // 1.3 and 702 / 540 = 1.3, and goes to the platform as the user's choice.
    editor->setSize (1300, 702);
    EXPECT_FLOAT_EQ (editor->getUiScale(), 1.3f);
    EXPECT_FLOAT_EQ (transformScale (editor->getView()), 1.3f);
    EXPECT_FLOAT_EQ (platform().uiSize(), 1.3f);

    // From here the live scale and the stored one differ on purpose: the editor shows 1.25 while
    // the platform still remembers the host's 1.3.
    editor->setUiScale (1.25f, false);
    EXPECT_EQ (editor->getWidth(), 1250);
    EXPECT_FLOAT_EQ (editor->getUiScale(), 1.25f);
    EXPECT_FLOAT_EQ (platform().uiSize(), 1.3f);

    // A corner drag: the aspect ratio and the limits hold.
    editor->setBoundsConstrained ({ 0, 0, 1300, 675 });
    // The requested 1300 x 675 is 1.3 wide but only 1.25 high. The width is kept and the height
    // follows it, 1300 x 0.54 = 702.
    EXPECT_EQ (editor->getBounds().getWidth(), 1300);
    EXPECT_EQ (editor->getHeight(), 702);

    // Sizes beyond the limits end at 200 % and 75 %, and it is the limited scale that is stored,
    // not the one asked for.
    editor->setBoundsConstrained ({ 0, 0, 5000, 2700 });
    EXPECT_EQ (editor->getWidth(), 2000);
    EXPECT_EQ (editor->getHeight(), 1080);
    EXPECT_FLOAT_EQ (platform().uiSize(), 2.0f);

    editor->setBoundsConstrained ({ 0, 0, 100, 54 });
    EXPECT_EQ (editor->getWidth(), 750);
    EXPECT_EQ (editor->getHeight(), 405);
    EXPECT_FLOAT_EQ (platform().uiSize(), 0.75f);

    // The next editor opens at the stored scale.
    close();
    // The scale survives because it lives in the processor's platform, not in the editor. The old
    // editor must be gone first, since createEditorIfNeeded hands back an existing one instead of
    // making another.
    open();
    EXPECT_EQ (editor->getWidth(), 750);
}

TEST_F (Editor, OpensAtTheStoredScaleAndAtFullSizeForAnUnusableOne)
{
    // Values inside the range need not be menu steps (0.8 opens 800 wide). Zero, infinities, NaN
    // and a number too large for a float all fall back to 100 %.
    struct Case { const char* stored; float expected; };
    // Under a 1920 x 1080 test display (or none: 1920 x 1040) 200 % does not fit, 150 % does.
    for (const auto c : { Case { "1.5", 1.5f }, Case { "0.8", 0.8f }, Case { "2", 1.5f }, Case { "0", 1.0f },
                          Case { "inf", 1.0f }, Case { "-inf", 1.0f }, Case { "nan", 1.0f }, Case { "1e999", 1.0f } })
    {
        close();
        // Clearing the stored scale keeps one case from leaning on the one before: "0" runs after
        // "2", and a load that ignored its text would otherwise leave the earlier scale in place.
        platform().setUiSize (0.0f);
        const auto blob = blobWithScale (processor, c.stored);
        // The state is loaded while no editor exists, so the scale checked below can only come
        // from what open() reads back out of the platform.
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        open();
        EXPECT_FLOAT_EQ (editor->getUiScale(), c.expected) << c.stored;
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1000 * c.expected)) << c.stored;
    }
}

TEST (EditorScale, FitToTheDisplayKeepsTheLargestStepThatFitsButNotBelowFullSize)
{
    // The function is checked directly, without an editor or a real screen. Positive finite wishes
    // are clamped to 0.75 to 2.0 before any fit; zero, negative and non-finite ones become 1.0
    // whether or not a fit is asked for.
    struct Case { float wanted; bool fit; int displayWidth, displayHeight; float expected; };
    // The fit keeps 40 pixels of the display's width and 120 of its height free. On 1366 x 768
    // that leaves 1326 x 648: 1.3 needs 702 rows and the step 1.25 needs 675, so the answer is
    // 1.0.
    const Case cases[] {
        { 1.5f, true, 1920, 1040, 1.5f },   // 1500 x 810 fits 1880 x 920
        { 1.5f, true, 1280, 720, 1.0f },    // 1250 x 675 does not fit 1240 x 600
        { 2.0f, true, 1920, 1040, 1.5f },
        { 2.0f, true, 1400, 820, 1.25f },   // 1250 x 675 fits 1360 x 700, 1500 x 810 does not
        { 1.75f, true, 1920, 1040, 1.5f },  // not a step: the largest step below it that fits
        { 1.3f, true, 1366, 768, 1.0f },
        { 0.8f, true, 640, 480, 0.8f },     // the fit only ever lowers scales above 100 %
        { 2.0f, false, 1280, 720, 2.0f },   // chosen from the menu: no fit
        { 3.0f, true, 2600, 1400, 2.0f },   // clamped first
        { 0.5f, false, 1920, 1040, 0.75f },
        { 0.0f, true, 1920, 1040, 1.0f },
        { -1.0f, false, 1920, 1040, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), true, 1920, 1040, 1.0f },
        { std::numeric_limits<float>::infinity(), false, 1920, 1040, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (KalvexEditor::chooseScale (c.wanted, c.fit, { 0, 0, c.displayWidth, c.displayHeight }), c.expected)
            << c.wanted << (c.fit ? " fitted to " : " on ") << c.displayWidth << " x " << c.displayHeight;
}

TEST_F (Editor, FitsToTheDisplayItIsOnAndAgainWhenItFirstGetsAWindow)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* main = displays.getPrimaryDisplay();
    const auto area = main != nullptr ? main->userArea : KalvexEditor::fallbackUserArea();
    // The expectation is computed from the display this machine really has, with the same function
    // the table above pins down, so no screen size is assumed.
    const auto fitted = KalvexEditor::chooseScale (2.0f, true, area);

    editor->setUiScale (2.0f, true);
    EXPECT_FLOAT_EQ (editor->getUiScale(), fitted);
    EXPECT_EQ (platform().uiSize(), 0.0f);

    // 200 % from the menu is applied as it is; the first native window fits it again.
    editor->setUiScale (2.0f, false);
    // An assertion, because the fit checked below means nothing unless the editor really starts
    // out at 200 %.
    ASSERT_EQ (editor->getWidth(), 2000);

    if (main == nullptr)
        GTEST_SKIP() << "no display";

    juce::Component host;
    host.setBounds (0, 0, 400, 300);
    // The host gets its native window before the editor is added, so joining the host is the
    // moment the editor first has a window.
    host.addToDesktop (0);
    host.addAndMakeVisible (*editor);
    host.setVisible (true);
    pump (100);
    EXPECT_FLOAT_EQ (editor->getUiScale(), fitted);

    // Once only: a later scale from code stays.
    editor->setUiScale (2.0f, false);
    // Taking the editor out and putting it back makes it enter a window a second time. The width
    // of 2000 must survive that, which shows the fit is spent after its first use.
    host.removeChildComponent (editor);
    host.addAndMakeVisible (*editor);
    pump (100);
    EXPECT_EQ (editor->getWidth(), 2000);
    // The rig owns the editor and deletes it later, while the host is local and goes at the end of
    // this test, so the two are parted first.
    host.removeChildComponent (editor);
}

TEST_F (Editor, HostWindowBoundsAreReappliedOncePerWindowUnderTheClapWrapperOnly)
{
    // A processor made outside a wrapper has the wrapper type the CLAP wrapper leaves.
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Undefined);

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    const juce::Identifier mark { "kalvexHostWindowPeer" };

    juce::Component host;
    host.setBounds (100, 100, 1000, 540);
    host.addToDesktop (0);
    host.addAndMakeVisible (*editor);
    ASSERT_NE (host.getPeer(), nullptr);
    // The mark holds the address of the host's peer, which ties it to this one native window. The
    // pointer passes through an integer of its own size so that both sides compare as 64-bit
    // numbers.
    EXPECT_EQ ((juce::int64) host.getProperties()[mark], (juce::int64) (juce::pointer_sized_int) host.getPeer());
    host.removeChildComponent (editor);

    // The VST3 wrapper's editors leave the host window alone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    {
        // A processor takes its wrapper type in its constructor, so the type is set just before
        // this line and put back right after it; otherwise processors made later would count as
        // VST3 too.
        KalvexProcessor vst3Processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (vst3Processor.wrapperType, juce::AudioProcessor::wrapperType_VST3);
        std::unique_ptr<juce::AudioProcessorEditor> vst3Editor (vst3Processor.createEditorIfNeeded());

        juce::Component otherHost;
        otherHost.setBounds (100, 100, 1000, 540);
        otherHost.addToDesktop (0);
        otherHost.addAndMakeVisible (*vst3Editor);
        EXPECT_FALSE (otherHost.getProperties().contains (mark));
        // Locals go in reverse order: the host, then the editor, then the processor. The editor is
        // therefore taken out of the host and reported to its processor by hand before the
        // unique_ptr deletes it.
        otherHost.removeChildComponent (vst3Editor.get());
        vst3Processor.editorBeingDeleted (vst3Editor.get());
    }
}

//==============================================================================
TEST_F (Editor, ShortcutsGoToThePlatform)
{
    using K = juce::KeyPress;
    constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr auto shift = juce::ModifierKeys::shiftModifier;
    constexpr auto alt = juce::ModifierKeys::altModifier;

    // One gesture makes one undo step, from the default 0 to 5, so each undo or redo in the table
    // moves the value between exactly these two numbers.
    turn ("a50", 5.0f);
    ASSERT_TRUE (platform().canUndo());

    struct Case { const char* name; K key; bool consumed; float a50; };
    // The rows share one editor and build on each other: a50 is the value after that row. A key
    // that is passed on must leave it where the row before did, so the order cannot be changed
    // without new expectations.
    const Case cases[] {
        { "Ctrl+Z undoes", K ('Z', ctrl, 0), true, 0.0f },
        { "Ctrl+Shift+Z redoes", K ('Z', ctrl | shift, 0), true, 5.0f },
        { "Ctrl+z (lower case) undoes", K ('z', ctrl, 0), true, 0.0f },
        { "Ctrl+Y redoes", K ('Y', ctrl, 0), true, 5.0f },
        { "Ctrl+Shift+Y is passed on", K ('Y', ctrl | shift, 0), false, 5.0f },
        { "Ctrl+C is passed on", K ('C', ctrl, 0), false, 5.0f },
        { "Z alone is passed on", K ('Z', 0, 0), false, 5.0f },
        { "Shift+Z is passed on", K ('Z', shift, 0), false, 5.0f },
        { "Alt does not matter", K ('Z', ctrl | alt, 0), true, 0.0f },
        { "Ctrl+Shift+C copies the slot", K ('C', ctrl | shift, 0), true, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (editor->keyPressed (c.key), c.consumed) << c.name;
        EXPECT_FLOAT_EQ (plain ("a50"), c.a50) << c.name;
    }

    // Copying fills the other slot but does not switch to it: slot 0 stays active and the key's
    // text confirms the copy.
    EXPECT_TRUE (platform().slot (0).filled);
    EXPECT_TRUE (platform().slot (1).filled);
    EXPECT_EQ (editor->getTopBar().getCopyKey().getButtonText(), "COPIED");
    EXPECT_EQ (platform().activeSlot(), 0);
}

//==============================================================================
TEST_F (Editor, TooltipsFollowTheSetting)
{
    ASSERT_NE (editor->getTooltipWindow(), nullptr) << "on by default";
    EXPECT_NE (dynamic_cast<velk::TooltipLook*> (&editor->getTooltipWindow()->getLookAndFeel()), nullptr);

    editor->setTooltipsSetting (false);
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);
    // The text is read from the file on disk, so the setting must be written out at once and not
    // merely held in memory.
    EXPECT_TRUE (velk::settings::settingsFile().loadFileAsString().contains ("tooltips"));

    close();
    open();
    EXPECT_EQ (editor->getTooltipWindow(), nullptr) << "kept off for the next editor";

    editor->setTooltipsSetting (true);
    EXPECT_NE (editor->getTooltipWindow(), nullptr);
}

TEST_F (Editor, OwnsTheDefaultLookWhileItLivesAndResetsIt)
{
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getMenuLook());
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->getMenuLook());
    EXPECT_EQ (editor->getView().findColour (juce::ResizableWindow::backgroundColourId), velk::theme::night);

    {
        // A second editor takes the default over and resets it when it goes.
        KalvexProcessor second;
        // The second editor installs its own look as the default. When it goes, the default is
        // reset rather than handed back to the first editor, which is still open.
        auto* other = dynamic_cast<KalvexEditor*> (second.createEditorIfNeeded());
        ASSERT_NE (other, nullptr);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &other->getMenuLook());
        second.editorBeingDeleted (other);
        delete other;
        EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getMenuLook());
    }

    // The first editor's look is made the default again by hand, because the second editor's end
    // has taken it away and closing would otherwise have nothing of its own to reset.
    juce::LookAndFeel::setDefaultLookAndFeel (&editor->getMenuLook());
    close();
    EXPECT_EQ (dynamic_cast<velk::MenuLook*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr)
        << "no editor's look is left as the default";
}

TEST_F (Editor, ClosingSwitchesDeltaOffInOneGesture)
{
    // Writes value changes and gesture edges into one list, so their order can be compared as a
    // single string.
    struct Log : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { events.add ("set " + juce::String (v)); }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
        juce::StringArray events;
    };

    auto& delta = param ("delta");

    Log quiet;
    delta.addListener (&quiet);
    // The parameter belongs to the processor and outlives the editor, so a listener on it hears
    // whatever closing sends. It is removed again before the local Log goes out of scope.
    close();
    EXPECT_TRUE (quiet.events.isEmpty()) << "delta off: nothing sent";
    delta.removeListener (&quiet);

    open();
    // Delta is switched on before the log is attached, so the log holds only what closing does.
    delta.setValueNotifyingHost (1.0f);
    Log log;
    delta.addListener (&log);
    close();
    delta.removeListener (&log);
    EXPECT_EQ (log.events.joinIntoString (", "), "begin, set 0, end");
}

TEST_F (Editor, TheFirstEditorMarksTheQuickStartSeenUnlessAnOverlayIsOpen)
{
    close();
    // The rig has already opened an editor, so that one is closed and the flag cleared to make the
    // next opening count as the first.
    velk::settings::file()->setValue ("quickStartSeen", false);

    // The editor shown posts its start-up message; an overlay opened first keeps it from acting.
    open();
    show();
    // The overlay has to open before the message loop runs, because the start-up message looks for
    // one when it is handled, not when it is posted.
    editor->showAbout();
    pump();
    EXPECT_FALSE (velk::settings::file()->getBoolValue ("quickStartSeen", false));

    close();
    open();
    show();
    // The flag was still false after the blocked attempt, so this new editor tries again, and with
    // no overlay in the way it sets the flag.
    pump();
    EXPECT_TRUE (velk::settings::file()->getBoolValue ("quickStartSeen", false));
}

TEST_F (Editor, TheTopBarFollowsThePlatform)
{
    ASSERT_TRUE (platform().loadFactory (3, false));
    // The bar is brought up to date through the message loop, so every change to the platform here
    // is followed by a pump before the bar is read.
    pump();
    EXPECT_EQ (editor->getTopBar().getPresetName(), platform().presetName());
    EXPECT_EQ (editor->getTopBar().getPresetTag(), "FACTORY");
    EXPECT_TRUE (editor->getTopBar().getUndoKey().isEnabled());
    EXPECT_FALSE (editor->getTopBar().getRedoKey().isEnabled());

    platform().setIdentity ({ "Mine", 1, 1 }, false);
    pump();
    EXPECT_EQ (editor->getTopBar().getPresetName(), "Mine");
    EXPECT_EQ (editor->getTopBar().getPresetTag(), "USER");
    EXPECT_EQ (editor->getTopBar().getActiveSlot(), 1);
    // The key names the direction of the copy, from the active slot to the other one, so it turns
    // round when slot 1 is active.
    EXPECT_EQ (editor->getTopBar().getCopyKey().getButtonText(), juce::String::fromUTF8 ("B \xe2\x86\x92 A"));

    platform().setIdentity ({ "Elsewhere", 2, 0 }, false);
    pump();
    EXPECT_EQ (editor->getTopBar().getPresetTag(), "FILE");
}
} // namespace
} // namespace kalvex::test
