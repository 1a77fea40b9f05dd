#include "MenuRows.h"

namespace velk
{
juce::PopupMenu::Item menuItem (const juce::String& text, const juce::String& rightText,
                                std::function<void()> action, bool enabled, bool ticked)
{
    juce::PopupMenu::Item item (text);
    item.shortcutKeyDescription = rightText;
    item.action = std::move (action);
    item.isEnabled = enabled;
    item.isTicked = ticked;
    return item;
}

juce::PopupMenu::Item subMenuItem (const juce::String& text, const juce::PopupMenu& subMenu, const juce::String& rightText)
{
    juce::PopupMenu::Item item (text);
    item.subMenu = std::make_unique<juce::PopupMenu> (subMenu);
    item.shortcutKeyDescription = rightText;
    return item;
}

juce::PopupMenu::Item withTip (juce::PopupMenu::Item item, const juce::String& helpLine)
{
    item.customComponent = new TipRow (item, helpLine);
    return item;
}

TipRow::TipRow (const juce::PopupMenu::Item& itemToShow, const juce::String& helpLine)
    : juce::PopupMenu::CustomComponent (true), item (itemToShow)
{
    item.customComponent = nullptr;
    setTooltip (helpLine);
}

void TipRow::paint (juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuItemWithOptions (g, getLocalBounds(), isItemHighlighted() && item.isEnabled,
                                                   item, juce::PopupMenu::Options());
}

void TipRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    getLookAndFeel().getIdealPopupMenuItemSizeWithOptions (item.text, false, -1, idealWidth, idealHeight,
                                                           juce::PopupMenu::Options());
}
} // namespace velk
