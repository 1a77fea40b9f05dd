// The editor's dialog hosting and window scaling, each on its own: EditorDialogs over
// a plain component, EditorScaling on a bare processor's editor with a canvas of
// another size. The editor's own tests cover them through the editor.

#include "ui/editor/EditorDialogs.h"
#include "ui/editor/EditorScaling.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

namespace kalvex::test
{
namespace
{
void pump (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

//==============================================================================
class EditorDialogsTest : public ::testing::Test
{
protected:
    /** Answers a chooser without a dialog, from a posted message as the dialog's answer comes. */
    struct AnsweringLauncher final : EditorDialogs::FileChooserLauncher
    {
        explicit AnsweringLauncher (EditorDialogsTest& t) : test (t) {}

        void launch (const EditorDialogs::FileRequest& request, juce::FileChooser&,
                     std::function<void (const juce::File&)> onChosen) override
        {
            test.asked.add (request.title);
            // The message owns a copy of the answer and the moved callback and refers to neither
            // launcher nor fixture, so it can still run after the dialogs and their launcher are
            // destroyed.
            juce::MessageManager::callAsync ([chosen = test.answer, onChosen = std::move (onChosen)] { onChosen (chosen); });
        }

        EditorDialogsTest& test;
    };

    EditorDialogsTest()
    {
        parent.setBounds (0, 0, 400, 300);
        dialogs->setFileChooserLauncher (std::make_unique<AnsweringLauncher> (*this));
    }

    juce::LookAndFeel_V4 look;
    juce::Component parent;
    // Declared after parent and look, which it is built on, so it is created after them and
    // destroyed before them.
    std::unique_ptr<EditorDialogs> dialogs = std::make_unique<EditorDialogs> (parent, look);
    juce::StringArray asked;
    // Serves only as a path to compare; the tests never open it.
    juce::File answer = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("a.kalvex");
};

// The answer is already posted when chooseFile returns and is delivered only by pump(). Destroying
// the dialogs between the two gives an answer that arrives too late, which must be dropped without
// calling the owner.
TEST_F (EditorDialogsTest, AnswersReachTheOwnerOnlyWhileTheDialogsExist)
{
    for (const auto keep : { true, false })
    {
        SCOPED_TRACE (keep ? "dialogs kept" : "dialogs gone before the answer");

        juce::File got;
        int answers = 0;
        // The locals captured by reference outlive the pump below, so a stray answer would be
        // counted and not write to dead memory.
        dialogs->chooseFile ({ "Load preset file", {}, "*.kalvex", 0 }, [&] (const juce::File& chosen) { got = chosen; ++answers; });
        EXPECT_EQ (asked.size(), 1);
        EXPECT_NE (dialogs->getFileChooser(), nullptr) << "the chooser is made even when the launcher answers";

        if (! keep)
            dialogs.reset();

        pump();
        EXPECT_EQ (answers, keep ? 1 : 0);
        EXPECT_EQ (got, keep ? answer : juce::File());

        // The second round needs a fresh object with its own launcher, because a new EditorDialogs
        // does not have the answering one.
        asked.clear();
        dialogs = std::make_unique<EditorDialogs> (parent, look);
        dialogs->setFileChooserLauncher (std::make_unique<AnsweringLauncher> (*this));
    }
}

TEST_F (EditorDialogsTest, CloseAllClosesTheChooserTheQuestionsAndTheMessages)
{
    int yes = 0;
    // No callback is given, yet the launcher still posts an answer. It arrives in the pump after
    // closeAll() and must do no harm.
    dialogs->chooseFile ({ "Save preset file", {}, "*.kalvex", 0 }, nullptr);
    juce::Component::SafePointer<juce::Component> question (dialogs->askQuestion ("Save preset", "Replace it?", "REPLACE", "CANCEL",
                                                                                  [&yes] { ++yes; }));
    dialogs->showMessage ("KALVEX EQ", "Saved.");

    ASSERT_NE (question.getComponent(), nullptr);
    EXPECT_EQ (&question->getLookAndFeel(), &look) << "drawn with the owner's look";
    // The question and the message make two. The chooser adds none, as the launcher answers
    // without showing a dialog.
    EXPECT_EQ (modalCount(), 2);

    dialogs->closeAll();
    EXPECT_EQ (dialogs->getFileChooser(), nullptr);
    // The question must be gone as soon as closeAll() returns, before any message runs. The modal
    // count is read only after the pump, and closing must not count as a yes.
    EXPECT_EQ (question.getComponent(), nullptr);
    pump (150);
    EXPECT_EQ (modalCount(), 0);
    EXPECT_EQ (yes, 0);

    // A question answered while the dialogs exist runs its action.
    juce::Component::SafePointer<juce::Component> again (dialogs->askQuestion ("Save preset", "Replace it?", "REPLACE", "CANCEL",
                                                                               [&yes] { ++yes; }));
    ASSERT_NE (again.getComponent(), nullptr);
    again->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (yes, 1);
}

//==============================================================================
/** A bare editor whose view shows a 400 x 200 canvas through the scaling. */
class ScaledEditor : public juce::AudioProcessorEditor
{
public:
    explicit ScaledEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        addAndMakeVisible (view);
        // The view keeps the canvas size at every scale; only its transform changes, as the mat00
        // checks below show.
        view.setBounds (0, 0, 400, 200);
        scaling.applyLimits();
    }

    void resized() override
    {
        // A true result marks a size that came from outside, the kind an owner would store.
        // Resizes that setUiScale causes must return false, which `stored` makes visible.
        if (scaling.windowResized())
            ++stored;
    }

    juce::Component view;
    EditorScaling scaling { *this, view, { 400, 200 } };
    int stored = 0;
};

TEST (EditorScalingTest, SizesLimitsAndResizesFollowTheCanvasItIsGiven)
{
    BareProcessor processor ("bare");
    ScaledEditor editor (processor);

    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The limits are the canvas times 0.75 and times 2: 400 x 200 gives 300 x 150 up to 800 x 400.
    EXPECT_EQ (limits->getMinimumWidth(), 300);
    EXPECT_EQ (limits->getMinimumHeight(), 150);
    EXPECT_EQ (limits->getMaximumWidth(), 800);
    EXPECT_EQ (limits->getMaximumHeight(), 400);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 2.0);

