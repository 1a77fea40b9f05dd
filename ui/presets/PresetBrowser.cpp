/*
 * Turns keys, clicks, the wheel, search text and dialog answers into changes of the list model and
 * calls to the owner's callbacks, and works out where chips, rows and scroll bar lie. Presets come
 * in through refresh; visibleItems then filters the model anew on each call, and hit testing,
 * scrolling and tooltips work on that result. The shared scroll state is firstRow, the index in
 * the filtered list of the top drawn row, so whatever changes the filtered list has to reset or
 * clamp it. Filtered lists hold pointers into the model, which a refresh replaces. Menus and
 * dialogs answer after the method that opened them has returned, so their actions carry item
 * copies and safe pointers.
 */
#include "ui/presets/PresetBrowser.h"

#include "ui/look/Dialogs.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"
#include "ui/presets/PresetBrowserLayout.h"

#include <algorithm>
#include <cmath>

namespace velk
{
namespace
{
    using namespace presetBrowserLayout;

    const char* const searchHint = "Search presets, tags, descriptions...";

    // Decodes the bytes as UTF-8 explicitly, because juce::String's plain char constructor expects
    // ASCII and the tooltips contain "\xc2\xb7", the two-byte form of the middle dot.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // Keeps Escape, Return and the arrows from acting when they are part of a shortcut. Ctrl and
    // Command are both tested because they are separate keys on macOS.
    bool withoutModifiers (const juce::KeyPress& key)
    {
        const auto m = key.getModifiers();
        return ! (m.isShiftDown() || m.isCtrlDown() || m.isCommandDown() || m.isAltDown());
    }
} // namespace

//==============================================================================
PresetBrowser::PresetBrowser (Callbacks callbacksToUse)
    : callbacks (std::move (callbacksToUse))
{
    glassLabelStyle (searchBox, searchHint, true);
    searchBox.setFont (fonts::font (1, 17.0f, 0.02f));
    // setFont affects text typed from then on; this applies the font to what the field already
    // holds.
    searchBox.applyFontToAllText (searchBox.getFont());
    searchBox.setTextToShowWhenEmpty (searchHint, theme::fogTint.withAlpha (0.75f));
    searchBox.addListener (this);
    addAndMakeVisible (searchBox);

    loadButton.accent = true;

    // A click hides its kind while both are shown and shows it otherwise.
    factoryButton.onClick = [this] { setShowFactory (! list.isShowingFactory()); };
    userButton.onClick = [this] { setShowUser (! list.isShowingUser()); };

    deleteButton.onClick = [this]
    {
        // The pointer leads into the list model, but remove copies the item for its dialog, so it
        // need not stay valid until the answer.
        if (const auto* item = list.selectedItem(); item != nullptr && item->isUser)
            remove (*item);
    };

    saveAsButton.onClick = [this]
    {
        if (callbacks.saveAs)
            callbacks.saveAs();
    };

    // Closes whatever the keep-open setting says, unlike a click on a row.
    loadButton.onClick = [this]
    {
        loadSelected();

        if (callbacks.close)
            callbacks.close();
    };

    keepOpenButton.onClick = [this]
    {
        if (callbacks.setKeepOpen)
            callbacks.setKeepOpen (! keepOpen());

        // Reads the setting back instead of assuming the click took effect, so the light shows
        // what the owner has stored.
        keepOpenButton.lit = keepOpen();
        keepOpenButton.repaint();
    };

    keepOpenButton.lit = keepOpen();

    keepOpenButton.setTooltip (utf8 ("KEEP OPEN \xc2\xb7 On: a click loads the preset and the list stays open, "
                                     "the arrow keys load as you go. Off: a click loads it and closes the list."));
    factoryButton.setTooltip (utf8 ("FACTORY \xc2\xb7 Show the factory presets."));
    userButton.setTooltip (utf8 ("USER \xc2\xb7 Show your own presets."));
    deleteButton.setTooltip (utf8 ("DELETE \xc2\xb7 Move the selected user preset to the recycle bin."));
    saveAsButton.setTooltip (utf8 ("SAVE AS \xc2\xb7 Save the current settings as a new user preset."));
    loadButton.setTooltip (utf8 ("LOAD \xc2\xb7 Load the selected preset and close the list."));

    for (auto* b : { &factoryButton, &userButton, &deleteButton, &saveAsButton, &loadButton })
        addAndMakeVisible (b);

    // Added hidden, then shown only if the setting can be stored. The loop above would have made
    // it visible in any case.
    addChildComponent (keepOpenButton);
    keepOpenButton.setVisible (callbacks.setKeepOpen != nullptr);

    setWantsKeyboardFocus (true);

    // The selection goes in before refresh, whose updateButtons call derives the DELETE and LOAD
    // states from the selected item.
    list.setSelectedKey (callbacks.currentKey ? callbacks.currentKey() : juce::String());
    refresh();
}

PresetBrowser::~PresetBrowser()
{
    searchBox.removeListener (this);
}

//==============================================================================
void PresetBrowser::refresh()
{
    // Missing callbacks count as empty lists, so a browser without them shows no presets or no
    // favourites instead of failing.
    list.setItems (callbacks.items ? callbacks.items() : std::vector<Item>(),
                   callbacks.getFavourites ? callbacks.getFavourites() : juce::StringArray(),
                   callbacks.extraCategories, callbacks.showQuickStart);

    // The new list may be shorter than the old one. Clamping has to follow setItems, since it
    // counts the rows now visible.
    clampFirstRow ((int) visibleItems().size());
    updateButtons();
}

//==============================================================================
PresetList::Items PresetBrowser::visibleItems() const
{
    // The recent keys are fetched from the owner on every call, so a preset loaded a moment ago
    // counts without a refresh.
    return list.visibleItems (searchBox.getText(), recentKeys());
}

int PresetBrowser::chipCount (const juce::String& chip) const
{
    return list.chipCount (chip, recentKeys());
}

bool PresetBrowser::keepOpen() const
{
    // Without a getKeepOpen callback the setting counts as off, so a click on a row closes the
    // browser.
    return callbacks.getKeepOpen && callbacks.getKeepOpen();
}

juce::StringArray PresetBrowser::recentKeys() const
{
    return callbacks.getRecent ? callbacks.getRecent() : juce::StringArray();
}

//==============================================================================
void PresetBrowser::select (const Item& item)
{
    setSelectedKey (PresetList::keyOf (item));
}

void PresetBrowser::setSelectedKey (const juce::String& key)
{
    list.setSelectedKey (key);
    updateButtons();
}

void PresetBrowser::loadSelected()
{
    if (const auto* item = list.selectedItem(); item != nullptr && callbacks.load)
    {
        const auto copy = *item; // the callback may refresh the list under it
        callbacks.load (copy);
        repaint();
    }
}

// Selecting comes first because loadSelected takes its item from the selection, not from the
// argument. Pass a copy, not a reference into the list: the selection change and the load callback
// run while the reference is in use or still held.
void PresetBrowser::activate (const Item& item)
{
    select (item);
    loadSelected();

    if (! keepOpen() && callbacks.close)
        callbacks.close();
}

void PresetBrowser::toggleFavourite (const Item& item)
{
    list.toggleFavourite (item);

    // Hands over the complete favourites list after the change, not just the toggled key.
    if (callbacks.setFavourites)
        callbacks.setFavourites (list.getFavourites());

    repaint();
}

void PresetBrowser::selectChip (const juce::String& chip)
{
    // A refused chip leaves the scroll position alone; an accepted one brings different rows, so
    // the list starts at the top again.
    if (! list.selectChip (chip))
        return;

    firstRow = 0;
    repaint();
}

void PresetBrowser::setShowFactory (bool on)
{
    list.setShowFactory (on);
    firstRow = 0;
    updateButtons();
}

void PresetBrowser::setShowUser (bool on)
{
    list.setShowUser (on);
    firstRow = 0;
    updateButtons();
}

// Brings the keys in line with the model and repaints the browser, whose footer describes the
// selected preset. Call it after any change of the selection or the source toggles.
void PresetBrowser::updateButtons()
{
    factoryButton.lit = list.isShowingFactory();
    userButton.lit = list.isShowingUser();

    const auto* item = list.selectedItem();
    deleteButton.setEnabled (item != nullptr && item->isUser);
    loadButton.setEnabled (item != nullptr);

    factoryButton.repaint();
    userButton.repaint();
    repaint();
}

// Keeps the last page full. At height 640 ten rows fit (640 - 108 - 72 - 32 = 428, divided by 40),
// so with 25 visible items firstRow ends at 15 at most; with ten or fewer it is 0.
void PresetBrowser::clampFirstRow (int visibleCount)
{
    if (firstRow < 0)
        firstRow = 0;
    else
        firstRow = std::min (firstRow, std::max (0, visibleCount - rowsVisible()));
}

//==============================================================================
int PresetBrowser::rowsVisible() const
{
    // The rows fill the list below its column headings.
    return std::max (1, (int) ((float) (listBounds().getHeight() - (rowsTop - listTop)) / (float) rowPitch));
}

// The pitch exceeds the height by 2 units, so a point in the gap between two chips hits neither.
// Chip 2 starts at 108 + 2 * 31 = 170.
juce::Rectangle<int> PresetBrowser::chipBounds (int index) const
{
    return { chipX, listTop + chipPitch * index, chipWidth, chipHeight };
}

// Takes the position on screen, counted from the top drawn row, whereas rowAt returns an index in
// the visible list; the two differ by firstRow.
juce::Rectangle<int> PresetBrowser::rowBounds (int drawnRow) const
{
    return { rowX, rowsTop + rowPitch * drawnRow, getWidth() - rowX - rowRightMargin, rowHeight };
}

juce::Rectangle<int> PresetBrowser::listBounds() const
{
    return { rowX, listTop, getWidth() - rowX - sideMargin, getHeight() - listTop - listBottomMargin };
}

// The thumb's length is the visible share of the track, and its top moves through the remaining
// length in step with firstRow. With 10 rows, 40 items and firstRow 15: track 400, thumb 100, top
// 140 + 300 * 15 / 30 = 290. Long lists stop shrinking it at 24 units. mouseDrag inverts this
// formula, so change both together.
juce::Rectangle<float> PresetBrowser::scrollThumb() const
{
    const auto n = (int) visibleItems().size();
    const auto rows = rowsVisible();

    if (n <= rows)
        return {};

    const auto track = (float) (rowPitch * rows);
    const auto thumb = juce::jmax (scrollThumbMinLength, track * (float) rows / (float) n);
    const auto top = (float) rowsTop + (track - thumb) * (float) firstRow / (float) juce::jmax (1, n - rows);
    return { (float) getWidth() - scrollThumbX, top, scrollThumbWidth, thumb };
}

// Spans from 38 to 18 units before the right edge, much wider than the 3-unit thumb, which makes
// the bar easy to hit. It begins where rowAt stops, so a point cannot belong to both.
juce::Rectangle<int> PresetBrowser::scrollTrack() const
{
    if ((int) visibleItems().size() <= rowsVisible())
        return {};

    return { getWidth() - rowRightMargin, rowsTop, rowRightMargin - scrollTrackRightEdge, rowPitch * rowsVisible() };
}

int PresetBrowser::rowAt (juce::Point<int> p) const
{
    if (p.x < rowX || p.x >= getWidth() - rowRightMargin)
        return -1;

    const auto n = (int) visibleItems().size();

    // Rows are 38 high at a pitch of 40, so the 2 units between them hit nothing. With firstRow 5,
    // y = 225 lies in drawn row 2 (220 to 257) and gives index 7.
    for (int r = 0; r < rowsVisible() && firstRow + r < n; ++r)
        if (p.y >= rowsTop + rowPitch * r && p.y < rowsTop + rowHeight + rowPitch * r)
            return firstRow + r;

    return -1;
}

// Tests the right limit alone; callers check rowAt first, which rules out points left of the rows.
// The minimum keeps the cell inside a row narrower than 34 units.
bool PresetBrowser::inStarCell (juce::Point<int> p) const
{
    return p.x < rowX + std::min (getWidth() - rowX - rowRightMargin, starCellWidth);
}

void PresetBrowser::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Each key is placed from its right-hand neighbour, so the order matters. At width 1000 USER
    // starts at 880, FACTORY at 780, and the search field runs from 28 to 764.
    userButton.setBounds (w - userKeyFromEnd, toolsY, sourceKeyWidth, toolsHeight);
    factoryButton.setBounds (userButton.getX() - sourceKeyPitch, toolsY, sourceKeyWidth, toolsHeight);
    searchBox.setBounds (sideMargin, toolsY, factoryButton.getX() - searchWidthOffset, toolsHeight);

