/*
 * Opens alerts, questions, menus and a file chooser asynchronously, and drops answers that arrive
 * after this object is gone. Callbacks pass through whileOpen, which tests a weak reference at the
 * moment of the answer. Alert windows belong to JUCE once modal, so keep records them only through
 * safe pointers, and closeAll, also run by the destructor, deletes those that remain.
 */
#include "EditorDialogs.h"

#include "ui/look/Dialogs.h"

#include <algorithm>

template <typename... Args>
std::function<void (Args...)> EditorDialogs::whileOpen (std::function<void (Args...)> callback)
{
    return [self = juce::WeakReference<EditorDialogs> (this), callback = std::move (callback)] (Args... args)
    {
        if (self.get() != nullptr && callback)
            callback (args...);
    };
}

EditorDialogs::EditorDialogs (juce::Component& parentToUse, juce::LookAndFeel& lookToUse)
    : parent (parentToUse), look (lookToUse)
{
}

EditorDialogs::~EditorDialogs()
{
    closeAll();
}

void EditorDialogs::showMessage (const juce::String& title, const juce::String& text)
{
    auto* alert = velk::makeAlert (&parent, &look, title, text);
    alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    alert->enterModalState (true, nullptr, true);
    keep (alert);
}

juce::AlertWindow* EditorDialogs::askQuestion (const juce::String& title, const juce::String& message,
                                               const juce::String& yesText, const juce::String& noText,
                                               std::function<void()> onYes)
{
    // An empty onYes stays empty here, since whileOpen would turn it into a wrapper that tests as
    // non-empty.
    auto* alert = velk::askYesNo (&parent, &look, title, message, yesText, noText,
                                  onYes ? whileOpen (std::move (onYes)) : std::function<void()>());
    keep (alert);
    return alert;
}

void EditorDialogs::showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                              std::function<void (int)> onResult)
{
    ++openMenus;

    // The lambda uses a raw this, which is valid only because whileOpen checks the weak reference
    // before calling it.
    menu.showMenuAsync (options, whileOpen (std::function<void (int)> ([this, onResult = std::move (onResult)] (int result)
    {
        --openMenus;
        if (onResult)
            onResult (result);
    })));
}

void EditorDialogs::launchFileChooser (std::unique_ptr<juce::FileChooser> chooser, int chooserFlags,
                                       std::function<void (const juce::FileChooser&)> onDone)
{
    // The assignment destroys the previous chooser, so a null argument just drops that one and
    // launches nothing. The member keeps the new chooser alive while its dialog is open.
    fileChooser = std::move (chooser);

    if (fileChooser == nullptr)
        return;

    fileChooser->launchAsync (chooserFlags, whileOpen (std::move (onDone)));
}

void EditorDialogs::setFileChooserLauncher (std::unique_ptr<FileChooserLauncher> launcher)
{
    fileChooserLauncher = std::move (launcher);
}

void EditorDialogs::chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onDone)
{
    // JUCE uses the desktop's dialog (zenity or kdialog, started with an argument
    // list) when one is installed, and its own file browser otherwise.
    auto chooser = std::make_unique<juce::FileChooser> (request.title, request.startingFile, request.filter, true);

    if (fileChooserLauncher != nullptr)
    {
        // The launcher gets only a reference, so the chooser has to be stored in the member before
        // launch runs.
        fileChooser = std::move (chooser);
        fileChooserLauncher->launch (request, *fileChooser, whileOpen (std::move (onDone)));
        return;
    }

    // This lambda is never empty itself, so whileOpen's test cannot notice an empty onDone; the
    // lambda has to test it again.
    launchFileChooser (std::move (chooser), request.flags,
                       [onDone = std::move (onDone)] (const juce::FileChooser& chosen)
                       {
                           if (onDone)
                               onDone (chosen.getResult());
                       });
}

// closeAll deletes what is recorded here, so a dialog passed in must have been created with new.
// Null is accepted and adds nothing.
void EditorDialogs::keep (juce::Component* dialog)
{
    // Dialogs dismissed since the last call have become null; removing them here keeps the list
    // from growing with each dialog shown.
    openDialogs.erase (std::remove_if (openDialogs.begin(), openDialogs.end(),
                                       [] (const auto& d) { return d == nullptr; }),
                       openDialogs.end());

    if (dialog != nullptr)
        openDialogs.emplace_back (dialog);
}

void EditorDialogs::closeAll()
{
    fileChooser.reset();

    // Deleting a modal window ends its modal state: its result callback later gets 0,
    // which no dialog of ours acts on, and nothing it runs outlives this object.
    for (auto& dialog : openDialogs)
        if (auto* window = dialog.getComponent())
            delete window;

    openDialogs.clear();

    if (openMenus > 0)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        openMenus = 0;
    }
}
