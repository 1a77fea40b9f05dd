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

    /** Types into the dialog's field the keys that reach the dialog while the field
        has no keyboard focus. Keys typed right after the click that opened the dialog
        can arrive before its window has the focus (a window manager maps and focuses
        a new window a little later, and a host may take the focus away and hand it
        back to the editor's window meanwhile): at the window that has it, which hands
        them to the modal dialog, whose field is where they were meant to go. While
        the field still holds the text it opened with, the first of them replaces it,
        as typing into the newly focused field does (it selects its text then); the
        focus coming later keeps what was typed. Return, Escape and Tab stay with the
        dialog (its buttons). Deletes itself with the dialog. */
    class EarlyKeys final : private juce::KeyListener,
                            private juce::ComponentListener
    {
    public:
        EarlyKeys (juce::AlertWindow& w, juce::TextEditor& f) : field (&f), openingText (f.getText())
        {
            w.addKeyListener (this);
            w.addComponentListener (this);
        }

    private:
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            auto* target = field.getComponent();

            if (target == nullptr || target->hasKeyboardFocus (false) || ! target->isShowing()
                || key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::escapeKey)
                || key.isKeyCode (juce::KeyPress::tabKey))
                return false;

            if (! typedEarly && target->getText() == openingText)
            {
                target->setSelectAllWhenFocused (false);
                target->selectAll();
            }

            typedEarly = true;
            return target->keyPressed (key);
        }

        void componentBeingDeleted (juce::Component& window) override
        {
            window.removeKeyListener (this);
            window.removeComponentListener (this);
            delete this;
        }

        juce::Component::SafePointer<juce::TextEditor> field;
        const juce::String openingText;
        bool typedEarly = false;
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

            new EarlyKeys (window, *field);
            return;
        }
    }
}
} // namespace velk