    const auto y = h - footerKeysFromEnd;
    loadButton.setBounds (w - loadFromEnd, y, loadWidth, footerKeyHeight);
    saveAsButton.setBounds (loadButton.getX() - saveAsWidth - footerKeyGap, y, saveAsWidth, footerKeyHeight);
    deleteButton.setBounds (saveAsButton.getX() - deleteWidth - footerKeyGap, y, deleteWidth, footerKeyHeight);
    keepOpenButton.setBounds (deleteButton.getX() - keepOpenWidth - footerKeyGap, y, keepOpenWidth, footerKeyHeight);

    const auto visible = visibleItems();

    // Scrolls to the selection once, at the first real height; later resizes keep the user's
    // position. The offset can be negative, for example -1 for the second item, and the clamp
    // below turns that into 0.
    if (! firstSized && h > 0)
    {
        firstSized = true;

        // The current preset opens in the third row.
        for (size_t i = 0; i < visible.size(); ++i)
            if (PresetList::hasKey (*visible[i], list.getSelectedKey()))
                firstRow = (int) i - 2;
    }

    clampFirstRow ((int) visible.size());
}

//==============================================================================
bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && withoutModifiers (key) && callbacks.close)
    {
        callbacks.close();
        return true;
    }

    const auto visible = visibleItems();
    const auto n = (int) visible.size();

    // With nothing listed the arrows and Return stay unhandled and pass on to the parent; Escape
    // was dealt with above.
    if (n == 0)
        return false;

    const auto up = key.isKeyCode (juce::KeyPress::upKey);
    const auto down = key.isKeyCode (juce::KeyPress::downKey);

    if (up || down)
    {
        if (! withoutModifiers (key))
            return false;

        // A selection that the chip, search or toggles filter out has no index. It is mapped to n,
        // which makes either arrow start at the first row; otherwise the step stops at both ends.
        auto i = PresetList::indexOfKey (visible, list.getSelectedKey());
        if (i < 0)
            i = n;

        const auto m = i < n ? juce::jlimit (0, n - 1, i + (up ? -1 : 1)) : 0;
        const auto item = *visible[(size_t) m];
        select (item);

        if (keepOpen())
            loadSelected();

        // Scrolls just far enough to show row m; e is the smallest firstRow that still includes
        // it. With 10 rows and m = 12, e is 3: firstRow 0 becomes 3, 5 stays, 20 becomes 12.
        const auto e = std::max (0, m - rowsVisible() + 1);
        firstRow = firstRow >= e ? std::min (m, firstRow) : e;
        repaint();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey) && withoutModifiers (key))
    {
        // Return closes even while keep-open is on; the arrows are the keys that load and stay.
        loadSelected();

        if (callbacks.close)
            callbacks.close();

        return true;
    }

    return false;
}

