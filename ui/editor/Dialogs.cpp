/*
 * Builds alert windows, asks yes/no questions without blocking, and puts the keyboard focus in a
 * dialog's text field. askYesNo builds on makeAlert, which returns a window that has no buttons
 * and is not yet modal. focusTextField tries at once, then leaves a self-deleting timer to keep
 * trying.
 */
#include "ui/editor/Dialogs.h"

namespace velk
{
juce::AlertWindow* makeAlert (juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                              const juce::String& title, const juce::String& message)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, parent);
    // getLookAndFeel also reports an inherited or default one, so nothing is set when the window
    // would be drawn with the wanted one anyway.
    if (lookAndFeel != nullptr && &window->getLookAndFeel() != lookAndFeel)
        window->setLookAndFeel (lookAndFeel);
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
    // Returns at once. The last argument makes JUCE delete the window on dismissal, so callers
    // must not hold the returned pointer beyond that.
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
            // The null tests come first because the focus test dereferences the field. At 40 ms a
            // tick, the 26th tick gives up, about 1040 ms after the start.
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

            // Nothing owns the timer object; it ends itself through its own callback, and its safe
            // pointers allow the dialog to close first.
            if (! field->hasKeyboardFocus (false))
                new FieldFocuser (window, *field);
            return;
        }
    }
}
} // namespace velk
