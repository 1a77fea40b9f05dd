#include "ui/look/Dialogs.h"

namespace velk
{
juce::AlertWindow* makeAlert (juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                              const juce::String& title, const juce::String& message)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, parent);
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
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([onYes = std::move (onYes)] (int result) {
                                 if (result == 1 && onYes)
                                     onYes();
                             }),
                             true);
    return window;
}
} // namespace velk