//==============================================================================
void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    const auto& chips = list.getChips();

    for (int i = 0; i < chips.size(); ++i)
    {
        if (chipBounds (i).contains (p))
        {
            selectChip (chips[i]);
            return;
        }
    }

    if (scrollTrack().contains (p))
    {
        const auto thumb = scrollThumb();

        // The thumb's edges are fractional, so its bottom is rounded up and a partly covered last
        // pixel still grabs it.
        if (e.mods.isLeftButtonDown() && p.y >= (int) thumb.getY() && p.y < (int) std::ceil (thumb.getBottom()))
        {
            // Remembering the grab point lets mouseDrag move the thumb with the pointer instead of
            // jumping its top there.
            thumbGrab = (float) p.y - thumb.getY();
        }
        else if (e.mods.isLeftButtonDown())
        {
            const auto n = (int) visibleItems().size();
            const auto rows = rowsVisible();
            // Pages by the number of whole rows shown: with 10 rows, a press above the thumb takes
            // firstRow from 15 to 5, the next one to 0.
            firstRow = juce::jlimit (0, std::max (0, n - rows), firstRow + ((float) p.y < thumb.getY() ? -rows : rows));
            repaint();
        }

        return;
    }

    const auto r = rowAt (p);

    if (r < 0)
        return;

    const auto item = *visibleItems()[(size_t) r]; // a copy: its actions may refresh the list

    if (e.mods.isRightButtonDown())
    {
        // A right click selects without loading, so the browser marks the row the menu belongs to.
        select (item);
        rowMenu (item).showMenuAsync (juce::PopupMenu::Options().withMousePosition());
        return;
    }

    // A click on the star leaves the selection and the loaded preset alone.
    if (inStarCell (p))
        toggleFavourite (item);
    else
        activate (item);
}

