// The right-click menu of a control, read as a table for a knob, a lamp group, a
// switch and a band knob with its shape; its rows reach the parameters and the
// MIDI-learn map.

#include "MenuRig.h"

#include "ui/look/HelpTexts.h"

namespace kalvex::test
{
namespace
{
using Rows = std::vector<std::string>;

class ControlMenu : public MenuEditorRig
{
protected:
    /** Binds a controller to a parameter the way a restored session does. */
    void bind (int cc, const juce::String& id)
    {
        juce::ValueTree state ("MIDI");
        state.appendChild (juce::ValueTree ("CC").setProperty ("cc", cc, nullptr).setProperty ("param", id, nullptr), nullptr);
        platform().midiLearn().loadState (state);
    }

    std::string help (const juce::String& id) { return (vindral::ui::helpText (id) + " (off)").toStdString(); }
    std::string header (const juce::String& id) { return ("== " + param (id).getName (40)).toStdString(); }
};

const std::string typeAValue = juce::String::fromUTF8 ("Type a value\xe2\x80\xa6").toStdString();

TEST_F (ControlMenu, TablesByKindOfControl)
{
    turn ("sa50", 2.0f);
    turn ("preamp", 2.0f);
    turn ("eqIn", 0.0f);

    struct Case { const char* id; Rows rows; };
    const Case cases[] {
        // A band knob: its value rows, then its shape.
        { "a50", { header ("a50"), "Default (0.0) [Dbl-click]", typeAValue, "--", "== SHAPE",
                   "Wide", "Normal [default]", "Tight *", "--", "MIDI learn", "--", help ("a50") } },
        // The same band of set B offers set B's shape.
        { "b2k", { header ("b2k"), "Default (0.0) [Dbl-click]", typeAValue, "--", "== SHAPE",
                   "Wide", "Normal [default] *", "Tight", "--", "MIDI learn", "--", help ("b2k") } },
        // A knob without a shape.
        { "drive", { header ("drive"), "Default (0.0 dB) [Dbl-click]", typeAValue, "--", "MIDI learn", "--", help ("drive") } },
        { "focus", { header ("focus"), "Default (50) [Dbl-click]", typeAValue, "--", "MIDI learn", "--", help ("focus") } },
        // A lamp group: its choices.
        { "preamp", { header ("preamp"), "Off", "Clean", "Iron *", "--", "MIDI learn", "--", help ("preamp") } },
        { "hpf", { header ("hpf"), "Off *", "20 Hz", "40 Hz", "80 Hz", "160 Hz", "--", "MIDI learn", "--", help ("hpf") } },
        // A switch: off and on, exactly one ticked.
        { "eqIn", { header ("eqIn"), "Off *", "On", "--", "MIDI learn", "--", help ("eqIn") } },
        // No such parameter: nothing at all.
        { "nothing", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (rowsOf (editor->buildControlMenu (c.id)), c.rows) << c.id;

    // Only the shape rows carry help lines.
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const auto menu = editor->buildControlMenu ("a50");
    EXPECT_EQ (tipOf (rowNamed (menu, "Wide")), "SHAPE" + dot + "wider, leans into the neighbours");
    EXPECT_EQ (tipOf (rowNamed (menu, "Normal")), "SHAPE" + dot + "the reference curve");
    EXPECT_EQ (tipOf (rowNamed (menu, "Tight")), "SHAPE" + dot + "narrower, keeps to itself");
    EXPECT_EQ (tipOf (rowNamed (menu, "MIDI learn")), juce::String());
}

TEST_F (ControlMenu, MidiRowsFollowTheLearnMap)
{
    auto& learn = platform().midiLearn();

    bind (7, "a50");
    auto rows = rowsOf (editor->buildControlMenu ("a50"));
    EXPECT_EQ (Rows (rows.end() - 4, rows.end() - 2), (Rows { "MIDI learn (now CC 7)", "Clear MIDI (CC 7)" }));

    // While it is being learned, the first row cancels and the clear row stays.
    choose (editor->buildControlMenu ("a50"), "MIDI learn (now CC 7)");
    EXPECT_EQ (learn.learningParameterId(), "a50");
    rows = rowsOf (editor->buildControlMenu ("a50"));
    EXPECT_EQ (Rows (rows.end() - 4, rows.end() - 2), (Rows { "Cancel MIDI learn", "Clear MIDI (CC 7)" }));

    choose (editor->buildControlMenu ("a50"), "Cancel MIDI learn");
    EXPECT_TRUE (learn.learningParameterId().isEmpty());

    choose (editor->buildControlMenu ("a50"), "Clear MIDI (CC 7)");
    EXPECT_EQ (learn.ccFor ("a50"), -1);
    EXPECT_TRUE (learn.mappings().empty());

    // Learning from the menu, then a controller message, binds the controller.
    choose (editor->buildControlMenu ("drive"), "MIDI learn");
    EXPECT_EQ (learn.learningParameterId(), "drive");
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (10, 21, 64), 0);
    learn.processMidi (midi);
    learn.applyPending();
    EXPECT_EQ (learn.ccFor ("drive"), 21);
    EXPECT_EQ (rowsOf (editor->buildControlMenu ("drive"))[4], "MIDI learn (now CC 21)");
}

TEST_F (ControlMenu, ValueRowsSetTheParameterInOneGesture)
{
    turn ("drive", 5.0f);
    choose (editor->buildControlMenu ("drive"), "Default (0.0 dB)");
    EXPECT_FLOAT_EQ (plain ("drive"), 0.0f);

    choose (editor->buildControlMenu ("a50"), "Wide");
    EXPECT_FLOAT_EQ (plain ("sa50"), 0.0f);
    choose (editor->buildControlMenu ("b2k"), "Tight");
    EXPECT_FLOAT_EQ (plain ("sb2k"), 2.0f);
    EXPECT_FLOAT_EQ (plain ("sa2k"), 1.0f) << "only the shape of the band's own set";

    choose (editor->buildControlMenu ("preamp"), "Off");
    EXPECT_FLOAT_EQ (plain ("preamp"), 0.0f);

    choose (editor->buildControlMenu ("step"), "On");
    EXPECT_FLOAT_EQ (plain ("step"), 1.0f);

    // One undo takes back the last row only.
    platform().undo();
    pump();
    EXPECT_FLOAT_EQ (plain ("step"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("preamp"), 0.0f);
}

TEST_F (ControlMenu, TypeAValueOpensThePanelsValueEditor)
{
    editor->setVisible (true);
    editor->addToDesktop (0);
    pump();

    ASSERT_EQ (editor->getPanel().getValueEditor(), nullptr);
    choose (editor->buildControlMenu ("drive"), typeAValue);
    auto* field = editor->getPanel().getValueEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->isVisible());

    editor->removeFromDesktop();
}

TEST_F (ControlMenu, ShowsAtTheMouseAndNothingForAnUnknownControl)
{
    editor->showControlMenu ("nothing");
    pump();
    EXPECT_EQ (modalCount(), 0);

    // Looked at before the message loop runs (see the main menu's test).
    editor->showControlMenu ("a50");
    ASSERT_EQ (modalCount(), 1);
    auto* window = juce::Component::getCurrentlyModalComponent();
    EXPECT_EQ (&window->getLookAndFeel(), &editor->getMenuLook());

    const auto picture = renderComponent (*window);
    savePicture (picture, "control-menu.png");

    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    EXPECT_EQ (modalCount(), 0);

    // The panel's right click reaches it.
    ASSERT_TRUE (editor->getPanel().onControlMenu != nullptr);
    editor->getPanel().onControlMenu ("hpf");
    EXPECT_EQ (modalCount(), 1);

    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    editor->removeFromDesktop();
}
} // namespace
} // namespace kalvex::test
