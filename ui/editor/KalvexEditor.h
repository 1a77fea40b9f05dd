#pragma once

#include "ui/editor/EditorDialogs.h"
#include "ui/editor/EditorScaling.h"
#include "ui/editor/FocusKeeper.h"
#include "ui/look/GlassOverlay.h"
#include "ui/editor/TopBar.h"
#include "ui/look/KalvexPanel.h"
#include "ui/look/LookAndFeels.h"
#include "online/EditorLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class KalvexProcessor;

namespace velk
{
class PresetBrowser;
class AboutCard;
} // namespace velk

namespace vindral::ui
{
class QuickStartPanel;
} // namespace vindral::ui

/** The plug-in's window.

    It owns a fixed 1000 x 540 canvas, the View, holding the top bar above the main
    panel and, while one is open, one glass overlay. The window is only a frame: its
    size is the canvas size times the UI scale and the view is drawn through one
    scale transform, so every child works in canvas units at every scale (75 % to
    200 %).

    The editor routes the user's actions to the state platform, the MIDI-learn map
    and the settings; it listens to the platform, the undo manager and the MIDI-learn
    map, runs a 33 ms timer and owns its look-and-feels, its tooltip window (tips
    from the first hover) and its focus keeper (the keys go where the user works,
    whatever focus changes the host's embedding makes; see FocusKeeper). Work
    that runs later (posted messages, dialog, menu and file-chooser results) holds a
    safe pointer to the editor and does nothing once it is gone (see act). The
    dialogs, menus and file chooser it opens live in its EditorDialogs and close with
    it; the window scale lives in its EditorScaling.

    Message thread only. */
