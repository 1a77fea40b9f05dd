/*
 * Builds the plug-in window, wires the top bar and panel to the processor's platform, and keeps
 * what they show in step with it. User actions leave through callbacks set in the constructor;
 * state comes back through changeListenerCallback and the timer, which push it into the top bar
 * and panel. Dialogs, menus and posted steps answer later, so their results pass through act or
 * actWith, which check that the editor still exists. The destructor takes this apart in order:
 * listeners, overlay, dialogs, tooltip window, then look-and-feel.
 */
#include "KalvexEditor.h"

#include "core/KalvexProcessor.h"
#include "core/settings/Settings.h"
#include "ui/editor/AboutCard.h"
#include "ui/editor/EmbeddedSvg.h"
#include "ui/editor/HoverTooltipWindow.h"
#include "ui/editor/OverlayFit.h"
#include "ui/editor/QuickStartPanel.h"
#include "ui/editor/StrandedWindowEvents.h"
#include "ui/editor/UpdateAlert.h"
#include "ui/presets/PresetAdapter.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/Theme.h"

namespace
{
juce::PropertiesFile& settingsFile()
{
    return *velk::settings::file();
}

void writeSetting (const char* key, bool value)
{
    auto& settings = settingsFile();
    settings.setValue (key, value);
    settings.saveIfNeeded();
}

bool readSetting (const char* key, bool fallback)
{
    return velk::settings::boolValue (settingsFile(), key, fallback);
}

/** True for the CLAP deliverable: its wrapper leaves JUCE's wrapper type undefined. */
bool isClapWrapper (const juce::AudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Undefined;
}
} // namespace

std::function<void()> act (KalvexEditor& editor, std::function<void (KalvexEditor&)> action)
{
    return actWith<> (editor, [action = std::move (action)] (KalvexEditor& ed)
    {
        if (action)
            action (ed);
    });
}

//==============================================================================
void KalvexEditor::View::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

//==============================================================================
KalvexEditor::KalvexEditor (KalvexProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse),
      panel (processorToUse, [] (const juce::String& id) { return vindral::ui::helpText (id); })
{
    // An opaque component promises JUCE to cover its whole area, since nothing behind it is drawn;
    // the fillAll in View::paint keeps that promise.
    view.setOpaque (true);

    velk::setGlassAccentColour (velk::theme::brick);
    velk::setGlassStrength (0.86f);

    if (&getLookAndFeel() != &menuLook)
        setLookAndFeel (&menuLook);
    juce::LookAndFeel::setDefaultLookAndFeel (&menuLook);

    setTooltipsEnabled (readSetting (velk::settings::keys::tooltips, velk::settings::defaults::tooltips));

    topBar.setLogos (vindral::ui::loadEmbeddedSvg ("monogram-cream.svg"), vindral::ui::loadEmbeddedSvg ("wordmark-cream.svg"));
    topBar.repaint();

    // The callbacks below hold the platform by reference, so it must outlive topBar, which keeps
    // them.
    auto& platform = processor.getPlatform();
    topBar.onPrev = [&platform] { platform.step (-1); };
    topBar.onNext = [&platform] { platform.step (1); };
    topBar.onLoadDefault = [&platform] { platform.loadInit(); };
    topBar.onSave = [this] { saveCurrentPreset(); };
    topBar.onSaveAs = [this] { showSaveAs(); };
    topBar.onUndo = [&platform] { platform.undo(); };
    topBar.onRedo = [&platform] { platform.redo(); };
    // Any number other than 0 or 1 goes to the nearer one: 5 selects slot 1, -1 selects slot 0.
    topBar.onSlot = [&platform] (int slot) { platform.selectSlot (juce::jlimit (0, 1, slot)); };
    topBar.onCopySlot = [this, &platform]
    {
        platform.copySlotToOther();
        topBar.showCopied();
    };
    topBar.onMenu = [this] { showMainMenu(); };
    topBar.onPresetName = [this] { showPresetBrowser (presetBrowser == nullptr); };
    topBar.onBadge = [this] { onStatusBadgeClicked(); };

    panel.onControlMenu = [this] (const juce::String& parameterId) { showControlMenu (parameterId); };
    panel.onLogoClick = [this] { showQuickStart (true); };

    view.addAndMakeVisible (topBar);
    view.addAndMakeVisible (panel);
    addAndMakeVisible (view);

    platform.broadcaster.addChangeListener (this);
    processor.getUndoManager().addChangeListener (this);
    platform.midiLearn().addChangeListener (this);

    // Set before noticeShowing calls editorLink.opened(), so that the first answers find their
    // handlers in place.
    editorLink.onUpdateStateChanged = [this] { onUpdateStateChanged(); };
    editorLink.onUpdateAvailable = [this] (const velk::online::UpdateInfo& info) { onUpdateAvailable (info); };
    editorLink.onCheckMessage = [this] (const juce::String& text) { onCheckMessage (text); };

    setWantsKeyboardFocus (true);
    setResizable (true, true);

    // Without a component of its own to return to, the focus goes to the front-most
    // card or overlay that takes keys.
    focusKeeper.fallback = [this]() -> juce::Component*
    {
        // JUCE keeps children in back-to-front order, so counting down from the last index meets
        // the front-most one first.
        for (int i = view.getNumChildComponents(); --i >= 0;)
            if (auto* child = view.getChildComponent (i); child->getWantsKeyboardFocus() && child->isShowing())
                return child;
        return nullptr;
    };

    layoutChildren();
    setUiScale (platform.uiSize(), true);

    // The listeners report only later changes, so the present state is pushed once by hand.
    refreshTopBar();
    refreshLearnBadges();

    startTimer (33);
}

