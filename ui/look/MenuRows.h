#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

/** A menu row that carries a tooltip: it draws itself exactly like a plain row of its
    look-and-feel and is triggered like one. Owned (reference counted) by its item. */
class TipRow : public juce::PopupMenu::CustomComponent,
               public juce::SettableTooltipClient
{
public:
    /** Copies the item (without its custom component, so the row does not hold itself). */
    TipRow (const juce::PopupMenu::Item& itemToShow, const juce::String& helpLine);

    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    juce::PopupMenu::Item item; ///< the row's own copy of the item it stands for

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipRow)
};
} // namespace velk
