// The main menu behind the top bar's menu key: everything that has no place on the
// front panel. It is rebuilt from the current state every time it opens.

#include "KalvexEditor.h"

#include "core/KalvexProcessor.h"
#include "core/params/ParameterGesture.h"
#include "core/params/ParameterIds.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"
#include "online/Diagnostics.h"
#include "online/ProductInfo.h"
#include "online/SystemInfo.h"
#include "online/SystemOpen.h"
#include "online/UpdateChecker.h"
#include "ui/editor/Manual.h"
#include "ui/editor/MenuActions.h"
#include "ui/editor/UpdateAlert.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/MenuRows.h"

#include <cmath>
#include <optional>

namespace
{
using vindral::ui::menus::onOff;
using kalvex::setAsGesture;

/** The help line of the About row. */
juce::String aboutHelp()
{
    return vindral::ui::joinHelp ("ABOUT", "the version, the build, the credits and the user manual");
}

/** The presets folder, created when it is missing, opened in the file manager when
    it exists. */
void openPresetsFolder()
{
    const auto folder = velk::presets::presetsFolder();

    if (! folder.isDirectory())
        folder.createDirectory();

    // The result of createDirectory is not looked at; this second test decides, so a folder that
    // could not be made is not handed to the desktop.
    if (folder.isDirectory())
        velk::online::openWithSystem (folder.getFullPathName());
}

// The result may be null for an unknown identifier, so the callers below test it before they use
// it.
juce::RangedAudioParameter* parameterFor (KalvexProcessor& processor, const juce::String& id)
{
    return processor.getParameterTree().getParameter (id);
}

/** A sub-menu of every choice, the default one marked, the current one ticked. */
void addChoiceMenu (juce::PopupMenu& menu, KalvexProcessor& processor, const juce::String& id, const juce::String& text)
{
    // The cast gives null both for a missing parameter and for one that is not a choice; in either
    // case the row is left out of the menu.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameterFor (processor, id));

    if (choice == nullptr)
        return;

    // AudioParameterChoice makes getDefaultValue private while its base class has it public, so
    // the call goes through a base reference.
    const auto& asParameter = static_cast<const juce::AudioProcessorParameter&> (*choice);
    // The default comes normalised and is turned back into an index: with five choices, 0.5
    // becomes 2, the third row.
    const auto defaultIndex = juce::roundToInt (choice->convertFrom0to1 (asParameter.getDefaultValue()));
    const auto current = vindral::ui::menus::currentIndex (*choice);

    juce::PopupMenu sub;
    // The row number is also the parameter's plain value, so the order of the rows must stay that
    // of the choices. Each callback keeps the bare parameter pointer and relies on the processor
    // outliving the open menu.
    for (int i = 0; i < choice->choices.size(); ++i)
        sub.addItem (velk::menuItem (choice->choices[i], i == defaultIndex ? "default" : "",
                                     [choice, i] { kalvex::setPlainAsGesture (*choice, (float) i); },
                                     true, i == current));

    menu.addItem (velk::withTip (velk::subMenuItem (text, sub, choice->getCurrentChoiceName()),
                                 vindral::ui::helpText (id)));
}

/** A sub-menu of fixed values, the current one ticked; "default" on the row of
    defaultRow when given, else on the row that holds the parameter's default. */
void addValueMenu (juce::PopupMenu& menu, KalvexProcessor& processor, const juce::String& id, const juce::String& text,
                   std::initializer_list<float> values, std::optional<float> defaultRow = std::nullopt)
{
    auto* parameter = parameterFor (processor, id);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto current = parameter->getValue();
    const auto defaultValue = parameter->getDefaultValue();

    juce::PopupMenu sub;
    for (const auto v : values)
    {
        // Snapping comes first, so the label, the tick and the value set on a click all come from
        // the same legal value. On a linear range of 0 to 100, for example, 25 becomes 0.25.
        const auto n = range.convertTo0to1 (range.snapToLegalValue (v));
        // A given defaultRow is compared in plain units and must equal one of the listed values
        // exactly, or no row is marked. Without it the comparison is between normalised values,
        // where the small tolerance absorbs rounding in the conversion.
        const auto isDefault = defaultRow.has_value() ? v == *defaultRow : std::abs (defaultValue - n) < 0.0001f;

        // A current value that lies between the rows ticks none of them: on a linear range of 0 to
        // 100, 30 is 0.05 away from the row for 25, far more than the tolerance.
        sub.addItem (velk::menuItem (parameter->getText (n, 24), isDefault ? "default" : "",
                                     [parameter, n] { setAsGesture (*parameter, n); },
                                     true, std::abs (current - n) < 0.0001f));
    }

    // The current value goes on the parent row as text, so it can be told even when it matches
    // none of the fixed values.
    menu.addItem (velk::withTip (velk::subMenuItem (text, sub, parameter->getCurrentValueAsText()),
                                 vindral::ui::helpText (id)));
}

/** A row that flips a switch. */
void addToggle (juce::PopupMenu& menu, KalvexProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* parameter = parameterFor (processor, id);

    if (parameter == nullptr)
        return;

    // The state is read once, while the menu is built. A click sets the opposite of what the row
    // showed, even if automation has moved the parameter in the meantime.
    const auto on = parameter->getValue() >= 0.5f;
    menu.addItem (velk::withTip (velk::menuItem (text, onOff (on),
                                                 [parameter, on] { setAsGesture (*parameter, on ? 0.0f : 1.0f); }),
                                 vindral::ui::helpText (id)));
}

/** The lowest controller bound to the parameter, or -1 (the mappings come in
    controller order). */
int controllerOf (const std::vector<vindral::MidiLearn::Mapping>& mappings, const juce::String& id)
{
    // The first match wins, which is the lowest only because of the order of the list: with CC 7
    // and CC 20 on one control the answer is 7.
    for (const auto& m : mappings)
        if (m.parameterId == id)
            return m.cc;

    // Zero is a valid controller number, so callers must test for cc >= 0 and not for a non-zero
    // value.
    return -1;
}

/** The parameter's name (at most 32 characters), or the identifier when it has none. */
juce::String nameOf (KalvexProcessor& processor, const juce::String& id)
{
    if (auto* parameter = parameterFor (processor, id))
        return parameter->getName (32);

    // A mapping whose identifier matches no parameter still gets a readable row this way, and can
    // be picked out in the menu.
    return id;
}
} // namespace

