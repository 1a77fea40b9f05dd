// The top bar alone (layout, click rules, the copy flash, painting) and in the
// editor, driven by synthesised clicks on its keys.

#include "EditorRig.h"
#include "support/HostedPlugin.h"

#include "ui/look/Theme.h"

namespace kalvex::test
{
namespace
{
// Built with fromUTF8 because a plain juce::String from a char pointer expects ASCII, and the
// arrow takes three bytes. The label names the copy direction, so it follows the active slot: A to
// B while slot A is active, B to A while slot B is.
const juce::String arrowAB = juce::String::fromUTF8 ("A \xe2\x86\x92 B");
const juce::String arrowBA = juce::String::fromUTF8 ("B \xe2\x86\x92 A");

// Paints the bar straight into an image, so it needs no window on screen. At scale 1 one image
// pixel is one bar pixel, which lets the tests probe pixels with layout coordinates; at scale 2
// the 1000 x 40 bar gives a 2000 x 80 image.
juce::Image renderBar (velk::TopBar& bar, float scale = 1.0f)
{
    return bar.createComponentSnapshot (bar.getLocalBounds(), true, scale);
}

TEST (TopBar, KeysSitInTheirPlacesWithTheirTips)
{
    velk::TopBar bar ("KALVEX EQ");
    // The bar sizes itself in its constructor. An ASSERT, because the fixed positions below mean
    // nothing at another size.
    ASSERT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1000, 40));

    const juce::String presets = juce::String::fromUTF8 ("PRESETS \xc2\xb7 Click the name for the list; the arrows step through.");

    // An empty tip skips the exact tooltip check, as for the menu key, whose tip is only matched
    // by its beginning further down. The symbol flag says whether the key holds a symbol.
    struct Case { velk::parts::ToolKey& key; juce::Rectangle<int> bounds; juce::String tip; bool symbol; };
    const Case cases[] {
        { bar.getPrevKey(), { 114, 8, 22, 23 }, presets, true },
        { bar.getNextKey(), { 424, 8, 22, 23 }, presets, true },
        { bar.getDefaultKey(), { 452, 8, 24, 23 }, juce::String::fromUTF8 ("LOAD DEFAULT \xc2\xb7 Back to the default preset."), true },
        { bar.getSaveKey(), { 482, 8, 40, 23 }, juce::String::fromUTF8 ("SAVE \xc2\xb7 Save over your user preset, or as a new one."), false },
        { bar.getSaveAsKey(), { 528, 8, 54, 23 }, juce::String::fromUTF8 ("SAVE AS \xc2\xb7 Save the current settings as a new user preset."), false },
        { bar.getUndoKey(), { 588, 8, 28, 24 }, juce::String::fromUTF8 ("UNDO \xc2\xb7 Undo the last change (Ctrl/Cmd+Z)."), true },
        { bar.getRedoKey(), { 622, 8, 28, 24 }, juce::String::fromUTF8 ("REDO \xc2\xb7 Redo the last undone change (Ctrl/Cmd+Y)."), true },
        { bar.getSlotAKey(), { 839, 8, 24, 23 }, juce::String::fromUTF8 ("A \xc2\xb7 Settings slot A. Click to switch."), false },
        { bar.getSlotBKey(), { 869, 8, 24, 23 }, juce::String::fromUTF8 ("B \xc2\xb7 Settings slot B. Click to switch."), false },
        { bar.getCopyKey(), { 899, 8, 52, 23 }, juce::String::fromUTF8 ("COPY \xc2\xb7 Copy the current settings to the other slot."), false },
        { bar.getMenuKey(), { 959, 7, 29, 25 }, {}, true },
    };

    for (const auto& c : cases)
    {
        // Bounds are x, y, width, height inside the bar. From the next key to redo the keys sit 6
        // px apart, for example 424 + 22 + 6 = 452 for the default key, so widening one key means
        // moving those after it.
        EXPECT_EQ (c.key.getBounds(), c.bounds) << c.key.getName();
        if (c.tip.isNotEmpty())
        {
            EXPECT_EQ (c.key.getTooltip(), c.tip) << c.key.getName();
        }
        EXPECT_EQ (c.key.symbol.has_value(), c.symbol) << c.key.getName();
    }