void PresetBrowser::mouseDrag (const juce::MouseEvent& e)
{
    if (thumbGrab < 0.0f)
        return;

    const auto n = (int) visibleItems().size();
    const auto rows = rowsVisible();
    const auto thumb = scrollThumb();
    const auto travel = (float) (rowPitch * rows) - thumb.getHeight();

    // The list can shrink during a drag, which leaves nothing to scroll; this also prevents a
    // division by zero travel.
    if (n <= rows || travel <= 0.0f)
        return;

    // Reverses scrollThumb. With 10 rows, 40 items and a thumb of 100, travel is 300; grabbed 20
    // below its top and dragged to y = 310, top is 150 and the row is 150 / 300 * 30 = 15.
    const auto top = (float) e.getPosition().y - thumbGrab - (float) rowsTop;
    const auto row = juce::jlimit (0, n - rows, juce::roundToInt (top / travel * (float) (n - rows)));

    if (row != firstRow)
    {
        firstRow = row;
        // Other rows now lie under the old hover position; the next mouse move finds the right
        // one.
        hoverRow = -1;
        repaint();
    }
}

void PresetBrowser::mouseUp (const juce::MouseEvent&)
{
    thumbGrab = -1.0f;
}

void PresetBrowser::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // Right clicks and the star cell are left out because their presses opened the menu or toggled
    // the favourite, and loaded nothing.
    if (rowAt (p) < 0 || e.mods.isRightButtonDown() || inStarCell (p))
        return;

    // The first click has loaded the preset already.
    if (keepOpen() && callbacks.close)
        callbacks.close();
}

