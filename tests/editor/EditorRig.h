#pragma once

// A processor with its editor, made and destroyed the way a host wrapper does it,
// rendered headless, driven with synthesised mouse and key events.

#include "core/KalvexProcessor.h"
#include "ui/editor/KalvexEditor.h"
#include "support/HeadlessWindow.h"
#include "support/ParameterMoves.h"
#include "support/Pictures.h"
#include "support/QuietUpdates.h"

#include <gtest/gtest.h>

#include <memory>

namespace kalvex::test
{
/** Lets the message loop run for a while. */
inline void pump (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Writes a picture into the tests' output folder ("editor"), for people to look at. */
inline void savePicture (const juce::Image& image, const juce::String& name)
{
    writePicture (image, "editor", name);
}

/** A component painting one flat colour. */
struct FlatContent : juce::Component
{
    explicit FlatContent (juce::Colour c = juce::Colour (0xFF3060C0)) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

/** Synthesised mouse events. */
inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, int mods = juce::ModifierKeys::leftButtonModifier,
                                 bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (mods),
             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, at, now, 1, dragged };
}

/** A left click at a point of a component: the press and the release go to the
    child that the point lands on, the way the mouse would deliver them. */
inline void clickAt (juce::Component& parent, juce::Point<int> at, int mods = juce::ModifierKeys::leftButtonModifier)
{
    auto* target = parent.getComponentAt (at);
    ASSERT_NE (target, nullptr);
    const auto local = target->getLocalPoint (&parent, at).toFloat();
    target->mouseDown (mouseAt (*target, local, mods));
    target->mouseUp (mouseAt (*target, local, mods));
}

/** Destroys the processor's editor the way a host wrapper does and forgets it
    (nothing when there is none). */
inline void deleteEditor (juce::AudioProcessor& processor, KalvexEditor*& editor)
{
    if (editor != nullptr)
    {
        processor.editorBeingDeleted (editor);
        delete editor;
        editor = nullptr;
    }
}

/** Puts the editor on screen as a host shows it: inside a window on the desktop (a
    headless one, which draws nowhere and cannot lose the focus to other tests). */
inline void showOnScreen (HeadlessWindow& screen, juce::Component& editor)
{
    screen.addAndMakeVisible (editor);
    screen.show (editor.getBounds().withPosition (100, 100));
}

/** A processor and the editor its createEditor makes. */
class EditorRig : public ::testing::Test
{
protected:
    EditorRig() { open(); }
    ~EditorRig() override { close(); }

    void open()
    {
        holdBackUpdateCheck();
        editor = dynamic_cast<KalvexEditor*> (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "createEditor makes the plug-in's own editor";
    }

    /** Destroys the editor the way a host wrapper does. */
    void close() { deleteEditor (processor, editor); }

    /** Shows the editor in the rig's window, as a host opens it on screen. */
    void show() { showOnScreen (screen, *editor); }

    /** The editor painted into a software image at its window size. */
    juce::Image render() { return renderComponent (*editor); }

    juce::RangedAudioParameter& param (const juce::String& id) { return parameterIn (processor.getParameterTree(), id); }

    float plain (const juce::String& id) { return plainValueOf (param (id)); }

    /** A knob turn: one gesture, one undo transaction. */
    void turn (const juce::String& id, float plainValue) { setInOneGesture (param (id), plainValue); }

    vindral::Platform& platform() { return processor.getPlatform(); }

    KalvexProcessor processor;
    HeadlessWindow screen;
    KalvexEditor* editor = nullptr;
};
} // namespace kalvex::test