    EXPECT_TRUE (bar.getMenuKey().getTooltip().startsWith (juce::String::fromUTF8 ("MENU \xc2\xb7 ")));
    EXPECT_EQ (bar.getCopyKey().getButtonText(), arrowAB);
    EXPECT_TRUE (bar.getSlotAKey().getToggleState());
    EXPECT_FALSE (bar.getSlotBKey().getToggleState());
    // What a bar shows before anyone sets a name. Inside the editor the same program reads "Init".
    EXPECT_EQ (bar.getPresetName(), "Default");
    EXPECT_EQ (bar.getPresetTag(), "FACTORY");
}

TEST (TopBar, NameAndBadgeClicksReachOneCallbackEach)
{
    velk::TopBar bar ("KALVEX EQ");
    int name = 0, badge = 0;
    bar.onPresetName = [&] { ++name; };
    bar.onBadge = [&] { ++badge; };

    // Calls mouseUp with no mouseDown before it, so the bar has to decide on the release alone,
    // from its position, button and drag state.
    const auto release = [&bar] (juce::Point<float> at, int mods = juce::ModifierKeys::leftButtonModifier, bool dragged = false)
    {
        bar.mouseUp (mouseAt (bar, at, mods, dragged));
    };

    release ({ 200.0f, 20.0f });
    EXPECT_EQ (name, 1);
    // The right edge lies between 417.8 and 418.0: the first still counts as the field, the
    // second, tried next, does not.
    release ({ 417.8f, 32.4f });
    EXPECT_EQ (name, 2) << "the field's far corner is inside";
    release ({ 418.0f, 20.0f });
    release ({ 60.0f, 20.0f });
    EXPECT_EQ (name, 2) << "outside the field";

    release ({ 200.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier);
    release ({ 200.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, true);
    EXPECT_EQ (name, 2) << "right clicks and drags call nothing";

    // No text means no badge area, so nothing can hit it until setBadge is called.
    EXPECT_TRUE (bar.badgeBounds().isEmpty());
    bar.setBadge ("UPDATE 1.2.0");
    const auto b = bar.badgeBounds();
    EXPECT_FLOAT_EQ (b.getRight(), 412.9f);
    EXPECT_FLOAT_EQ (b.getY(), 11.5f);
    EXPECT_FLOAT_EQ (b.getHeight(), 16.0f);
    // The width follows the text, so only a lower bound is checked, while the right edge stays put
    // at 412.9.
    EXPECT_GT (b.getWidth(), 16.0f);

    // The badge lies inside the name field, whose clicks reach x = 417.8. One release therefore
    // matches both areas, and the badge has to win or both counters would rise.
    release (b.getCentre());
    EXPECT_EQ (badge, 1);
    EXPECT_EQ (name, 2) << "a click on the badge never reaches the name";
    release (b.getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (badge, 1);

    // Empty callbacks: clicks do nothing.
    velk::TopBar bare ("KALVEX EQ");
    bare.setVisible (true);
    bare.mouseUp (mouseAt (bare, { 200.0f, 20.0f }));
    // Child bounds are relative to the bar, so their centres can be used as click positions as
    // they are. There is nothing to compare here; the test passes when no key trips over a
    // callback that was never set.
    for (auto* child : bare.getChildren())
        clickAt (bare, child->getBounds().getCentre());
}

TEST (TopBar, TheCopyFlashKeepsItsTextUntilTheRestore)
{
    velk::TopBar bar ("KALVEX EQ");
    // Taken before the flash starts, so the measured time can't come out shorter than the real
    // one. The 850 ms limit then leaves 50 ms of slack for the timer.
    const auto flashed = juce::Time::getMillisecondCounterHiRes();
    bar.showCopied();
    EXPECT_EQ (bar.getCopyKey().getButtonText(), "COPIED");

    // Switching slots in mid flash moves the toggles at once but leaves the text alone. The new
    // arrow has to be kept for the restore, which must show B to A and not the label that stood
    // there when the flash began.
    bar.setSlot (1, arrowBA);
    EXPECT_FALSE (bar.getSlotAKey().getToggleState());
    EXPECT_TRUE (bar.getSlotBKey().getToggleState());
    EXPECT_EQ (bar.getCopyKey().getButtonText(), "COPIED");

    // The restore comes from a timer: wait for it rather than for a fixed time, which
    // a loaded machine can overrun; it must not come before the flash's 900 ms.
    ASSERT_TRUE (waitFor ([&] { return bar.getCopyKey().getButtonText() == arrowBA; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - flashed, 850.0) << "the flash lasts 900 ms";

    // A restore that fires after the bar is gone does nothing.
    {
        velk::TopBar shortLived ("KALVEX EQ");
        shortLived.showCopied();
    }
    // Shared ownership keeps the flag alive inside the timer's lambda even if the wait gives up
    // and the test returns first.
    auto later = std::make_shared<bool> (false); // a timer due after the restore runs after it
    juce::Timer::callAfterDelay (950, [later] { *later = true; });
    EXPECT_TRUE (waitFor ([later] { return *later; }));
}

TEST (TopBar, PaintsNameTagBadgeAndTheMarkWithoutLogos)
{
    velk::TopBar bar ("KALVEX EQ");
    // The name, the tag and the badge share one field. No check reads the text, so the saved
    // pictures are the place to see how an overlong name is fitted.
    bar.setPresetNameAndTag ("Warm Vocal Air With A Very Long Name That Cannot Fit", "USER");
    bar.setBadge ("UPDATE 1.2.0");
    bar.setUndoRedoEnabled (true, false);

    const auto image = renderBar (bar);
    savePicture (image, "topbar-fallback.png");
    savePicture (renderBar (bar, 2.0f), "topbar-fallback-200.png");

    // The left stroke of the fallback mark, fully covered pixels in cream.
    EXPECT_EQ (image.getPixelAt (14, 20).getARGB(), velk::theme::creamTint.getARGB());
    // The field is sunken and dark; the bar's bottom line is darker still.
    EXPECT_EQ (image.getPixelAt (300, 39).getARGB(), 0xFF0A1113u);
    // Brightness is the largest colour channel divided by 255. The bottom line checked above gives
    // 0x13 / 255, about 0.07, and the field has to stay under 0.15.
    EXPECT_LT (image.getPixelAt (150, 28).getBrightness(), 0.15f);
}

//==============================================================================
using TopBarInEditor = EditorRig;

// The centre comes out in the parent's coordinates, so it suits clickAt (bar, ...) only for keys
// that are direct children of the bar.
juce::Point<int> centreOf (juce::Component& key)
{
    return key.getBounds().getCentre();
}

TEST_F (TopBarInEditor, PrevAndNextStepThroughTheProgramsAsTheHostSeesThem)
{
    auto& bar = editor->getTopBar();
    ASSERT_EQ (processor.getCurrentProgram(), 0);

    struct Step { velk::parts::ToolKey& key; int program; };
    // Each step starts from the program the one before left behind, so the order matters. The last
    // two cover the wrap: back from 0 to the last program, then forward to 0 again.
    const Step steps[] {
        { bar.getNextKey(), 1 }, { bar.getNextKey(), 2 }, { bar.getPrevKey(), 1 },
        { bar.getPrevKey(), 0 }, { bar.getPrevKey(), processor.getNumPrograms() - 1 }, { bar.getNextKey(), 0 },
    };

    for (const auto& s : steps)
    {
        clickAt (bar, centreOf (s.key));
        pump();
        EXPECT_EQ (processor.getCurrentProgram(), s.program) << s.key.getName();
        EXPECT_EQ (bar.getPresetName(), platform().presetName());
        // The host's program name may carry text in front of the preset name the bar shows, so
        // only the ending is compared.
        EXPECT_TRUE (processor.getProgramName (s.program).endsWith (bar.getPresetName())) << s.program;
    }

    // The loop ended on program 0, so stepping away first gives the default key something to
    // change.
    clickAt (bar, centreOf (bar.getNextKey()));
    clickAt (bar, centreOf (bar.getNextKey()));
    clickAt (bar, centreOf (bar.getDefaultKey()));
    pump();
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (bar.getPresetName(), "Init");
}

TEST_F (TopBarInEditor, SlotKeysSwitchAndCopyFlashes)
{
    auto& bar = editor->getTopBar();

    turn ("a130", 3.0f);
    clickAt (bar, centreOf (bar.getSlotBKey()));
    pump();
    EXPECT_EQ (platform().activeSlot(), 1);
    EXPECT_TRUE (bar.getSlotBKey().getToggleState());
    EXPECT_FALSE (bar.getSlotAKey().getToggleState());
    EXPECT_EQ (bar.getCopyKey().getButtonText(), arrowBA);

    // Slot B gets a value unlike slot A's 3, so a switch back that failed to swap the settings
    // would show up as -4.
    turn ("a130", -4.0f);
    clickAt (bar, centreOf (bar.getSlotAKey()));
    pump();
    EXPECT_EQ (platform().activeSlot(), 0);
    EXPECT_FLOAT_EQ (plain ("a130"), 3.0f) << "slot A's settings are back";

    clickAt (bar, centreOf (bar.getCopyKey()));
    EXPECT_EQ (bar.getCopyKey().getButtonText(), "COPIED");
    // Slot B held -4 until the copy. Slot A stays active, so B is read from the platform's slot
    // data and not through the live parameter.
    EXPECT_FLOAT_EQ ((float) platform().slot (1).target.values["a130"], 3.0f) << "A copied over B";
    EXPECT_TRUE (waitFor ([&] { return bar.getCopyKey().getButtonText() == arrowAB; })) << "the flash ends";
}

TEST_F (TopBarInEditor, UndoAndRedoKeysFollowThePlatform)
{
    auto& bar = editor->getTopBar();
    EXPECT_FALSE (bar.getUndoKey().isEnabled());
    EXPECT_FALSE (bar.getRedoKey().isEnabled());

    // If the click had undone something, that step would now be waiting to be redone.
    clickAt (bar, centreOf (bar.getUndoKey()));
    EXPECT_FALSE (platform().canRedo()) << "a disabled key does nothing";

    turn ("a320", 6.0f);
    pump();
    EXPECT_TRUE (bar.getUndoKey().isEnabled());
    EXPECT_FALSE (bar.getRedoKey().isEnabled());

    clickAt (bar, centreOf (bar.getUndoKey()));
    pump();
    EXPECT_FLOAT_EQ (plain ("a320"), 0.0f);
    // A single undo empties the history, which shows that the one turn was recorded as one step.
    EXPECT_FALSE (bar.getUndoKey().isEnabled());
    EXPECT_TRUE (bar.getRedoKey().isEnabled());

    clickAt (bar, centreOf (bar.getRedoKey()));
    pump();
    EXPECT_FLOAT_EQ (plain ("a320"), 6.0f);
    EXPECT_TRUE (bar.getUndoKey().isEnabled());
    EXPECT_FALSE (bar.getRedoKey().isEnabled());
}

TEST_F (TopBarInEditor, ShowsTheEmbeddedLogos)
{
    const auto withLogos = renderBar (editor->getTopBar());
    savePicture (withLogos, "topbar.png");

    // This local hides the plain() the other tests call to read a parameter. A bar built on its
    // own has no logos, so it paints the fallback mark and title.
    velk::TopBar plain ("KALVEX EQ");
    const auto without = renderBar (plain);

    int differing = 0;
    // The area is 100 x 30 pixels and ends before the previous key at x = 114. The preset names,
    // which differ between the two bars ("Init" and "Default"), therefore can't add to the count.
    for (int y = 5; y < 35; ++y)
        for (int x = 10; x < 110; ++x)
            differing += withLogos.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 100) << "the monogram and wordmark drawables replace the fallback mark and title";
}
} // namespace
} // namespace kalvex::test
