#pragma once

// Menus read as data, the dialogs the editor opens, and (for the folders the menu
// opens) the stand-in xdg-open.

#include "EditorRig.h"
#include "core/settings/Settings.h"
#include "ui/look/MenuRows.h"
#include "support/FakeOpener.h"

#include <string>
#include <vector>

namespace kalvex::test
{
/** The editor rig with the quick start already seen, so that no first-start panel
    opens over the canvas when a test lets the message loop run. */
class MenuEditorRig : public EditorRig
{
protected:
    MenuEditorRig()
    {
        close();
        velk::settings::file()->setValue (velk::settings::keys::quickStartSeen, true);
        open();
    }
};

/** One row as text: "text", then " [right-hand text]", " >" for a sub-menu, " *"
    when ticked and " (off)" when disabled; "--" for a separator and "== TEXT" for a
    section header. */
inline std::string describe (const juce::PopupMenu::Item& item)
{
    if (item.isSeparator)
        return "--";

    if (item.isSectionHeader)
        return ("== " + item.text).toStdString();

    auto s = item.text;
    if (item.shortcutKeyDescription.isNotEmpty())
        s << " [" << item.shortcutKeyDescription << "]";
    if (item.subMenu != nullptr)
        s << " >";
    if (item.isTicked)
        s << " *";
    if (! item.isEnabled)
        s << " (off)";
    return s.toStdString();
}

/** Every row of the menu (not of its sub-menus), described. */
inline std::vector<std::string> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        rows.push_back (describe (it.getItem()));
    return rows;
}

/** A copy of the first row with that text; a test failure and an empty row when none. */
inline juce::PopupMenu::Item rowNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem();

    ADD_FAILURE() << "no row " << text;
    return juce::PopupMenu::Item();
}

/** The sub-menu of the row with that text (empty when none). */
inline juce::PopupMenu subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    const auto row = rowNamed (menu, text);
    EXPECT_NE (row.subMenu, nullptr) << text;
    return row.subMenu != nullptr ? *row.subMenu : juce::PopupMenu();
}

/** The help line a row shows as its tooltip, or an empty text when it has none. */
inline juce::String tipOf (const juce::PopupMenu::Item& item)
{
    if (auto* row = dynamic_cast<velk::TipRow*> (item.customComponent.get()))
        return row->getTooltip();
    return {};
}

/** Runs the action of the row with that text, as choosing it does. */
inline void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    const auto row = rowNamed (menu, text);
    ASSERT_TRUE (row.isEnabled) << text;
    ASSERT_TRUE (row.action != nullptr) << text;
    row.action();
}

inline int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

/** The alert window on top, or null. */
inline juce::AlertWindow* topAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** "Title. Message" of the alert on top (JUCE's accessible description), or empty. */
inline juce::String alertText()
{
    auto* alert = topAlert();
    return alert != nullptr ? alert->getDescription() : juce::String();
}

/** Answers the alert on top with a key (Return: the first button, Escape: the second). */
inline void answer (int keyCode)
{
    auto* alert = topAlert();
    ASSERT_NE (alert, nullptr) << "an alert is showing";
    static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (keyCode));
    pump();
}
} // namespace kalvex::test
