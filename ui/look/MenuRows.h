#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Builders of the popup-menu rows of the main and control menus. Message thread. */
namespace velk
{
/** A plain row: the text, a right-hand text (shown where JUCE shows shortcut keys),
    the action run when it is chosen, and its enabled and ticked flags. */
juce::PopupMenu::Item menuItem (const juce::String& text, const juce::String& rightText,
                                std::function<void()> action, bool enabled = true, bool ticked = false);

/** A row that opens a copy of the given menu, with a right-hand text. */
juce::PopupMenu::Item subMenuItem (const juce::String& text, const juce::PopupMenu& subMenu,
                                   const juce::String& rightText = {});

/** The row, drawn by a `TipRow` that shows the help line as its tooltip. */
juce::PopupMenu::Item withTip (juce::PopupMenu::Item item, const juce::String& helpLine);

/** Gives every plain row of the menu and of its sub-menus (not separators, section
    headers or rows that already have a row component) a `TipRow` without a help line.
    JUCE insets row components by the menu border but draws plain rows edge to edge;
    with every row drawn by a row component, the texts of all rows (headers included)
    line up. */
void lineUpRows (juce::PopupMenu& menu);

/** A menu row that carries a help line: it draws itself exactly like a plain row of its
    look-and-feel and is triggered like one. When the pointer rests on it for
    `helpLineDelayMs`, it shows its help line in a small window of its own beside the
    pointer (a popup menu is a window of its own, which the editor's tooltip window does
    not serve); moving away, a click or the wheel hide it, and so does the menu closing.
    Help lines follow the "tooltips" setting. Owned (reference counted) by its item. */
class TipRow : public juce::PopupMenu::CustomComponent,
               public juce::SettableTooltipClient,
               private juce::Timer
{
public:
    /** Copies the item (without its custom component, so the row does not hold itself). */
    TipRow (const juce::PopupMenu::Item& itemToShow, const juce::String& helpLine);
    ~TipRow() override;

    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** The help-line window while it is shown, else null (for tests). */
    juce::Component* getHelpLineWindow() const noexcept;

    /** How long the pointer rests on a row before its help line shows (as JUCE's
        tooltip window waits). */
    static constexpr int helpLineDelayMs = 700;

    juce::PopupMenu::Item item; ///< the row's own copy of the item it stands for

private:
    class HelpLineWindow;

    void timerCallback() override;
    void restartRest (juce::Point<float> screenPosition);
    void hideHelpLine();

    std::unique_ptr<HelpLineWindow> helpLineWindow;
    juce::Point<float> restPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipRow)
};
} // namespace velk
