#pragma once

// Small helpers for driving and looking at interface components headless:
// synthesised mouse events, rendering into a software image, PNGs for a person to
// look at, and pumping the message loop for asynchronous callbacks.

#include "support/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace kalvex::test
{
inline void pump (int ms = 40)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> p,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, p, now, clicks, false };
}

inline void click (juce::Component& c, juce::Point<float> p, bool right = false)
{
    c.mouseDown (mouseEvent (c, p, right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
}

inline void doubleClick (juce::Component& c, juce::Point<float> p)
{
    c.mouseDown (mouseEvent (c, p));
    c.mouseDoubleClick (mouseEvent (c, p, juce::ModifierKeys::leftButtonModifier, 2));
}

inline void move (juce::Component& c, juce::Point<float> p)
{
    c.mouseMove (mouseEvent (c, p, juce::ModifierKeys()));
}

inline void wheel (juce::Component& c, float deltaX, float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    c.mouseWheelMove (mouseEvent (c, { 600.0f, 300.0f }, juce::ModifierKeys()), w);
}

inline bool key (juce::Component& c, int code, juce::ModifierKeys mods = {})
{
    return c.keyPressed (juce::KeyPress (code, mods, 0));
}

/** Saves the image as "<name>.png" in the tests' output folder (its "presetsui"
    folder) for a person to look at; returns the file. */
inline juce::File savePng (const juce::Image& image, const juce::String& name)
{
    return writePicture (image, "presetsui", name + ".png");
}

/** Runs the action of the menu entry with that text, as choosing it does; false
    when there is no such entry. */
inline bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().text == text && it.getItem().action)
        {
            const auto action = it.getItem().action;
            action();
            return true;
        }
    }

    return false;
}

/** The topmost modal component as an alert window, or null. */
inline juce::AlertWindow* topAlert()
{
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    return dynamic_cast<juce::AlertWindow*> (modal);
}

/** The message an alert window shows (its accessible description is the title,
    ". " and the message). */
inline juce::String alertMessage (juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

/** Dismisses the topmost alert window with a result and lets its callback run. */
inline void answer (int result)
{
    auto* alert = topAlert();
    ASSERT_NE (alert, nullptr) << "no alert open";
    alert->exitModalState (result);
    pump();
}
} // namespace kalvex::test
