#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The dialogs a window opens over itself: plain messages, yes/no questions, popup
    menus and one file chooser, drawn with the window's look-and-feel.

    Every answer (a button, a menu result, a chosen file) runs on the message thread
    and only while this object exists, so an owner that keeps it as a member gets
    no answer once it is gone. closeAll closes what is still open in the order that
    is safe before the look-and-feel goes: the file chooser, then the messages and
    questions, then any menu still showing.

    Message thread only. */
class EditorDialogs
{
public:
    /** What a file chooser asks for. */
    struct FileRequest
    {
        juce::String title;
        juce::File startingFile;
        juce::String filter;
        int flags = 0; ///< juce::FileBrowserComponent flags
    };

    /** The dialogs open over `parent` and are drawn with `look`; both outlive this object. */
    EditorDialogs (juce::Component& parent, juce::LookAndFeel& look);

    /** Closes whatever is still open (see closeAll). */
    ~EditorDialogs();

    /** An alert with the title and one "OK" button (Return and Escape). */
    void showMessage (const juce::String& title, const juce::String& text);

    /** A yes/no question; onYes runs only when the confirming button is chosen. */
    juce::AlertWindow* askQuestion (const juce::String& title, const juce::String& message,
                                    const juce::String& yesText, const juce::String& noText,
                                    std::function<void()> onYes);

    /** Shows the menu; onResult gets the chosen item (0 when dismissed). */
    void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult);

    /** Makes the chooser the one file chooser (deleting the previous one) and launches it. */
    void launchFileChooser (std::unique_ptr<juce::FileChooser> chooser, int chooserFlags,
                            std::function<void (const juce::FileChooser&)> onDone);

    /** A file chooser for the request (the desktop's own dialog when it has one,
        JUCE's otherwise) made the file chooser and launched. onDone gets the chosen
        file, an empty juce::File when cancelled. */
    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onDone);

    /** The file chooser last made, or null. */
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }

    /** Remembers a dialog opened elsewhere over the parent, so that it closes with the rest. */
    void keep (juce::Component* dialog);

    /** Deletes the file chooser and the dialogs still showing, and dismisses a menu still open. */
    void closeAll();

    /** Shows the file chooser of a request in place of the own launch (JUCE's chooser,
        the desktop's dialog when it has one): a host or a test that answers without a
        dialog. Message thread. */
    class FileChooserLauncher
    {
    public:
        virtual ~FileChooserLauncher() = default;

        /** Shows the chooser made for the request (kept until the next chooser or the
            end of the dialogs). onChosen must run once, later and from the message
            loop, with the chosen file (an empty juce::File is a cancel). */
        virtual void launch (const FileRequest& request, juce::FileChooser& chooser,
                             std::function<void (const juce::File&)> onChosen) = 0;
    };

    /** The launcher chooseFile uses from now on; null restores the own launch. */
    void setFileChooserLauncher (std::unique_ptr<FileChooserLauncher> launcher);

private:
    /** The callback, run only while this object exists. */
    template <typename... Args>
    std::function<void (Args...)> whileOpen (std::function<void (Args...)> callback);

    juce::Component& parent;
    juce::LookAndFeel& look;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<FileChooserLauncher> fileChooserLauncher;
    std::vector<juce::Component::SafePointer<juce::Component>> openDialogs;
    int openMenus = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorDialogs)
    JUCE_DECLARE_NON_COPYABLE (EditorDialogs)
};