// States are read into locals while the rows are built and copied into the callbacks, so a click
// acts on what the menu showed. Callbacks that need the editor go through act, which hands it to
// them at click time; the others work on the platform or on free functions. Nothing is shown here:
// showMainMenu() does that with the returned menu.
juce::PopupMenu KalvexEditor::buildMainMenu()
{
    auto& platform = processor.getPlatform();
    auto& settings = *velk::settings::file();
    juce::PopupMenu menu;

    // Presets.
    auto& checker = velk::online::UpdateChecker::instance();
    if (checker.isUpdateAvailable())
        menu.addItem (velk::withTip (velk::menuItem ("Update available: " + checker.latestInfo().latest + juce::String::fromUTF8 ("\xe2\x80\xa6"), {},
                                                     act (*this, [] (KalvexEditor& editor)
                                                     {
                                                         // The checker is asked again on the click, so the
                                                         // alert shows what is known at that moment and not
                                                         // what the row's label was built from.
                                                         editor.keepDialog (velk::showUpdateAlert (&editor, &editor.menuLook,
                                                                                                   velk::online::UpdateChecker::instance().latestInfo()));
                                                     })),
                                     vindral::ui::joinHelp ("UPDATE", "what is new, and the download link")));

    // This callback holds a reference to the platform and not to the editor, so it needs no act;
    // the platform must outlive the open menu.
    menu.addItem (velk::withTip (velk::menuItem ("Init preset", {}, [&platform] { platform.loadInit(); }),
                                 vindral::ui::joinHelp ("INIT", "every musical control back to its default (the session settings stay)")));
    menu.addItem (velk::withTip (velk::menuItem ("Load preset file", {}, act (*this, [] (KalvexEditor& e) { e.loadPresetFile(); })),
                                 vindral::ui::joinHelp ("LOAD FILE", "opens a .kalvex preset file from anywhere")));
    menu.addItem (velk::withTip (velk::menuItem ("Save preset file", {}, act (*this, [] (KalvexEditor& e) { e.savePresetFile(); })),
                                 vindral::ui::joinHelp ("SAVE FILE", "saves the current settings as a .kalvex file to share")));
    menu.addItem (velk::withTip (velk::menuItem ("Open presets folder", {}, [] { openPresetsFolder(); }),
                                 vindral::ui::joinHelp ("PRESETS FOLDER", "opens the folder with your user presets")));

    const auto showHidden = velk::presets::showHidden();
    menu.addItem (velk::withTip (velk::menuItem ("Show hidden presets", onOff (showHidden),
                                                 act (*this, [showHidden] (KalvexEditor& e)
                                                 {
                                                     // The new setting is written before the refresh, so
                                                     // a browser that is open is refreshed under the new
                                                     // value; with none open the refresh does nothing.
                                                     velk::presets::setShowHidden (! showHidden);
                                                     e.refreshPresetBrowser();
                                                 })),
                                 vindral::ui::joinHelp ("HIDDEN PRESETS", "show the factory presets you hid (right-click a preset > Hide)")));

    const auto keepOpen = getKeepPresetListOpen();
    menu.addItem (velk::withTip (velk::menuItem ("Keep preset list open", onOff (keepOpen),
                                                 act (*this, [keepOpen] (KalvexEditor& e) { e.setKeepPresetListOpen (! keepOpen); })),
                                 vindral::ui::joinHelp ("KEEP OPEN", "on: a click in the preset list loads the preset and the list stays open (audition); off: a click loads it and closes the list")));
    menu.addSeparator();

    // Window.
    juce::PopupMenu sizes;
    // Rounding keeps float error out of the label: a step of 1.25 reads "125 %". The tick allows a
    // difference below 0.001 for the same reason.
    for (const auto step : scaleSteps)
        sizes.addItem (velk::menuItem (juce::String (juce::roundToInt (step * 100.0f)) + " %", {},
                                       act (*this, [step] (KalvexEditor& e)
                                       {
                                           // The order matters: the scale is applied first and
                                           // then read back, so the size handed to the platform is
                                           // the one the editor really took, held between minScale
                                           // and maxScale, and not simply the step that was asked
                                           // for.
                                           e.setUiScale (step, false);
                                           e.processor.getPlatform().setUiSize (juce::jlimit (minScale, maxScale, e.getUiScale()));
                                       }),
                                       true, std::abs (step - getUiScale()) < 0.001f));

    // A size set with the corner grip may match no step. Then no row of the sub-menu is ticked,
    // and this percentage is what tells the current size.
    menu.addItem (velk::withTip (velk::subMenuItem ("UI size", sizes, juce::String (juce::roundToInt (getUiScale() * 100.0f)) + " %"),
                                 vindral::ui::joinHelp ("UI SIZE", "window size from 75 to 200 % (100 % by default); the corner grip resizes freely")));

    const auto tooltips = velk::settings::boolValue (settings, velk::settings::keys::tooltips, velk::settings::defaults::tooltips);
    menu.addItem (velk::withTip (velk::menuItem ("Tooltips", onOff (tooltips),
                                                 act (*this, [tooltips] (KalvexEditor& e) { e.setTooltipsSetting (! tooltips); })),
                                 vindral::ui::joinHelp ("TOOLTIPS", "show or hide these help balloons")));
    menu.addSeparator();

    // Sound.
    menu.addSectionHeader ("SOUND");
    // The three helpers add nothing when an identifier finds no fitting parameter, so a wrong
    // identifier shows up as a missing row and not as an error.
    addChoiceMenu (menu, processor, kalvex::ids::os, "Oversampling");
    addChoiceMenu (menu, processor, kalvex::ids::preamp, "Preamp");
    addChoiceMenu (menu, processor, kalvex::ids::stereo, "Channel");
    addChoiceMenu (menu, processor, kalvex::ids::range, "Range");
    // The last argument puts the "default" mark on the 0 row, whatever default the parameter
    // itself reports. Mix and Tolerance leave it out and take the mark from the parameter.
    addValueMenu (menu, processor, kalvex::ids::drive, "Drive", { -12.0f, -6.0f, 0.0f, 6.0f, 12.0f }, 0.0f);
    addValueMenu (menu, processor, kalvex::ids::mix, "Mix", { 100.0f, 80.0f, 60.0f, 50.0f, 40.0f, 20.0f });
    addValueMenu (menu, processor, kalvex::ids::tolerance, "Tolerance", { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f });
    addToggle (menu, processor, kalvex::ids::autoGain, "Auto gain");
    addToggle (menu, processor, kalvex::ids::step, "Step");
    addToggle (menu, processor, kalvex::ids::delta, "Delta");
    menu.addSeparator();

    // MIDI learn.
    auto& learn = platform.midiLearn();
    // This is a copy, so the Learn rows, the Forget rows, Clear all and the count agree with each
    // other even if a mapping changes while the menu is built.
    const auto mappings = learn.mappings();
    const auto learning = learn.learningParameterId();

    juce::PopupMenu learnable;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        // Parameters without an identifier to bind, and those closed to automation, are not
        // offered for learning.
        if (ranged == nullptr || ! ranged->isAutomatable())
            continue;

        const auto id = ranged->getParameterID();
        const auto cc = controllerOf (mappings, id);
        // The identifier is copied into the callback because the loop's locals are gone by the
        // time a row is picked. The isNotEmpty test keeps a row from being ticked when no learn is
        // in progress.
        learnable.addItem (velk::menuItem (ranged->getName (32), cc >= 0 ? "CC " + juce::String (cc) : juce::String(),
                                           act (*this, [id] (KalvexEditor& e) { e.processor.getPlatform().midiLearn().startLearn (id); }),
                                           true, learning.isNotEmpty() && id == learning));
    }

    juce::PopupMenu midi;
    midi.addItem (velk::withTip (velk::subMenuItem ("Learn", learnable),
                                 vindral::ui::joinHelp ("LEARN", "pick a control, then move a knob or fader on your MIDI controller")));

    // The row exists only while a control waits for its controller, and names that control.
    if (learning.isNotEmpty())
        midi.addItem (velk::menuItem ("Cancel learn", nameOf (processor, learning),
                                      act (*this, [] (KalvexEditor& e) { e.processor.getPlatform().midiLearn().cancelLearn(); })));

    midi.addSeparator();

    // A disabled row without an action stands in for the list, so the sub-menu is not left with a
    // bare gap between its separators.
    if (mappings.empty())
        midi.addItem (velk::menuItem ("No mappings yet", "Right-click a control", nullptr, false));

    // There is one row per mapping, so a control with two controllers appears twice. Each callback
    // takes its own copy of the identifier, since the list it comes from ends with this function.
    for (const auto& m : mappings)
        midi.addItem (velk::withTip (velk::menuItem ("Forget CC " + juce::String (m.cc) + "  " + nameOf (processor, m.parameterId), {},
                                                     act (*this, [id = m.parameterId] (KalvexEditor& e)
                                                     {
                                                         e.processor.getPlatform().midiLearn().forget (id);
                                                     })),
                                     vindral::ui::joinHelp ("FORGET", "removes this controller from the control")));

    midi.addSeparator();
    // The row stays in place and is greyed out while there is nothing to clear.
    midi.addItem (velk::menuItem ("Clear all", {}, act (*this, [] (KalvexEditor& e) { e.processor.getPlatform().midiLearn().clearAll(); }),
                                  ! mappings.empty()));

    // The figure counts mappings and not controls: two controllers on one control read "2 CC".
    // With no mappings the text is empty.
    menu.addItem (velk::withTip (velk::subMenuItem ("MIDI learn", midi, mappings.empty() ? juce::String() : juce::String ((int) mappings.size()) + " CC"),
                                 vindral::ui::joinHelp ("MIDI", "learn a controller for a control, forget one, or clear them all (right-click a control too)")));
    menu.addSeparator();

    // Updates.
    const auto checking = velk::online::checkForUpdatesEnabled();
    // The switch is not tied to the editor, so the callback carries only the state the row showed
    // and sets its opposite.
    menu.addItem (velk::withTip (velk::menuItem ("Check for updates", onOff (checking),
                                                 [checking] { velk::online::setCheckForUpdates (! checking); }),
                                 vindral::ui::joinHelp ("UPDATES", "once a day at most, when the plug-in opens; a plain request, no personal data")));
    menu.addItem (velk::withTip (velk::menuItem ("Check now", {}, act (*this, [] (KalvexEditor& e) { e.editorLink.checkNow(); })),
                                 vindral::ui::joinHelp ("CHECK NOW", "look for a newer version right away")));
    menu.addSeparator();

    // Help and support.
    menu.addItem (velk::withTip (velk::menuItem ("User manual", {}, [] { vindral::ui::openManual(); }),
                                 vindral::ui::joinHelp ("MANUAL", "opens the PDF user manual")));
    menu.addItem (velk::withTip (velk::menuItem ("Copy system info", {},
                                                 act (*this, [] (KalvexEditor& e)
                                                 {
                                                     // The text is put together on the click and not
                                                     // while the menu is built, so it describes the
                                                     // processor as it is when copied.
                                                     juce::SystemClipboard::copyTextToClipboard (vindral::ui::systemInfoText (e.processor));
                                                 })),
                                 vindral::ui::joinHelp ("SYSTEM INFO", "copies version, format, host, OS, sample rate, buffer and latency for support (no personal data)")));
    menu.addItem (velk::withTip (velk::menuItem ("Open log folder", {}, [] { velk::diag::openLogFolder(); }),
                                 vindral::ui::joinHelp ("LOG FOLDER", "kalvex.log: what the plug-in did (load, sample rate, errors); attach it to a support e-mail")));
    menu.addItem (velk::withTip (velk::menuItem ("About KALVEX EQ", "v" + juce::String (velk::online::productVersion),
                                                 act (*this, [] (KalvexEditor& e) { e.showAbout(); })),
                                 aboutHelp()));

    // This comes last because it works on the menu as a whole; a row added after it would not be
    // taken into account.
    velk::lineUpRows (menu);
    return menu;
}

void KalvexEditor::showMainMenu()
{
    auto menu = buildMainMenu();
    // The menu does not own its look, so menuLook has to stay alive while the menu is open. It
    // must be set here, before the menu is moved into showMenu.
    menu.setLookAndFeel (&menuLook);
    showMenu (std::move (menu),
              juce::PopupMenu::Options().withTargetComponent (&topBar.getMenuKey()).withMinimumWidth (236),
              nullptr);
}