void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    auto chip = -1;

    const auto& chips = list.getChips();

    for (int i = 0; i < chips.size() && chip < 0; ++i)
        if (chipBounds (i).contains (p))
            chip = i;

    const auto r = rowAt (p);
    // Hover is stored as a screen position, so getTooltip has to add the current firstRow.
    const auto row = r >= 0 ? r - firstRow : -1;

    if (chip != hoverChip || row != hoverRow)
    {
        hoverChip = chip;
        hoverRow = row;
        repaint();
    }
}

void PresetBrowser::mouseExit (const juce::MouseEvent&)
{
    hoverChip = -1;
    hoverRow = -1;
    repaint();
}

void PresetBrowser::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto n = (int) visibleItems().size();
    // Moves one row per wheel event, downwards for a negative delta, and stops at the last full
    // page.
    firstRow = juce::jlimit (0, std::max (0, n - rowsVisible()), firstRow + (wheel.deltaY < 0.0f ? 1 : -1));
    repaint();
}

juce::String PresetBrowser::getTooltip()
{
    if (hoverRow < 0)
        return {};

    const auto visible = visibleItems();
    const auto i = firstRow + hoverRow;

    // A narrower search can shorten the list under a resting mouse, so the index is checked before
    // use.
    return i < (int) visible.size() ? visible[(size_t) i]->description : juce::String();
}

void PresetBrowser::textEditorTextChanged (juce::TextEditor&)
{
    firstRow = 0;
    repaint();
}

// While the search field has the focus it receives Escape before the browser does, so closing
// needs this path beside keyPressed.
void PresetBrowser::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (callbacks.close)
        callbacks.close();
}

