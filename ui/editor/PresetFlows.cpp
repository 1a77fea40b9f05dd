// The editor's preset flows: SAVE, SAVE AS and the metadata card, the preset file
// choosers, and the preset browser in the overlay. Every deferred answer (card,
// question, chooser) holds a safe pointer to the editor and does nothing once the
// editor is gone.

#include "KalvexEditor.h"
#include "PresetFlows.h"

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "ui/presets/PresetAdapter.h"
#include "ui/presets/PresetBrowser.h"

namespace
{
// About 1.11, shared by the save and edit cards so that both are drawn at the same scale.
constexpr float cardScale = 10.0f / 9.0f;

const juce::String presetFileFilter = juce::String ("*") + velk::presets::fileExtension;

const juce::String notWritableMessage = "The preset could not be saved: the presets folder is not writable.";
const juce::String unusableNameMessage = "Please give the preset a name a file can have.";

/** Where the preset file choosers open: the presets folder when it exists, else the
    user's documents folder; an empty path when neither is known. */
juce::File chooserFolder()
{
    const auto presets = velk::presets::presetsFolder();

    // Nothing is created here: while the presets folder is missing, the choosers start in the
    // documents folder.
    if (presets.getFullPathName().isNotEmpty() && presets.isDirectory())
        return presets;

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

// The name is not part of the result, because the platform's save and update calls take it as an
// argument of its own.
velk::presets::PresetMeta metaOf (const juce::String& category, const juce::StringArray& tags, const juce::String& description)
{
    velk::presets::PresetMeta meta;
    meta.category = category;
    meta.tags = tags;
    meta.description = description;
    return meta;
}
} // namespace

velk::PresetMetaPlate::Options plateOptions()
{
    velk::PresetMetaPlate::Options options;

    // "User" is added before the factory categories, so it heads the list.
    options.categories.add ("User");
    options.categories.addArray (kalvex::factoryCategories());

    // The card gets the presets code's own parser, so typed tags are split by the same rules as
    // elsewhere.
    options.parseTags = [] (const juce::String& text) { return velk::presets::parseTags (text); };

    // Every tag of the factory list once, offered in alphabetical order ignoring case.
    options.knownTags = kalvex::factoryTags();
    options.knownTags.sort (true);
    return options;
}

//==============================================================================
void KalvexEditor::refreshPresetBrowser()
{
    // Null means that no browser is open, so the flows can call this after any change without
    // asking first.
    if (presetBrowser != nullptr)
        presetBrowser->refresh();
}

void KalvexEditor::saveCurrentPreset()
{
    // The platform runs the switches already asked for before it reads the loaded
    // preset, so the file written is the one the top bar will show.
    switch (processor.getPlatform().saveOverCurrent())
    {
        case velk::presets::saved:        refreshPresetBrowser(); break;
        // A name that cannot be a file name is no dead end here: the card opens so that the user
        // can type another one. saveAsWith() shows a message for the same result, since its name
        // has just come from that card.
        case velk::presets::unusableName: showSaveAs(); break;
        case velk::presets::writeFailed:  showMessage (notWritableMessage); break;
        default: break;
    }
}

void KalvexEditor::showSaveAs()
{
    const auto current = processor.getPlatform().currentPresetMeta();

    auto* card = velk::showPresetMetaPlate (view, "Save preset", true,
                                           { current.name, current.meta.category, current.meta.tags, current.meta.description },
                                           plateOptions(),
                                           actWith<const velk::PresetMetaPlate::Values&> (*this,
                                               [] (KalvexEditor& editor, const velk::PresetMetaPlate::Values& values)
                                               {
                                                   // The first attempt never overwrites, so a name
                                                   // already taken comes back as nameExists and leads
                                                   // to the question in saveAsWith().
                                                   editor.saveAsWith (values.name, values.category, values.tags, values.description, false);
                                               }),
                                           cardScale);
    focusKeeper.want (card->getNameBox());
}

// Runs once or twice for one save. The card calls it with overwrite false; if the name is taken,
// the question is shown and nothing more happens until the user picks REPLACE, which calls it
// again with the same values and overwrite true. CANCEL leaves the existing preset as it is.
void KalvexEditor::saveAsWith (const juce::String& name, const juce::String& category, const juce::StringArray& tags,
                               const juce::String& description, bool overwrite)
{
    switch (processor.getPlatform().saveUserPreset (name, metaOf (category, tags, description), overwrite))
    {
        case velk::presets::saved:
            refreshPresetBrowser();
            break;

        case velk::presets::nameExists:
            // The question quotes the name in its file form, because the clash is between files:
            // two different typed names can lead to the same one. The callback copies all four
            // values, as the references passed in may be gone when the answer comes.
            askQuestion ("Save preset",
                         "A preset named \"" + velk::presets::safeFileName (name) + "\" exists. Replace it?",
                         "REPLACE", "CANCEL",
                         [name, category, tags, description] (KalvexEditor& editor)
                         {
                             editor.saveAsWith (name, category, tags, description, true);
                         });
            break;

        case velk::presets::unusableName: showMessage (unusableNameMessage); break;
        case velk::presets::writeFailed:  showMessage (notWritableMessage); break;
        default: break;
    }
}

void KalvexEditor::showEditMeta (const juce::String& name)
{
    const auto stored = velk::presets::readPresetFile (velk::presets::userPresetFile (name));

    // A preset whose file is missing or cannot be read gives no value, and then no card opens.
    if (! stored.has_value())
        return;

    auto* card = velk::showPresetMetaPlate (view, "Edit preset", false,
                                           { name, stored->meta.category, stored->meta.tags, stored->meta.description },
                                           plateOptions(),
                                           actWith<const velk::PresetMetaPlate::Values&> (*this,
                                               [name] (KalvexEditor& editor, const velk::PresetMetaPlate::Values& values)
                                               {
                                                   // The update goes to the name the card was opened
                                                   // for, captured above; values.name is not used, so
                                                   // this flow cannot rename a preset.
                                                   const auto written = editor.processor.getPlatform().updateUserPresetMeta (
                                                       name, metaOf (values.category, values.tags, values.description));
                                                   // The refresh runs whether or not the write worked,
                                                   // so the list follows what is stored before any
                                                   // message appears.
                                                   editor.refreshPresetBrowser();

                                                   if (! written)
                                                       editor.showMessage ("The preset details could not be saved.");
                                               }),
                                           cardScale);
    // The focus goes to the description and not to the name, which this flow leaves unchanged.
    focusKeeper.want (card->getDescriptionBox());
}

//==============================================================================
void KalvexEditor::loadPresetFile()
{
    chooseFile ({ "Load preset file", chooserFolder(), presetFileFilter,
                  juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
                [] (KalvexEditor& editor, const juce::File& chosen)
                {
                    // A cancelled chooser answers with an empty path; without this test,
                    // cancelling would be reported as a bad preset file.
                    if (chosen.getFullPathName().isEmpty())
                        return;

                    if (! editor.processor.getPlatform().loadPresetFile (chosen))
                        editor.showMessage ("This is not a KALVEX EQ preset file.");

                    editor.refreshPresetBrowser();
                });
}

void KalvexEditor::savePresetFile()
{
    const auto folder = chooserFolder();
    // Characters a file name cannot hold are dropped before the extension is added: a preset
    // called "Air/Top" is offered as "AirTop" plus the extension.
    const auto fileName = juce::File::createLegalFileName (processor.getPlatform().presetName()) + velk::presets::fileExtension;

    // With no known folder an empty file is passed, which leaves the starting place to the
    // chooser, instead of a path built on nothing.
    chooseFile ({ "Save preset file", folder.getFullPathName().isNotEmpty() ? folder.getChildFile (fileName) : juce::File(),
                  presetFileFilter,
                  juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting },
                [] (KalvexEditor& editor, const juce::File& chosen)
                {
                    if (chosen.getFullPathName().isEmpty())
                        return;

                    using Result = vindral::Platform::FileSaveResult;
                    auto& platform = editor.processor.getPlatform();
                    // This first call does not ask to overwrite, so a file already there comes
                    // back as exists and is left alone until the user agrees.
                    const auto result = platform.savePresetFile (chosen);

                    if (result == Result::exists)
                    {
                        // The chooser only asked about the name the user typed; the
                        // extension turned it into another file that is there already.
                        const auto target = chosen.withFileExtension (velk::presets::fileExtension);
                        // The question names the file that would really be replaced. If the user
                        // typed "Lead.txt", the chooser asked about that name, while the target is
                        // "Lead" with the preset extension.
                        editor.askQuestion ("Save preset file",
                                            "A file named \"" + target.getFileName() + "\" exists. Replace it?",
                                            "REPLACE", "CANCEL",
                                            [chosen] (KalvexEditor& e)
                                            {
                                                // The originally chosen path is passed again and not
                                                // the target, so the platform works out the file
                                                // name the same way in both calls.
                                                if (e.processor.getPlatform().savePresetFile (chosen, true) == Result::failed)
                                                    e.showMessage ("The preset file could not be written.");

                                                e.refreshPresetBrowser();
                                            });
                        // The answer comes later, so the refresh is left to the question's
                        // callback; at this point nothing has been written.
                        return;
                    }

                    if (result == Result::failed)
                        editor.showMessage ("The preset file could not be written.");

                    editor.refreshPresetBrowser();
                });
}

//==============================================================================
void KalvexEditor::showPresetBrowser (bool show)
{
    if (! needsOpening (show, presetBrowser))
        return;

    auto callbacks = vindral::ui::presetCallbacks (processor);
    auto& platform = processor.getPlatform();

    // The isUser flag decides where the name is looked up, so a user preset and a factory preset
    // may share a name without being mixed up.
    callbacks.load = [&platform] (const velk::PresetBrowser::Item& item)
    {
        if (item.isUser)
            platform.loadUserPreset (item.name);
        else
            platform.loadFactoryByName (item.name);
    };

    callbacks.saveAs = act (*this, [] (KalvexEditor& editor) { editor.showSaveAs(); });

    callbacks.editMeta = actWith<const velk::PresetBrowser::Item&> (*this, [] (KalvexEditor& editor, const velk::PresetBrowser::Item& item)
    {
        editor.showEditMeta (item.name);
    });

    callbacks.close = act (*this, [] (KalvexEditor& editor)
    {
        // The request comes from the browser itself, so closing is deferred and the browser is not
        // destroyed while its own callback is still running. By the time the deferred step runs it
        // may already be gone, hence the null test.
        editor.closeLater ([] (KalvexEditor& e)
        {
            if (e.presetBrowser != nullptr)
                e.closeOverlay();
        });
    });

    // This callback must return a value at once and uses the editor directly, so the browser must
    // not outlive the editor.
    callbacks.getKeepOpen = [this] { return getKeepPresetListOpen(); };

    callbacks.setKeepOpen = actWith<bool> (*this, [] (KalvexEditor& editor, bool keepOpen)
    {
        editor.setKeepPresetListOpen (keepOpen);
    });

    // The callbacks are moved away here, so each handler has to be set above this line.
    auto browser = std::make_unique<velk::PresetBrowser> (std::move (callbacks));
    // The plain pointer is taken before the move, because browser is null afterwards. The overlay
    // then owns the object, and presetBrowser only refers to it for refreshes and for the test
    // before closing.
    auto* shown = browser.get();

    openOverlay (std::move (browser), { 1180, 560 });
    presetBrowser = shown;
    focusKeeper.want (*shown);
}