KalvexEditor::~KalvexEditor()
{
    closing = true;
    stopTimer();

    // A child that holds the keyboard focus would hand it to the editor as it is
    // removed, after the focus keeper is gone: let nobody hold it.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    processor.switchDeltaOff();

    auto& platform = processor.getPlatform();
    // A ChangeBroadcaster keeps a bare pointer to its listener; one left in its list would be
    // called after the editor is gone. The three removals match the three additions in the
    // constructor.
    platform.broadcaster.removeChangeListener (this);
    processor.getUndoManager().removeChangeListener (this);
    platform.midiLearn().removeChangeListener (this);

    closeOverlay();

    // The file chooser, questions, messages and menus this editor opened close with
    // it, before the look-and-feel they are drawn with goes.
    dialogs.closeAll();

    if (tooltipWindow != nullptr)
    {
        // JUCE asserts when a look-and-feel is destroyed while a component still uses it, so the
        // look is detached first. The same goes for menuLook at the end of this destructor: as a
        // member it is destroyed before the Component base that would still refer to it.
        tooltipWindow->setLookAndFeel (nullptr);
        tooltipWindow.reset();
    }

    // Another editor in the same process may have made its own look the default since then; only
    // this editor's look is withdrawn. Null brings back JUCE's built-in look.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &menuLook)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

//==============================================================================
void KalvexEditor::layoutChildren()
{
    // Bounds are in canvas units and stay the same at every UI scale. The panel takes what the top
    // bar leaves: 540 - 40 = 500 units, starting at y = 40.
    view.setBounds (0, 0, canvasWidth, canvasHeight);
    topBar.setBounds (0, 0, canvasWidth, topBarHeight);
    panel.setBounds (0, topBarHeight, canvasWidth, canvasHeight - topBarHeight);

    scaling.applyLimits();
}

void KalvexEditor::setUiScale (float scale, bool fitToScreen)
{
    scaling.setUiScale (scale, fitToScreen);
}

void KalvexEditor::paint (juce::Graphics& g)
{
    g.fillAll (menuLook.findColour (juce::ResizableWindow::backgroundColourId));
}

void KalvexEditor::resized()
{
    // A size from the corner or the host is remembered for the next editor.
    if (! closing && scaling.windowResized())
        processor.getPlatform().setUiSize (juce::jlimit (minScale, maxScale, scaling.getUiScale()));
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, and Ctrl+Shift+C copies the slot to the other one.
// For other keys, plain Ctrl+C among them, the result is false, which tells JUCE that the key was
// not used here.
bool KalvexEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (! mods.isCtrlDown())
        return false;

    // The key code of a letter may come in lower or upper case; folding it lets one comparison
    // serve both.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    auto& platform = processor.getPlatform();

    if (code == 'Z')
    {
        if (mods.isShiftDown())
            platform.redo();
        else
            platform.undo();
        return true;
    }

    if (code == 'Y' && ! mods.isShiftDown())
    {
        platform.redo();
        return true;
    }

    if (code == 'C' && mods.isShiftDown())
    {
        platform.copySlotToOther();
        topBar.showCopied();
        return true;
    }

    return false;
}

void KalvexEditor::focusGained (FocusChangeType cause)
{
    if (! closing)
        focusKeeper.rootGainedFocus (cause);
}

void KalvexEditor::visibilityChanged()
{
    if (! closing)
        noticeShowing();
}

// Called on visibility and hierarchy changes and on every timer tick; shownOnScreen lets the work
// through once per editor.
void KalvexEditor::noticeShowing()
{
    // A host may build an editor it never shows (Ardour does while loading a session):
    // the first start and the daily check wait until the window is on screen.
    if (shownOnScreen || ! isShowing() || getPeer() == nullptr)
        return;

    // Set before opened(), so that a call leading back here from it finds the work already taken.
    shownOnScreen = true;
    editorLink.opened();

    // Until the quick start has been seen it opens whatever the start-up choice says; after that
    // the start-up choice alone decides.
    if (! readSetting (velk::settings::keys::quickStartSeen, velk::settings::defaults::quickStartSeen)
        || readSetting (velk::settings::keys::quickStartAtStartup, velk::settings::defaults::quickStartAtStartup))
    {
        closeLater ([] (KalvexEditor& editor)
        {
            // An overlay opened before this step ran keeps its place. quickStartSeen is then not
            // written, so a quick start not yet seen gets its chance in the next editor.
            if (editor.overlay != nullptr)
                return;

            writeSetting (velk::settings::keys::quickStartSeen, true);
            editor.showQuickStart (true);
        });
    }
}

void KalvexEditor::parentHierarchyChanged()
{
    if (closing)
        return;

    focusKeeper.windowChanged();
    noticeShowing();

    if (scaling.firstWindow())
    {
        // The constructor fitted the scale before the editor was in a window, so against the main
        // display. This step repeats the fit against the display the editor is now on. It runs
        // later, when the editor may be hidden again, hence the check.
        closeLater ([] (KalvexEditor& editor)
        {
            if (editor.isShowing())
                editor.setUiScale (editor.getUiScale(), true);
        });
    }

    if (isClapWrapper (processor))
        scaling.applyHostWindowScale();
}

//==============================================================================
void KalvexEditor::timerCallback()
{
    // Counts ticks so that only every eighth refreshes the top bar: 8 x 33 ms is about 264 ms,
    // close to four times a second. That picks up changes no broadcaster reports.
    ++tickCount;

    // A click or key the window system has delivered but nobody woke JUCE for is
    // answered within a tick.
    velk::dispatchStrandedWindowEvents();

    // A parent of the editor that becomes visible tells the editor nothing.
    noticeShowing();

    // The panel pulses the mark of a pending MIDI learn on its own tick, repainting
    // just that mark.
    if (tickCount % 8 == 0)
        refreshTopBar();
}

// JUCE may merge several changes into one callback and does not say what changed, so the current
// state is read afresh. MIDI-learn changes touch only the panel's badges; those of the platform
// and the undo manager both reach the top bar.
void KalvexEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto& platform = processor.getPlatform();

    if (source == &platform.midiLearn())
    {
        refreshLearnBadges();
        return;
    }

    refreshTopBar();

    if (source == &platform.broadcaster && presetBrowser != nullptr && overlay != nullptr)
        if (auto* content = overlay->getContent())
            content->repaint();
}

