#pragma once

#include "ui/look/GlassOverlay.h"
#include "ui/presets/PresetList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace velk
{
/** The preset list: category chips with counts, a search field, FACTORY and USER
    toggles, rows with a favourite star, name, category, an optional chip column and
    a settings summary, a footer with the selected preset's description and tags, and
    the KEEP OPEN, DELETE, SAVE AS... and LOAD keys.

    The browser holds no preset data of its own: every list and every action goes
    through a member of `Callbacks`; an empty member switches its feature off. What
    it lists, the chips, the selection and the toggles live in its list model
    (PresetList); the browser lays them out, paints them and turns keys, clicks,
    the wheel, the scroll bar and its dialogs into changes of them. The browser never
    closes or deletes itself: every closing path calls `Callbacks::close` and the
    owner decides.

    Message thread only.
*/
class PresetBrowser : public juce::Component,
                      public juce::TooltipClient,
                      public juce::TextEditor::Listener
{
public:
    /** One row of the list. */
    using Item = PresetList::Item;

    /** The colours of a row's chip. */
    struct ChipLook
    {
        juce::Colour fill;
        juce::Colour text;
    };

    /** What deleting a user preset did. */
    enum class DeleteResult
    {
        failed,             ///< nothing was deleted
        movedToTrash,       ///< the file went to the trash
        deletedPermanently  ///< the trash could not be used: the file was deleted
    };

    /** Everything the browser reads and does, filled by the preset adapter and the
        editor. Every `Item` is passed by constant reference. */
    struct Callbacks
    {
        std::function<std::vector<Item>()> items;                          ///< the whole list, read by refresh
        juce::StringArray extraCategories;                                 ///< chips after the fixed ones
        bool showQuickStart = false;                                       ///< adds the "Quick Start" chip
        juce::String extraColumnTitle;                                     ///< heading of the chip column; empty: no column
        std::function<ChipLook (const Item&)> chipLook;                    ///< colours of a row's chip
        std::function<juce::StringArray()> getFavourites;                  ///< favourite keys, read by refresh
        std::function<void (const juce::StringArray&)> setFavourites;      ///< stores the favourites after a toggle
        std::function<juce::String (const Item&, const juce::String&)> renamePreset; ///< final name, or "" on failure
        std::function<DeleteResult (const Item&)> deletePreset;            ///< deletes a user preset
        std::function<void (const Item&)> showInFolder;                    ///< reveals a user preset's file
        std::function<juce::String()> currentKey;                          ///< key of the current preset, "" for none
        std::function<void (const Item&)> load;                            ///< loads a preset
        std::function<void (const Item&)> editMeta;                        ///< opens the metadata card of a user preset
        std::function<void (const Item&, bool)> setHidden;                 ///< hides or unhides a factory preset
        std::function<juce::StringArray()> getRecent;                      ///< recently loaded keys, newest first
        std::function<void()> saveAs;                                      ///< opens the save-as flow
        std::function<void()> close;                                       ///< asks the owner to close the browser
        std::function<bool()> getKeepOpen;                                 ///< the keep-open setting
        std::function<void (bool)> setKeepOpen;                            ///< stores the keep-open setting
    };

    /** Builds the browser and reads the list. The owner sizes it and gives it the
        keyboard focus once it is showing. */
    explicit PresetBrowser (Callbacks callbacks);
    ~PresetBrowser() override;

    /** Re-reads the list and the favourites and rebuilds the chips; the selection,
        the search text and the toggles stay. Call after every change to the presets
        or their listing. */
    void refresh();

    /** The context menu of one row (every entry carries its own action). */
    juce::PopupMenu rowMenu (const Item& item);

    /** Opens the delete confirmation for a user preset. */
    void remove (const Item& item);

    /** Opens the rename dialog for a user preset. */
    void rename (const Item& item);

    //==============================================================================
    /** The list model: rows, chips, favourites, the current chip, the selection and
        the toggles. */
    const PresetList& getList() const noexcept { return list; }

    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    int getFirstRow() const noexcept { return firstRow; }

    /** The list as the browser shows it now: current chip, search, toggles. */
    PresetList::Items visibleItems() const;

    /** How many items the chip holds, whatever the search and the toggles. */
    int chipCount (const juce::String& chip) const;

    void select (const Item& item);
    void setSelectedKey (const juce::String& key);
    void loadSelected();
    /** A plain click on a row: select, load and, unless keep-open is on, close. */
    void activate (const Item& item);
    void toggleFavourite (const Item& item);
    void selectChip (const juce::String& chip);
    void setShowFactory (bool on);
    void setShowUser (bool on);

    /** Rows that fit at the current height. */
    int rowsVisible() const;
    juce::Rectangle<int> chipBounds (int index) const;
    juce::Rectangle<int> rowBounds (int drawnRow) const;
    /** Where the column headings and the rows are, the scroll bar beside them. */
    juce::Rectangle<int> listBounds() const;
    /** The index in the visible list of the row under the point, or -1. */
    int rowAt (juce::Point<int> position) const;
    /** The scroll bar's thumb where it is painted; empty while every item fits. */
    juce::Rectangle<float> scrollThumb() const;
    /** Where a press works the scroll bar: a strip right of the rows, as high as they
        are, around the painted bar; empty while every item fits. */
    juce::Rectangle<int> scrollTrack() const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    /** A press on the scroll bar's thumb grabs it (a drag then scrolls the list as it
        moves); a press on its track above or below the thumb pages up or down. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    juce::String getTooltip() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

private:
    bool keepOpen() const;
    juce::StringArray recentKeys() const;
    void updateButtons();
    void clampFirstRow (int visibleCount);
    bool inStarCell (juce::Point<int> position) const;
    void showMessage (const juce::String& title, const juce::String& message);

    /** Paints one drawn row (background, star, columns). */
    void paintRow (juce::Graphics& g, int drawnRow, const Item& item, juce::Colour accent) const;

    /** A glass button made with its label (GlassButton's inherited constructor is protected). */
    struct Key : GlassButton
    {
        explicit Key (const juce::String& label) : GlassButton (label) {}
    };

    Callbacks callbacks;
    PresetList list;
    juce::TextEditor searchBox;
    Key factoryButton { "FACTORY" }, userButton { "USER" }, deleteButton { "DELETE" },
                saveAsButton { "SAVE AS..." }, loadButton { "LOAD" }, keepOpenButton { "KEEP OPEN" };
    bool firstSized = false;
    int firstRow = 0;
    int hoverChip = -1;
    int hoverRow = -1;
    float thumbGrab = -1.0f; // while the thumb is dragged: where it was grabbed, from its top

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace velk
