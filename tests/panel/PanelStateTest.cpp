// The panel's own state: the tick, the value editor, the logo area and the
// band-set binding.

#include "PanelFixture.h"

#include "ui/look/LookAndFeels.h"
#include "support/HeadlessWindow.h"

#include <cmath>

namespace
{
using kalvex::test::GestureLog;
using kalvex::test::Mouse;

class PanelState : public kalvex::test::PanelFixture
{
protected:
    /** Lets posted messages (the value editor's deferred dismiss) arrive. */
    static void runMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }
};

TEST_F (PanelState, TheTimerTicksEvery33ms)
{
    EXPECT_TRUE (panel->isTimerRunning());
    EXPECT_EQ (panel->getTimerInterval(), 33);

    // the first tick counts as 1/30 s; the timer's own ticks keep counting
    parameter ("bypass").setValueNotifyingHost (1.0f);
    panel->timerCallback();
    EXPECT_NEAR (panel->getDimLevel(), 1.0f + (1.0f - std::exp (-(1.0f / 30.0f) / 0.06f)) * (0.15f - 1.0f), 1.0e-5f);
    EXPECT_EQ (panel->getTickCount(), 1);

    // a long pause counts as 0.1 s at most
    clock.advance (250.0);
    const auto before = panel->getDimLevel();
    panel->timerCallback();
    EXPECT_NEAR (panel->getDimLevel(), before + (1.0f - std::exp (-0.1f / 0.06f)) * (0.15f - before), 1.0e-4f);
    EXPECT_EQ (panel->getTickCount(), 2);
}

/** WCAG contrast ratio of two opaque colours. */
double contrast (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

TEST_F (PanelState, TheValueEditorsSelectedTextReads)
{
    // In the editor's look, in a focused window, as the user meets it: the value opens selected.
    velk::MenuLook look;
    kalvex::test::HeadlessWindow host;
    host.setLookAndFeel (&look);
    host.addAndMakeVisible (*panel);
    host.show (panel->getBounds().withPosition (100, 100));

    panel->showValueEditor ("drive");
    auto* editor = panel->getValueEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (editor->hasKeyboardFocus (true));
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, editor->getTotalNumChars()));

    // The selection is filled over the field's background; the selected text is drawn on it.
    const auto field = editor->findColour (juce::TextEditor::backgroundColourId);
    const auto fill = field.overlaidWith (editor->findColour (juce::TextEditor::highlightColourId));
    const auto text = editor->findColour (juce::TextEditor::highlightedTextColourId);
    EXPECT_GE (contrast (fill, text), 4.5) << fill.toDisplayString (true) << " / " << text.toDisplayString (true);

    // What is drawn: the darkest text pixel against the selection's fill in the middle of the field.
    const auto picture = kalvex::test::renderComponent (*editor, 2.0f);
    save (picture, "value_editor_selected.png");
    juce::Colour darkest = fill;
    for (int y = 8; y < picture.getHeight() - 8; ++y)
        for (int x = 40; x < picture.getWidth() - 40; ++x)
            if (picture.getPixelAt (x, y).getBrightness() < darkest.getBrightness())
                darkest = picture.getPixelAt (x, y);
    EXPECT_GE (contrast (fill, darkest), 4.5);

    host.removeChildComponent (panel.get());
    host.setLookAndFeel (nullptr);
}

TEST_F (PanelState, ValueEditorCommitsInsideOneGesture)
{
    GestureLog log (parameter ("drive"));
    panel->showValueEditor ("drive");
    auto* editor = panel->getValueEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "0.0 dB");
    EXPECT_EQ (editor->getText(), editor->getHighlightedText()) << "all of it selected";

    editor->setText ("6", false);
    editor->onReturnKey();
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin", GestureLog::set (0.75f), "end" }));
    EXPECT_EQ (panel->getValueEditor(), editor) << "never deleted inside its own callback";

    runMessages();
    EXPECT_EQ (panel->getValueEditor(), nullptr);

    // out-of-range text is limited; blank text changes nothing
    panel->showValueEditor ("drive");
    panel->getValueEditor()->setText ("99", false);
    panel->getValueEditor()->onReturnKey();
    runMessages();
    EXPECT_FLOAT_EQ (parameter ("drive").getValue(), 1.0f);

    log.events.clear();
    panel->showValueEditor ("drive");
    panel->getValueEditor()->setText ("   ", false);
    panel->getValueEditor()->onReturnKey();
    runMessages();
    panel->showValueEditor ("drive");
    panel->getValueEditor()->setText ("-3", false);
    panel->getValueEditor()->onEscapeKey();
    runMessages();
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (panel->getValueEditor(), nullptr);
}

TEST_F (PanelState, APendingDismissLeavesTheEditorThatReplacedItsOwn)
{
    panel->showValueEditor ("drive");
    auto* first = panel->getValueEditor();
    first->onFocusLost(); // dismiss posted for the first editor

    panel->showValueEditor ("inTrim");
    auto* second = panel->getValueEditor();
    ASSERT_NE (second, nullptr);

    runMessages();
    EXPECT_EQ (panel->getValueEditor(), second);
    EXPECT_EQ (second->getText(), parameter ("inTrim").getCurrentValueAsText());

    second->onEscapeKey();
    runMessages();
    EXPECT_EQ (panel->getValueEditor(), nullptr);
}