void KalvexEditor::refreshTopBar()
{
    const auto& platform = processor.getPlatform();
    const auto identity = platform.identity();

    const auto tag = identity.bank == 1 ? "USER" : identity.bank == 2 ? "FILE" : "FACTORY";
    topBar.setPresetNameAndTag (identity.name, tag);
    topBar.setUndoRedoEnabled (platform.canUndo(), platform.canRedo());
    topBar.setSlot (identity.slot, platform.copyLabel());

    const auto badge = updateBadgeText();
    if (badge != topBar.getBadge())
        topBar.setBadge (badge);
}

void KalvexEditor::refreshLearnBadges()
{
    auto& learn = processor.getPlatform().midiLearn();
    panel.setMidiLearnState (learn.learningParameterId(), learn.mappings());
}

juce::String KalvexEditor::updateBadgeText() const
{
    auto& checker = velk::online::UpdateChecker::instance();
    return velk::online::badgeText (checker.isUpdateAvailable(), checker.latestInfo().latest);
}

//==============================================================================
void KalvexEditor::setTooltipsEnabled (bool enabled)
{
    // Asking for the state it is already in does nothing, so callers need not check first.
    if (enabled && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<velk::HoverTooltipWindow> (this, 700);
        tooltipWindow->setLookAndFeel (&tooltipLook);
        tooltipWindow->setAlwaysOnTop (true);
    }
    else if (! enabled && tooltipWindow != nullptr)
    {
        tooltipWindow->setLookAndFeel (nullptr);
        tooltipWindow.reset();
    }
}