    editor.scaling.setUiScale (1.5f, false);
    EXPECT_EQ (editor.getWidth(), 600);
    EXPECT_EQ (editor.getHeight(), 300);
    EXPECT_FLOAT_EQ (editor.scaling.getUiScale(), 1.5f);
    EXPECT_EQ (editor.view.getTransform().mat00, 1.5f);
    EXPECT_EQ (editor.stored, 0) << "a scale the scaling applies is not the user's";

    // Works backwards from the window to the scale: 500 / 400 = 1.25. setSize calls resized()
    // directly, so no pump is needed.
    editor.setSize (500, 250);
    EXPECT_FLOAT_EQ (editor.scaling.getUiScale(), 1.25f);
    EXPECT_EQ (editor.view.getTransform().mat00, 1.25f);
    EXPECT_EQ (editor.stored, 1) << "a size from outside is";

    // The fit rule works on the canvas it is given: 1.5 x 400 fits 700 - 40 wide.
    EXPECT_FLOAT_EQ (EditorScaling::chooseScale (2.0f, true, { 0, 0, 700, 500 }, { 400, 200 }), 1.5f);
    // Even at 1.0 a canvas 1000 wide overflows the 700 wide area, yet the answer is 1.0: here the
    // choice does not shrink the canvas to make it fit.
    EXPECT_FLOAT_EQ (EditorScaling::chooseScale (2.0f, true, { 0, 0, 700, 500 }, { 1000, 540 }), 1.0f);

    // The editor was never put on the desktop, so it has no peer.
    EXPECT_FALSE (editor.scaling.firstWindow()) << "no native window yet";
}
} // namespace
} // namespace kalvex::test