class KalvexEditor : public juce::AudioProcessorEditor,
                     public juce::ChangeListener,
                     public juce::Timer
{
public:
    /** The canvas: fills itself with the window background colour of its look-and-feel. */
    class View : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    static constexpr int canvasWidth = 1000;
    static constexpr int canvasHeight = 540;
    static constexpr int topBarHeight = 40;
    static constexpr float minScale = EditorScaling::minScale;
    static constexpr float maxScale = EditorScaling::maxScale;

    /** The UI size steps (also the main menu's size list). */
    static constexpr std::array<float, 5> scaleSteps = EditorScaling::scaleSteps;

    /** The display area used when no display is known. */
    static juce::Rectangle<int> fallbackUserArea() noexcept { return EditorScaling::fallbackUserArea(); }

    /** The scale the window opens at for a wanted scale (EditorScaling::chooseScale for
        the canvas). */
    static float chooseScale (float wanted, bool fitToScreen, juce::Rectangle<int> userArea)
    {
        return EditorScaling::chooseScale (wanted, fitToScreen, userArea, { canvasWidth, canvasHeight });
    }

    explicit KalvexEditor (KalvexProcessor& processor);
    ~KalvexEditor() override;

    //==============================================================================
    /** Applies a scale (see chooseScale; the display is the one the editor is on, else
        the main one). It does not store the scale in the platform: callers that
        change the scale on the user's behalf do that. */
    void setUiScale (float scale, bool fitToScreen);

    /** The scale the window was last laid out at. */
    float getUiScale() const noexcept { return scaling.getUiScale(); }

    /** Places the children and sets the resize limits and the aspect ratio. */
    void layoutChildren();

    /** Preset name and source, undo/redo availability, active slot with its copy
        label and the badge, pushed into the top bar. */
    void refreshTopBar();

    /** The parameter being learned and the bindings, pushed into the panel. */
    void refreshLearnBadges();

    /** Creates (700 ms delay, always on top, tooltip look) or deletes the tooltip window. */
    void setTooltipsEnabled (bool enabled);

    /** Writes the "tooltips" setting, saves, then shows or hides the tooltips. */
    void setTooltipsSetting (bool enabled);

    void setKeepPresetListOpen (bool keepOpen);
    bool getKeepPresetListOpen() const;
    void setQuickStartAtStartup (bool show);
    bool getQuickStartAtStartup() const;

    //==============================================================================
    // Overlays: at most one open; opening one replaces the one that is open.

    /** Removes and deletes the open overlay (and its content) now. Never call it from
        inside the overlay's own callbacks: go through closeLater. */
    void closeOverlay();

    /** Opens the preset browser (true; nothing when one is open) or closes it (false). */
    void showPresetBrowser (bool show);

    /** The open preset browser, or null. */
    velk::PresetBrowser* getPresetBrowser() const noexcept { return presetBrowser; }

    /** Opens the quick-start chooser over the canvas (true; nothing when it is open
        already) or closes it (false; nothing when it is not open). */
    void showQuickStart (bool show);

    /** Opens the About card (nothing when it is open already). */
    void showAbout();

    /** A click on the top bar's badge: an "UPDATE ..." badge shows the update notice. */
    void onStatusBadgeClicked();

    //==============================================================================
    // Menus, file flows and dialogs.

    /** The main menu as it stands now: preset files and folders, list options, UI
        size, tooltips, the sound settings, MIDI learn, updates, manual, system info,
        log folder and About. Every row carries its own action; rebuilt at every
        opening. */
    juce::PopupMenu buildMainMenu();

    /** Shows buildMainMenu under the top bar's menu key (at least 236 wide). */
    void showMainMenu();

    /** The context menu of one parameter: its values, the band shape for a band gain,
        MIDI learn and its help line. Empty for an identifier that names no parameter. */
    juce::PopupMenu buildControlMenu (const juce::String& parameterId);

    /** Shows buildControlMenu at the mouse over the panel; nothing for an empty menu. */
    void showControlMenu (const juce::String& parameterId);

    //==============================================================================
    // Preset saving and preset files.

    /** The top bar's SAVE key: rewrites the loaded user preset; any other preset (or
        one whose file cannot be read) goes to showSaveAs. */
    void saveCurrentPreset();

    /** The "Save preset" card, starting from the current preset's name and metadata. */
    void showSaveAs();

    /** The "Edit preset" card for the user preset of that name; nothing when its file
        cannot be read. */
    void showEditMeta (const juce::String& name);

    /** The "Load preset file" chooser; a file that is no preset file is reported. */
    void loadPresetFile();

    /** The "Save preset file" chooser; the file gets the extension ".kalvex", and a
        different existing file that the extension lands on is replaced only after
        the user agrees. */
    void savePresetFile();

    /** A plain message: an alert titled "KALVEX EQ" with one "OK" button (Return and
        Escape), in the menu look, closed with the editor. */
    void showMessage (const juce::String& text);

    /** A yes/no question in the menu look; onYes runs with the editor, and only while
        it exists. The question closes with the editor. */
    juce::AlertWindow* askQuestion (const juce::String& title, const juce::String& message,
                                    const juce::String& yesText, const juce::String& noText,
                                    std::function<void (KalvexEditor&)> onYes);

    /** Shows a popup menu (in the default look, which is the menu look while the editor
        lives) attached to the target. onResult runs with the editor and the chosen
        item (0 when dismissed), and only while the editor exists; a menu still open
        when the editor closes is dismissed. */
    void showMenu (juce::PopupMenu menu, juce::Component* target,
                   std::function<void (KalvexEditor&, int)> onResult);

    /** The same with the menu's own options (target, position, minimum width). */
    void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (KalvexEditor&, int)> onResult);

    /** Makes the chooser the editor's file chooser (deleting the previous one) and
        launches it. onDone runs with the editor only while it exists; the chooser
        closes with the editor. */
    void launchFileChooser (std::unique_ptr<juce::FileChooser> chooser, int chooserFlags,
                            std::function<void (KalvexEditor&, const juce::FileChooser&)> onDone);

    /** What a file chooser asks for. */
    using FileRequest = EditorDialogs::FileRequest;

    /** A file chooser for the request (the desktop's own dialog when it has one,
        JUCE's otherwise) made the editor's file chooser and launched. onDone runs
        with the editor and the chosen file (an empty juce::File when cancelled), and
        only while the editor exists. */
    void chooseFile (const FileRequest& request, std::function<void (KalvexEditor&, const juce::File&)> onDone);

    /** Shows the file chooser of a request in place of the editor's own launch (JUCE's
        chooser, the desktop's dialog when it has one): a host or a test that answers
        without a dialog. */
    using FileChooserLauncher = EditorDialogs::FileChooserLauncher;

    /** The launcher chooseFile uses from now on; null restores the editor's own. Message thread. */
    void setFileChooserLauncher (std::unique_ptr<FileChooserLauncher> launcher);

    //==============================================================================
    View& getView() noexcept { return view; }
    velk::TopBar& getTopBar() noexcept { return topBar; }
    vindral::ui::KalvexPanel& getPanel() noexcept { return panel; }
    velk::GlassOverlay* getOverlay() const noexcept { return overlay.get(); }
    velk::MenuLook& getMenuLook() noexcept { return menuLook; }
    velk::online::EditorLink& getEditorLink() noexcept { return editorLink; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    juce::FileChooser* getFileChooser() const noexcept { return dialogs.getFileChooser(); }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    /** Given the focus other than by a click (the host handing the window the focus
        back, a field or key giving it up), passes it on to the component meant to
        hold it: the one last clicked or opened, else the front-most open card or
        overlay. */
    void focusGained (FocusChangeType cause) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

private:
    /** Opens the content in a glass overlay over the whole view, fitted at the common
        scale; closes any overlay that is open first. */
    void openOverlay (std::unique_ptr<juce::Component> content, juce::Point<int> size);

    /** Runs the step with the editor from a posted message, if the editor still exists. */
    void closeLater (std::function<void (KalvexEditor&)> step);

    /** The common part of the show calls that open (true) or close (false) one kind of
        overlay content; `current` is that content when it is open, else null. Closing
        closes the overlay only when it shows that content; opening does nothing when
        it is open already. True when the caller is to open its content now. */
    bool needsOpening (bool show, const juce::Component* current);

    /** The first time the editor is on screen (showing, in a native window): the daily
        update check, and the quick start at first start or when it is to show at
        start-up. A host may build an editor it never shows; until it is shown, neither
        happens. */
    void noticeShowing();

    /** The update link's callbacks. */
    void onUpdateStateChanged();
    void onUpdateAvailable (const velk::online::UpdateInfo& info);
    void onCheckMessage (const juce::String& text);

    /** Saves the current settings as a user preset; asks before replacing one. */
    void saveAsWith (const juce::String& name, const juce::String& category, const juce::StringArray& tags,
                     const juce::String& description, bool overwrite);

    /** Re-reads the list of an open preset browser. */
    void refreshPresetBrowser();

    /** The badge text of the update state ("UPDATE " and the latest version, or empty). */
    juce::String updateBadgeText() const;

    /** Remembers a dialog so that it closes with the editor. */
    void keepDialog (juce::Component* dialog) { dialogs.keep (dialog); }

    KalvexProcessor& processor;
    /** Set first thing in the destructor: from then on, focus and hierarchy callbacks
        (which removing the children still sends) touch nothing the editor owns, much
        of which is already gone. Declared first, so it outlives every other member. */
    bool closing = false;
    velk::MenuLook menuLook;
    velk::TooltipLook tooltipLook;
    View view;
    velk::TopBar topBar { "KALVEX EQ" };
    vindral::ui::KalvexPanel panel;
    std::unique_ptr<velk::GlassOverlay> overlay;
    velk::PresetBrowser* presetBrowser = nullptr;
    velk::AboutCard* aboutCard = nullptr;
    vindral::ui::QuickStartPanel* quickStartPanel = nullptr;
    std::function<void (const juce::String&)> pendingAboutReply;
    velk::online::EditorLink editorLink;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    bool shownOnScreen = false;
    int tickCount = 0;

    EditorScaling scaling { *this, view, { canvasWidth, canvasHeight } };
    velk::FocusKeeper focusKeeper { *this };
    EditorDialogs dialogs { *this, menuLook };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KalvexEditor)
};

/** Wraps an editor action into a callback that runs it with the editor while the
    editor exists and does nothing once it is gone (menu rows, dialog buttons). */
std::function<void()> act (KalvexEditor& editor, std::function<void (KalvexEditor&)> action);

/** The same for callbacks that pass arguments (card answers, browser rows): the action
    runs with the editor and the arguments while the editor exists. */
template <typename... Args, typename Action>
std::function<void (Args...)> actWith (KalvexEditor& editor, Action action)
{
    return [safe = juce::Component::SafePointer<KalvexEditor> (&editor), action = std::move (action)] (Args... args)
    {
        if (auto* ed = safe.getComponent())
            action (*ed, args...);
    };
}