void KalvexEditor::setTooltipsSetting (bool enabled)
{
    writeSetting (velk::settings::keys::tooltips, enabled);
    setTooltipsEnabled (enabled);
}

void KalvexEditor::setKeepPresetListOpen (bool keepOpen)
{
    writeSetting (velk::settings::keys::presetKeepOpen, keepOpen);
}

bool KalvexEditor::getKeepPresetListOpen() const
{
    return readSetting (velk::settings::keys::presetKeepOpen, velk::settings::defaults::presetKeepOpen);
}

void KalvexEditor::setQuickStartAtStartup (bool show)
{
    writeSetting (velk::settings::keys::quickStartAtStartup, show);
}

bool KalvexEditor::getQuickStartAtStartup() const
{
    return readSetting (velk::settings::keys::quickStartAtStartup, velk::settings::defaults::quickStartAtStartup);
}

//==============================================================================
void KalvexEditor::openOverlay (std::unique_ptr<juce::Component> content, juce::Point<int> size)
{
    closeOverlay();

    overlay = std::make_unique<velk::GlassOverlay> (view, std::move (content), size, [this]
    {
        closeLater ([] (KalvexEditor& editor)
        {
            // The focus goes back to the editor, whose focusGained passes it on. JUCE expects a
            // component to be showing when it grabs the focus.
            editor.closeOverlay();
            if (editor.isShowing())
                editor.grabKeyboardFocus();
        });
    });

    view.addAndMakeVisible (*overlay);

    // JUCE applies the transform on top of the bounds, about the view's origin, so the bounds
    // count in units before scaling: at a scale of 0.8, bounds of 1250 x 675 cover the 1000 x 540
    // canvas.
    const auto fit = vindral::ui::overlayFit (size, { canvasWidth, canvasHeight });
    overlay->setBounds (fit.bounds);
    overlay->setTransform (juce::AffineTransform::scale (fit.scale));
    overlay->toFront (false);

    // Keys go to the overlay (Escape closes it) from the moment it opens.
    focusKeeper.want (*overlay);
}