TEST_F (PanelState, ValueEditorOnlyForShownParameters)
{
    panel->showValueEditor ("b50"); // not shown while set A is edited
    panel->showValueEditor ("mix"); // no control
    panel->showValueEditor ("nothing");
    EXPECT_EQ (panel->getValueEditor(), nullptr);

    panel->showValueEditor ("a50");
    EXPECT_NE (panel->getValueEditor(), nullptr);
}

TEST_F (PanelState, TheDismissOfADeletedPanelDoesNothing)
{
    // The panel goes while its value editor's dismiss is still posted. Whatever the
    // dismiss touched of it would be a use after free, which the address sanitizer
    // (this suite runs under it) reports as a failure.
    const auto drive = plain ("drive");
    panel->showValueEditor ("drive");
    auto* editor = panel->getValueEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("6", false);
    editor->onEscapeKey();
    ASSERT_EQ (panel->getValueEditor(), editor) << "the dismiss waits for the message loop";

    panel.reset();
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    runMessages();

    EXPECT_TRUE (*delivered) << "the dismiss, posted before this message, has run";
    EXPECT_EQ (plain ("drive"), drive) << "Escape commits nothing";
}

TEST_F (PanelState, LogoAreaClick)
{
    int clicks = 0;
    const auto at = [&] (int x, int y, int mods)
    { return Mouse::event (*panel, { (float) x, (float) y }, mods, { (float) x, (float) y }); };

    panel->mouseDown (at (150, 30, Mouse::left));
    EXPECT_EQ (clicks, 0) << "no callback set: nothing happens";

    panel->onLogoClick = [&] { ++clicks; };
    panel->mouseDown (at (150, 30, Mouse::right));
    EXPECT_EQ (clicks, 0);
    panel->mouseDown (at (100, 12, Mouse::left));
    EXPECT_EQ (clicks, 1);
    panel->mouseDown (at (296, 30, Mouse::left)); // right edge is outside
    panel->mouseDown (at (150, 66, Mouse::left)); // so is the bottom
    EXPECT_EQ (clicks, 1);

    panel->mouseMove (at (200, 40, 0));
    EXPECT_EQ (panel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    panel->mouseMove (at (400, 300, 0));
    EXPECT_EQ (panel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (PanelState, ControlsFollowTheLayout)
{
    const auto& controls = panel->getControls();
    ASSERT_EQ (controls.size(), 33u);
    EXPECT_EQ (controls.front()->getPartName(), "input");
    EXPECT_EQ (controls.back()->getPartName(), "focus");

    EXPECT_EQ (control ("hpf3").getLampIndex(), 3);
    EXPECT_EQ (control ("hpf3").getParameter().getParameterID(), "hpf");
    EXPECT_EQ (control ("eqin").getKind(), (int) vindral::ui::KalvexPanel::Control::toggle);
    EXPECT_EQ (control ("eqin").getBounds(), juce::Rectangle<int> (728, 20, 28, 28));
    EXPECT_EQ (control ("band3").getTooltip(), vindral::ui::helpText ("a800"));
    EXPECT_EQ (panel->getEditKey().getTooltip(), vindral::ui::helpText ("editset"));

    // the filmstrip painter refuses a missing image and an invisible opacity
    juce::Image image (juce::Image::ARGB, 1000, 500, true);
    juce::Graphics g (image);
    EXPECT_FALSE (panel->drawFilmstrip (g, "nothing", 1, 1.0f));
    EXPECT_FALSE (panel->drawFilmstrip (g, "hpf1", 1, 0.002f));
    EXPECT_TRUE (panel->drawFilmstrip (g, "hpf1", 1, 0.5f));
}
} // namespace

TEST_F (PanelState, TheValueEditorRefusesNumbersThatAreNoNumbers)
{
    struct Row
    {
        const char* part;
        const char* id;
        const char* typed;
    };

    // Ctrl-click the knob, type, press Return: the parameter keeps its value, the host
    // hears nothing, and the sound stays a number.
    for (const auto& row : { Row { "band3", "a800", "nan" }, Row { "input", "inTrim", "NaN" },
                             Row { "focus", "focus", "-inf" }, Row { "drive", "drive", "1e999" } })
    {
        SCOPED_TRACE (row.typed);
        const auto before = parameter (row.id).getValue();
        GestureLog log (parameter (row.id));

        Mouse::click (control (row.part), Mouse::ctrl);
        auto* editor = panel->getValueEditor();
        ASSERT_NE (editor, nullptr);

        for (auto c : juce::String (row.typed))
            editor->keyPressed (juce::KeyPress (c, 0, c));

        ASSERT_EQ (editor->getText(), row.typed);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runMessages();

        EXPECT_EQ (panel->getValueEditor(), nullptr) << "closed as after any commit";
        EXPECT_EQ (parameter (row.id).getValue(), before);
        EXPECT_TRUE (log.events.empty());
    }

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * 256 + i)));

        processor.processBlock (buffer, midi);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << ch << " " << i;

    EXPECT_GT (buffer.getMagnitude (0, 256), 0.1f);
}
