#pragma once

// Menus read as data, the dialogs the editor opens, and a stand-in for xdg-open.

#include "EditorRig.h"
#include "core/settings/Settings.h"
#include "ui/look/MenuRows.h"

#include <cstdlib>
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

/** What the stand-in opener records for one target. */
inline juce::StringArray openedWith (const juce::File& target)
{
    juce::StringArray a;
    a.add ("1");
    a.add (target.getFullPathName());
    return a;
}

/** Puts a stand-in "xdg-open" first on PATH that records its arguments, one per line,
    the count first. */
class FakeOpener
{
public:
    FakeOpener()
    {
        folder = juce::File::createTempFile ("opener");
        folder.createDirectory();
        record = folder.getChildFile ("args.txt");

        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                                    + record.getFullPathName() + ".tmp\"\nmv \"" + record.getFullPathName() + ".tmp\" \""
                                    + record.getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        if (const char* path = std::getenv ("PATH"))
            savedPath = path;

        setenv ("PATH", (folder.getFullPathName() + ":" + juce::String (savedPath)).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        setenv ("PATH", savedPath.c_str(), 1);
        folder.deleteRecursively();
    }

    /** The recorded arguments once the opener has run (empty when it did not). */
    juce::StringArray arguments (int waitMs = 3000) const
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;
        while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < until)
            pump (20);

        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    juce::File folder, record;
    std::string savedPath;
};
} // namespace kalvex::test