void KalvexEditor::closeOverlay()
{
    if (overlay != nullptr)
    {
        view.removeChildComponent (overlay.get());
        overlay.reset();
    }

    // These point into the content just deleted. The pending reply came from the About card, so it
    // is dropped as well; a check message that arrives later is then shown in a dialog.
    presetBrowser = nullptr;
    aboutCard = nullptr;
    quickStartPanel = nullptr;
    pendingAboutReply = nullptr;
}

void KalvexEditor::closeLater (std::function<void (KalvexEditor&)> step)
{
    // Not only for closing: the first quick start and the repeated scale fit are posted through
    // here too.
    juce::MessageManager::callAsync (act (*this, std::move (step)));
}

bool KalvexEditor::needsOpening (bool show, const juce::Component* current)
{
    if (current == nullptr)
        return show;

    if (! show)
        closeOverlay();
    return false;
}

void KalvexEditor::showQuickStart (bool show)
{
    if (! needsOpening (show, quickStartPanel))
        return;

    // Each tile's summary is that of the last factory entry of its name (none for a
    // preset that is hidden from the lists).
    const auto entries = vindral::ui::collectPresets (processor.getParameterTree());
    // The lookup holds the local entries by reference, so it must not be kept beyond this call.
    auto tiles = vindral::ui::quickStartTiles ([&entries] (const juce::String& name)
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (! it->isUser && it->name == name)
                return vindral::ui::presetSummary (*it);
        return juce::String();
    });
    const auto selected = vindral::ui::quickStartSelection (tiles, processor.getPlatform().identity().name);

    auto& platform = processor.getPlatform();
    vindral::ui::QuickStartPanel::Callbacks callbacks;
    callbacks.pick = [&platform] (const juce::String& name) { platform.loadFactoryByName (name); };
    callbacks.browseAll = [this]
    {
        closeLater ([] (KalvexEditor& editor)
        {
            editor.closeOverlay();
            editor.showPresetBrowser (true);
        });
    };
    callbacks.close = [this]
    {
        closeLater ([] (KalvexEditor& editor)
        {
            // Another overlay may have replaced the quick start by the time this step runs; the
            // check keeps that one open.
            if (editor.quickStartPanel != nullptr)
                editor.closeOverlay();
        });
    };
    callbacks.getShowAtStartup = [this] { return getQuickStartAtStartup(); };
    callbacks.setShowAtStartup = [this] (bool on) { setQuickStartAtStartup (on); };

    auto content = std::make_unique<vindral::ui::QuickStartPanel> (std::move (tiles), selected, std::move (callbacks),
                                                                  vindral::ui::loadEmbeddedSvg ("wordmark-cream.svg"));
    auto* chooser = content.get();
    openOverlay (std::move (content), { vindral::ui::QuickStartPanel::panelWidth, vindral::ui::QuickStartPanel::panelHeight });
    // Set only now, because openOverlay starts with closeOverlay, which clears this pointer. The
    // overlay owns the content; chooser was taken before the move. showAbout follows the same
    // order.
    quickStartPanel = chooser;
    focusKeeper.want (*chooser);
}

void KalvexEditor::showAbout()
{
    if (aboutCard != nullptr)
        return;

    auto info = vindral::ui::aboutInfo();
    info.checkForUpdates = [this] (std::function<void (const juce::String&)> reply)
    {
        // Stored before the check starts, so that even an immediate answer finds it. The answer
        // comes through onUpdateAvailable or onCheckMessage; a second request before then replaces
        // the first reply.
        pendingAboutReply = std::move (reply);
        editorLink.checkNow();
    };

    auto content = std::make_unique<velk::AboutCard> (std::move (info));
    auto* card = content.get();
    openOverlay (std::move (content), { 960, 420 });
    aboutCard = card;
}

