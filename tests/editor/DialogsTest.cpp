/*
 * Checks the yes/no question box by sending it real key presses and watching which callback runs
 * and whether the window goes away. Each test opens boxes with velk::askYesNo, holds them through
 * SafePointers and dismisses them with press(), which also runs the message loop so that the
 * dismissal can finish. The SafePointers turn null on deletion, so the tests can ask about a
 * window that no longer exists.
 */
#include "ui/look/Dialogs.h"
#include "ui/look/LookAndFeels.h"

#include <gtest/gtest.h>

namespace
{
void pump (int ms = 60)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void press (juce::AlertWindow* window, int keyCode)
{
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_NE (window, nullptr);
    // The call goes through Component's public keyPressed and, being virtual, still reaches the
    // AlertWindow's own handling.
    static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (keyCode));
    pump();
}

TEST (Dialogs, ReturnConfirmsAndEscapeCancels)
{
    velk::MenuLook look;
    int yes = 0;

    juce::Component::SafePointer<juce::AlertWindow> first = velk::askYesNo (nullptr, &look, "Save preset", "Replace it?",
                                                                           "REPLACE", "CANCEL", [&] { ++yes; });
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_TRUE (first->isCurrentlyModal());
    EXPECT_EQ (&first->getLookAndFeel(), &look);
    EXPECT_EQ (first->getNumButtons(), 2);
    press (first, juce::KeyPress::returnKey);
    EXPECT_EQ (yes, 1);
    EXPECT_EQ (first.getComponent(), nullptr) << "deleted when dismissed";

    juce::Component::SafePointer<juce::AlertWindow> second = velk::askYesNo (nullptr, &look, "Save preset", "Replace it?",
                                                                            "REPLACE", "CANCEL", [&] { ++yes; });
    press (second, juce::KeyPress::escapeKey);
    EXPECT_EQ (yes, 1) << "cancel runs nothing";
    EXPECT_EQ (second.getComponent(), nullptr);
}

// Both boxes are open together and the newer one is answered first, so a callback shared or mixed
// up between them would show in the wrong counter.
TEST (Dialogs, EachQuestionRunsOnlyItsOwnAnswer)
{
    int a = 0, b = 0;
    juce::Component::SafePointer<juce::AlertWindow> first = velk::askYesNo (nullptr, nullptr, "One", "?", "YES", "NO", [&] { ++a; });
    juce::Component::SafePointer<juce::AlertWindow> second = velk::askYesNo (nullptr, nullptr, "Two", "?", "YES", "NO", [&] { ++b; });
    ASSERT_NE (first.getComponent(), nullptr);
    ASSERT_NE (second.getComponent(), nullptr);
    EXPECT_EQ (&first->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel()) << "no look given: JUCE's default";

    press (second, juce::KeyPress::returnKey);
    EXPECT_EQ (a, 0);
    EXPECT_EQ (b, 1);
    press (first, juce::KeyPress::returnKey);
    EXPECT_EQ (a, 1);
    EXPECT_EQ (b, 1);
}

TEST (Dialogs, EmptyAnswerOnlyCloses)
{
    // The empty std::function must be tested before it is called, since calling one throws
    // std::bad_function_call.
    juce::Component::SafePointer<juce::AlertWindow> window = velk::askYesNo (nullptr, nullptr, "Q", "?", "YES", "NO", {});
    press (window, juce::KeyPress::returnKey);
    EXPECT_EQ (window.getComponent(), nullptr);
}
} // namespace
