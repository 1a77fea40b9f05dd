#include "ui/look/Dialogs.h"

namespace velk
{
namespace
{
    /** Gives the keyboard focus back to the component a dialog was opened over once
        the dialog is gone: the dialog is a window of its own, and when it closes the
        system hands its focus to whatever window it likes, often not the one the
        dialog belonged to. Deletes itself with the dialog. */
    class FocusReturn final : private juce::ComponentListener
    {
    public:
        FocusReturn (juce::Component& dialog, juce::Component& owner) : target (&owner) { dialog.addComponentListener (this); }

    private:
        void componentBeingDeleted (juce::Component& dialog) override
        {
            dialog.removeComponentListener (this);

            juce::MessageManager::callAsync ([target = target]
            {
                if (auto* owner = target.getComponent(); owner != nullptr && owner->isShowing()
                    && ! owner->isCurrentlyBlockedByAnotherModalComponent()
                    && juce::Component::getCurrentlyFocusedComponent() == nullptr)
                    owner->grabKeyboardFocus();
            });

            delete this;
        }

        juce::Component::SafePointer<juce::Component> target;
    };
} // namespace

juce::AlertWindow* makeAlert (juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                              const juce::String& title, const juce::String& message)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, parent);
    if (lookAndFeel != nullptr && &window->getLookAndFeel() != lookAndFeel)
        window->setLookAndFeel (lookAndFeel);
    if (parent != nullptr)
        new FocusReturn (*window, *parent);
    return window;
}

juce::AlertWindow* askYesNo (juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                             const juce::String& title, const juce::String& message,
                             const juce::String& yesText, const juce::String& noText,
                             std::function<void()> onYes)
{
    auto* window = makeAlert (parent, lookAndFeel, title, message);
    window->addButton (yesText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (noText, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([onYes = std::move (onYes)] (int result) {
                                 if (result == 1 && onYes)
                                     onYes();
                             }),
                             true);
    return window;
}

namespace
{
    /** Hands a dialog's field the focus once the dialog's window can take it; deletes
        itself when that is done, when the dialog is gone, or after about a second. */
    class FieldFocuser final : private juce::Timer
    {
    public:
        FieldFocuser (juce::AlertWindow& w, juce::TextEditor& f) : window (&w), field (&f) { startTimer (40); }

    private:
        void timerCallback() override
        {
            if (window == nullptr || field == nullptr || field->hasKeyboardFocus (false) || ++attempts > 25)
            {
                delete this;
                return;
            }

            if (field->isShowing())
                field->grabKeyboardFocus();
        }

        juce::Component::SafePointer<juce::AlertWindow> window;
        juce::Component::SafePointer<juce::TextEditor> field;
        int attempts = 0;
    };
} // namespace

void focusTextField (juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
    {
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && ! field->isReadOnly())
        {
            field->setExplicitFocusOrder (1);

            if (field->isShowing())
                field->grabKeyboardFocus();

            if (! field->hasKeyboardFocus (false))
                new FieldFocuser (window, *field);
            return;
        }
    }
}
} // namespace velk