//==============================================================================
juce::PopupMenu PresetBrowser::rowMenu (const Item& item)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    juce::Component::SafePointer<PresetBrowser> safe (this);
    // Wraps a menu action so that it does nothing once the browser is gone; the menu is shown
    // asynchronously and can be answered after that.
    const auto act = [safe] (std::function<void (PresetBrowser&)> action)
    {
        return [safe, action = std::move (action)]
        {
            if (safe != nullptr)
                action (*safe);
        };
    };

    menu.addSectionHeader (item.name);

    // Loads the captured item directly: the selection stays, and the browser stays open whatever
    // the keep-open setting.
    menu.addItem ("Load", act ([item] (PresetBrowser& b)
    {
        if (b.callbacks.load)
            b.callbacks.load (item);

        b.repaint();
    }));

    menu.addItem (list.isFavourite (item) ? "Remove from favourites" : "Add to favourites",
                  act ([item] (PresetBrowser& b) { b.toggleFavourite (item); }));

    if (item.isUser)
    {
        menu.addSeparator();

        if (callbacks.editMeta)
            menu.addItem ("Edit category / tags...", act ([item] (PresetBrowser& b)
            {
                if (b.callbacks.editMeta)
                    b.callbacks.editMeta (item);
            }));

        menu.addItem ("Rename...", act ([item] (PresetBrowser& b) { b.rename (item); }));
        menu.addItem ("Delete...", act ([item] (PresetBrowser& b) { b.remove (item); }));

        if (callbacks.showInFolder)
            menu.addItem ("Show in folder", act ([item] (PresetBrowser& b)
            {
                if (b.callbacks.showInFolder)
                    b.callbacks.showInFolder (item);
            }));
    }
    else if (item.category != "Init" && callbacks.setHidden)
    {
        // Reached by factory presets outside the "Init" category, so those in it get no Hide
        // entry.
        menu.addSeparator();
        menu.addItem (item.hidden ? "Unhide" : "Hide", act ([item] (PresetBrowser& b)
        {
            // Flips the state copied when the menu was built, which is the one its label was
            // chosen from.
            if (b.callbacks.setHidden)
                b.callbacks.setHidden (item, ! item.hidden);

            b.refresh();
        }));
    }

    return menu;
}

void PresetBrowser::remove (const Item& item)
{
    auto* window = makeAlert (this, &getLookAndFeel(), "Delete preset", "Move \"" + item.name + "\" to the recycle bin?");
    window->addButton ("Delete", 1);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<PresetBrowser> safe (this);

    // Returns at once and runs the callback on the answer. The final true makes JUCE delete the
    // window when it is dismissed, so it must not be deleted here.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, item] (int result)
    {
        if (result != 1 || safe == nullptr)
            return;

        // Starting from failed means a missing deletePreset callback is reported as a failure
        // instead of passing silently.
        auto outcome = DeleteResult::failed;

        if (safe->callbacks.deletePreset)
            outcome = safe->callbacks.deletePreset (item);

        // Refreshes before any message, so the list behind it already shows the result.
        safe->refresh();

        // Say what happened unless it went where the question said it would.
        if (outcome == DeleteResult::failed)
            safe->showMessage ("Delete preset", "\"" + item.name + "\" could not be deleted. Nothing was changed.");
        else if (outcome == DeleteResult::deletedPermanently)
            safe->showMessage ("Delete preset", "The recycle bin could not be used, so \"" + item.name
                                                    + "\" was deleted permanently.");
    }),
    true);
}

void PresetBrowser::rename (const Item& item)
{
    auto* window = makeAlert (this, &getLookAndFeel(), "Rename preset", "New name:");
    window->addTextEditor ("name", item.name, {});
    window->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<PresetBrowser> safe (this);
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, safeWindow, item] (int result)
    {
        // The new name is read from the window, so that has to be alive as well as the browser.
        if (result != 1 || safe == nullptr || safeWindow == nullptr)
            return;

        const auto text = safeWindow->getTextEditorContents ("name").trim();

        // A blank or unchanged name ends quietly, as does a missing callback. Trimming comes
        // first, so added outer spaces alone are no change.
        if (text.isEmpty() || text == item.name || ! safe->callbacks.renamePreset)
            return;

        const auto finalName = safe->callbacks.renamePreset (item, text);

        // User preset keys contain the name, so a renamed selected preset needs its new key, such
        // as "U:Bass 2", or the selection is lost. It uses the returned name, which may differ
        // from the typed one, and precedes refresh so the buttons find the item.
        if (finalName.isNotEmpty() && PresetList::hasKey (item, safe->list.getSelectedKey()))
            safe->list.setSelectedKey ("U:" + finalName);

        safe->refresh();

        if (finalName.isEmpty())
            safe->showMessage ("Rename preset", "\"" + item.name + "\" could not be renamed to \"" + text
                                                    + "\". Nothing was changed.");
    }),
    true);
    focusTextField (*window);
}

void PresetBrowser::showMessage (const juce::String& title, const juce::String& message)
{
    auto* window = makeAlert (this, &getLookAndFeel(), title, message);
    // Return and Escape both dismiss the message; the result is not used, so no callback is passed
    // below.
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true, nullptr, true);
}
} // namespace velk