void KalvexEditor::onStatusBadgeClicked()
{
    if (! topBar.getBadge().startsWith ("UPDATE"))
        return;

    keepDialog (velk::showUpdateAlert (this, &menuLook, velk::online::UpdateChecker::instance().latestInfo()));
}

void KalvexEditor::onUpdateStateChanged()
{
    refreshTopBar();

    if (aboutCard != nullptr)
        aboutCard->refreshRows();
}

void KalvexEditor::onUpdateAvailable (const velk::online::UpdateInfo& info)
{
    if (pendingAboutReply)
    {
        // Moved out and cleared before the call, so each request is answered once and the reply
        // may start a new check without its own reply being wiped afterwards. A moved-from
        // std::function has no specified content, hence the explicit null.
        auto reply = std::move (pendingAboutReply);
        pendingAboutReply = nullptr;
        reply ("Version " + info.latest + " is available.");
    }

    // Shown whether or not the About card was waiting; in onCheckMessage a waiting card takes the
    // answer alone.
    keepDialog (velk::showUpdateAlert (this, &menuLook, info));
}

void KalvexEditor::onCheckMessage (const juce::String& text)
{
    if (pendingAboutReply)
    {
        auto reply = std::move (pendingAboutReply);
        pendingAboutReply = nullptr;
        reply (text);
        return;
    }

    showMessage (text);
}

//==============================================================================
// The main menu, the control menu and the preset flows live in MainMenu.cpp,
// ControlMenu.cpp and PresetFlows.cpp.

void KalvexEditor::showMessage (const juce::String& text)
{
    dialogs.showMessage ("KALVEX EQ", text);
}

juce::AlertWindow* KalvexEditor::askQuestion (const juce::String& title, const juce::String& message,
                                              const juce::String& yesText, const juce::String& noText,
                                              std::function<void (KalvexEditor&)> onYes)
{
    // Wrapping an empty onYes in act would give a function that is no longer empty; passing an
    // empty one on lets the dialogs see that there is no action.
    return dialogs.askQuestion (title, message, yesText, noText,
                                onYes ? act (*this, std::move (onYes)) : std::function<void()>());
}

void KalvexEditor::showMenu (juce::PopupMenu menu, juce::Component* target,
                             std::function<void (KalvexEditor&, int)> onResult)
{
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (target), std::move (onResult));
}

void KalvexEditor::showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                             std::function<void (KalvexEditor&, int)> onResult)
{
    // onResult may be empty, as for a menu whose rows carry their own actions; calling an empty
    // std::function would throw.
    dialogs.showMenu (std::move (menu), options, actWith<int> (*this, [onResult = std::move (onResult)] (KalvexEditor& editor, int result)
    {
        if (onResult)
            onResult (editor, result);
    }));
}

void KalvexEditor::launchFileChooser (std::unique_ptr<juce::FileChooser> chooser, int chooserFlags,
                                      std::function<void (KalvexEditor&, const juce::FileChooser&)> onDone)
{
    dialogs.launchFileChooser (std::move (chooser), chooserFlags,
                               actWith<const juce::FileChooser&> (*this, [onDone = std::move (onDone)] (KalvexEditor& editor, const juce::FileChooser& chosen)
                               {
                                   if (onDone)
                                       onDone (editor, chosen);
                               }));
}

void KalvexEditor::setFileChooserLauncher (std::unique_ptr<FileChooserLauncher> launcher)
{
    dialogs.setFileChooserLauncher (std::move (launcher));
}

void KalvexEditor::chooseFile (const FileRequest& request, std::function<void (KalvexEditor&, const juce::File&)> onDone)
{
    // A cancelled choice reaches onDone as well, so the handler must test for an empty file before
    // using it.
    dialogs.chooseFile (request, actWith<const juce::File&> (*this, [onDone = std::move (onDone)] (KalvexEditor& editor, const juce::File& chosen)
    {
        if (onDone)
            onDone (editor, chosen);
    }));
}
