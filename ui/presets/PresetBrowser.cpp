#include "ui/presets/PresetBrowser.h"

#include "ui/look/Dialogs.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"
#include "ui/presets/PresetBrowserLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace velk
{
namespace
{
    using namespace presetBrowserLayout;

    const char* const searchHint = "Search presets, tags, descriptions...";

    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    bool withoutModifiers (const juce::KeyPress& key)
    {
        const auto m = key.getModifiers();
        return ! (m.isShiftDown() || m.isCtrlDown() || m.isCommandDown() || m.isAltDown());
    }

    /** The chip's rule for one item (every chip but "Recent"). */
    bool passesChip (const PresetBrowser::Item& item, const juce::String& key, const juce::String& chip,
                     const std::unordered_set<juce::String>& favouriteKeys)
    {
        if (chip == "All")         return true;
        if (chip == "Favourites")  return favouriteKeys.count (key) > 0;
        if (chip == "Quick Start") return item.order >= 0;
        if (chip == "User")        return item.isUser;
        return item.category == chip;
    }

    /** Indices into the list of what a chip shows for the terms. */
    std::vector<int> filterList (const std::vector<PresetBrowser::Item>& list, const std::vector<juce::String>& keys,
                                 const juce::String& chip, const juce::StringArray& terms,
                                 const juce::StringArray& favouriteKeys, const juce::StringArray& recentKeys)
    {
        std::vector<int> result;
        const auto count = (int) list.size();

        if (chip == "Recent")
        {
            // In the order of the recent list; a key listed twice lists its preset twice.
            for (const auto& key : recentKeys)
                for (int i = 0; i < count; ++i)
                    if (keys[(size_t) i] == key && PresetBrowser::matchesTerms (list[(size_t) i], terms))
                        result.push_back (i);

            return result;
        }

        std::unordered_set<juce::String> favouriteSet;
        if (chip == "Favourites")
            favouriteSet.insert (favouriteKeys.begin(), favouriteKeys.end());

        for (int i = 0; i < count; ++i)
            if (passesChip (list[(size_t) i], keys[(size_t) i], chip, favouriteSet)
                && PresetBrowser::matchesTerms (list[(size_t) i], terms))
                result.push_back (i);

        if (chip == "Quick Start")
            std::stable_sort (result.begin(), result.end(),
                              [&list] (int a, int b) { return list[(size_t) a].order < list[(size_t) b].order; });

        return result;
    }

    std::vector<juce::String> keysOf (const std::vector<PresetBrowser::Item>& list)
    {
        std::vector<juce::String> keys;
        keys.reserve (list.size());

        for (const auto& item : list)
            keys.push_back (PresetBrowser::keyOf (item));

        return keys;
    }
} // namespace

//==============================================================================
PresetBrowser::PresetBrowser (Callbacks callbacksToUse)
    : callbacks (std::move (callbacksToUse))
{
    glassLabelStyle (searchBox, searchHint, true);
    searchBox.setFont (fonts::font (1, 17.0f, 0.02f));
    searchBox.applyFontToAllText (searchBox.getFont());
    searchBox.setTextToShowWhenEmpty (searchHint, theme::fogTint.withAlpha (0.75f));
    searchBox.addListener (this);
    addAndMakeVisible (searchBox);

    loadButton.accent = true;

    // A click hides its kind while both are shown and shows it otherwise.
    factoryButton.onClick = [this] { setShowFactory (! showFactory); };
    userButton.onClick = [this] { setShowUser (! showUser); };

    deleteButton.onClick = [this]
    {
        if (const auto* item = selectedItem(); item != nullptr && item->isUser)
            remove (*item);
    };

    saveAsButton.onClick = [this]
    {
        if (callbacks.saveAs)
            callbacks.saveAs();
    };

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

    addChildComponent (keepOpenButton);
    keepOpenButton.setVisible (callbacks.setKeepOpen != nullptr);

    setWantsKeyboardFocus (true);

    selectedKey = callbacks.currentKey ? callbacks.currentKey() : juce::String();
    refresh();
}

PresetBrowser::~PresetBrowser()
{
    searchBox.removeListener (this);
}

//==============================================================================
void PresetBrowser::refresh()
{
    allItems = callbacks.items ? callbacks.items() : std::vector<Item>();
    allKeys = keysOf (allItems);
    favourites = callbacks.getFavourites ? callbacks.getFavourites() : juce::StringArray();
    chips = buildCategories (allItems, callbacks.extraCategories, callbacks.showQuickStart);

    if (! chips.contains (currentChip))
        currentChip = "All";

    clampFirstRow ((int) visibleIndices().size());
    updateButtons();
}

//==============================================================================
juce::String PresetBrowser::keyOf (const Item& item)
{
    return (item.isUser ? "U:" : "F:") + item.name;
}

juce::StringArray PresetBrowser::buildCategories (const std::vector<Item>& list, const juce::StringArray& extra, bool quickStart)
{
    juce::StringArray result { "All", "Favourites", "Recent" };

    if (quickStart)
        result.add ("Quick Start");

    for (const auto& chip : extra)
        result.addIfNotAlreadyThere (chip);

    for (const auto& item : list)
        if (! item.isUser && item.category != "Init" && item.category.isNotEmpty())
            result.addIfNotAlreadyThere (item.category);

    result.removeString ("User");
    result.add ("User");
    return result;
}

juce::StringArray PresetBrowser::searchTerms (const juce::String& text)
{
    juce::StringArray terms;

    for (const auto& piece : juce::StringArray::fromTokens (text.trim(), " ", {}))
    {
        const auto term = piece.trimCharactersAtStart ("#").trim();

        if (term.isNotEmpty())
            terms.add (term);
    }

    return terms;
}

bool PresetBrowser::matchesTerms (const Item& item, const juce::StringArray& terms)
{
    if (terms.isEmpty())
        return true;

    juce::String joinedTags;
    bool tagsJoined = false;

    for (const auto& term : terms)
    {
        if (item.name.containsIgnoreCase (term) || item.category.containsIgnoreCase (term)
            || item.description.containsIgnoreCase (term))
            continue;

        if (! tagsJoined)
        {
            joinedTags = item.tags.joinIntoString (" ");
            tagsJoined = true;
        }

        if (! joinedTags.containsIgnoreCase (term))
            return false;
    }

    return true;
}

std::vector<PresetBrowser::Item> PresetBrowser::filterItems (const std::vector<Item>& list, const juce::String& chip,
                                                             const juce::String& searchText, const juce::StringArray& favouriteKeys,
                                                             const juce::StringArray& recentKeys)
{
    std::vector<Item> result;

    for (auto i : filterList (list, keysOf (list), chip, searchTerms (searchText), favouriteKeys, recentKeys))
        result.push_back (list[(size_t) i]);

    return result;
}

juce::String PresetBrowser::tagsText (const Item& item)
{
    juce::StringArray parts;

    for (const auto& tag : item.tags)
        if (const auto trimmed = tag.trim(); trimmed.isNotEmpty())
            parts.add ("#" + trimmed.toLowerCase());

    return parts.joinIntoString (" ");
}

//==============================================================================
std::vector<int> PresetBrowser::filterIndices (const juce::String& chip, const juce::StringArray& terms,
                                               const juce::StringArray& recent) const
{
    return filterList (allItems, allKeys, chip, terms, favourites, recent);
}

std::vector<int> PresetBrowser::visibleIndices() const
{
    auto indices = filterIndices (currentChip, searchTerms (searchBox.getText()), recentKeys());

    if (! showFactory || ! showUser)
        indices.erase (std::remove_if (indices.begin(), indices.end(), [this] (int i)
                       {
                           return allItems[(size_t) i].isUser ? ! showUser : ! showFactory;
                       }),
                       indices.end());

    return indices;
}

std::vector<PresetBrowser::Item> PresetBrowser::visibleItems() const
{
    std::vector<Item> result;

    for (auto i : visibleIndices())
        result.push_back (allItems[(size_t) i]);

    return result;
}

int PresetBrowser::indexOfKey (const std::vector<int>& indices, const juce::String& key) const
{
    for (size_t i = 0; i < indices.size(); ++i)
        if (allKeys[(size_t) indices[i]] == key)
            return (int) i;

    return -1;
}

int PresetBrowser::chipCount (const juce::String& chip) const
{
    return (int) filterIndices (chip, {}, recentKeys()).size();
}

const PresetBrowser::Item* PresetBrowser::selectedItem() const
{
    for (size_t i = 0; i < allItems.size(); ++i)
        if (allKeys[i] == selectedKey)
            return &allItems[i];

    return nullptr;
}

bool PresetBrowser::keepOpen() const
{
    return callbacks.getKeepOpen && callbacks.getKeepOpen();
}

juce::StringArray PresetBrowser::recentKeys() const
{
    return callbacks.getRecent ? callbacks.getRecent() : juce::StringArray();
}

//==============================================================================
void PresetBrowser::select (const Item& item)
{
    setSelectedKey (keyOf (item));
}

void PresetBrowser::setSelectedKey (const juce::String& key)
{
    selectedKey = key;
    updateButtons();
}

void PresetBrowser::loadSelected()
{
    if (const auto* item = selectedItem(); item != nullptr && callbacks.load)
    {
        const auto copy = *item; // the callback may refresh the list under it
        callbacks.load (copy);
        repaint();
    }
}

void PresetBrowser::activate (const Item& item)
{
    select (item);
    loadSelected();

    if (! keepOpen() && callbacks.close)
        callbacks.close();
}

void PresetBrowser::toggleFavourite (const Item& item)
{
    const auto key = keyOf (item);

    if (favourites.contains (key))
        favourites.removeString (key);
    else
        favourites.add (key);

    if (callbacks.setFavourites)
        callbacks.setFavourites (favourites);

    repaint();
}

void PresetBrowser::selectChip (const juce::String& chip)
{
    if (! chips.contains (chip))
        return;

    currentChip = chip;
    firstRow = 0;
    repaint();
}

void PresetBrowser::setShowFactory (bool on)
{
    showFactory = on || ! showUser;
    firstRow = 0;
    updateButtons();
}

void PresetBrowser::setShowUser (bool on)
{
    showUser = on || ! showFactory;
    firstRow = 0;
    updateButtons();
}

void PresetBrowser::updateButtons()
{
    factoryButton.lit = showFactory;
    userButton.lit = showUser;

    const auto* item = selectedItem();
    deleteButton.setEnabled (item != nullptr && item->isUser);
    loadButton.setEnabled (item != nullptr);

    factoryButton.repaint();
    userButton.repaint();
    repaint();
}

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
    return std::max (1, (int) ((float) (getHeight() - fixedHeight) / (float) rowPitch));
}

juce::Rectangle<int> PresetBrowser::chipBounds (int index) const
{
    return { chipX, listTop + chipPitch * index, chipWidth, chipHeight };
}

juce::Rectangle<int> PresetBrowser::rowBounds (int drawnRow) const
{
    return { rowX, rowsTop + rowPitch * drawnRow, getWidth() - rowX - rowRightMargin, rowHeight };
}

juce::Rectangle<int> PresetBrowser::listBounds() const
{
    return { rowX, listTop, getWidth() - rowX - sideMargin, getHeight() - listTop - listBottomMargin };
}

juce::Rectangle<float> PresetBrowser::scrollThumb() const
{
    const auto n = (int) visibleIndices().size();
    const auto rows = rowsVisible();

    if (n <= rows)
        return {};

    const auto track = (float) (rowPitch * rows);
    const auto thumb = juce::jmax (scrollThumbMinLength, track * (float) rows / (float) n);
    const auto top = (float) rowsTop + (track - thumb) * (float) firstRow / (float) juce::jmax (1, n - rows);
    return { (float) getWidth() - scrollThumbX, top, scrollThumbWidth, thumb };
}

juce::Rectangle<int> PresetBrowser::scrollTrack() const
{
    if ((int) visibleIndices().size() <= rowsVisible())
        return {};

    return { getWidth() - rowRightMargin, rowsTop, rowRightMargin - scrollTrackRightEdge, rowPitch * rowsVisible() };
}

int PresetBrowser::rowAt (juce::Point<int> p) const
{
    if (p.x < rowX || p.x >= getWidth() - rowRightMargin)
        return -1;

    const auto n = (int) visibleIndices().size();

    for (int r = 0; r < rowsVisible() && firstRow + r < n; ++r)
        if (p.y >= rowsTop + rowPitch * r && p.y < rowsTop + rowHeight + rowPitch * r)
            return firstRow + r;

    return -1;
}

bool PresetBrowser::inStarCell (juce::Point<int> p) const
{
    return p.x < rowX + std::min (getWidth() - rowX - rowRightMargin, starCellWidth);
}

void PresetBrowser::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    userButton.setBounds (w - userKeyFromEnd, toolsY, sourceKeyWidth, toolsHeight);
    factoryButton.setBounds (userButton.getX() - sourceKeyPitch, toolsY, sourceKeyWidth, toolsHeight);
    searchBox.setBounds (sideMargin, toolsY, factoryButton.getX() - searchWidthOffset, toolsHeight);

    const auto y = h - footerKeysFromEnd;
    loadButton.setBounds (w - loadFromEnd, y, loadWidth, footerKeyHeight);
    saveAsButton.setBounds (loadButton.getX() - saveAsWidth - footerKeyGap, y, saveAsWidth, footerKeyHeight);
    deleteButton.setBounds (saveAsButton.getX() - deleteWidth - footerKeyGap, y, deleteWidth, footerKeyHeight);
    keepOpenButton.setBounds (deleteButton.getX() - keepOpenWidth - footerKeyGap, y, keepOpenWidth, footerKeyHeight);

    const auto visible = visibleIndices();

    if (! firstSized && h > 0)
    {
        firstSized = true;

        // The current preset opens in the third row.
        for (size_t i = 0; i < visible.size(); ++i)
            if (allKeys[(size_t) visible[i]] == selectedKey)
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

    const auto visible = visibleIndices();
    const auto n = (int) visible.size();

    if (n == 0)
        return false;

    const auto up = key.isKeyCode (juce::KeyPress::upKey);
    const auto down = key.isKeyCode (juce::KeyPress::downKey);

    if (up || down)
    {
        if (! withoutModifiers (key))
            return false;

        auto i = indexOfKey (visible, selectedKey);
        if (i < 0)
            i = n;

        const auto m = i < n ? juce::jlimit (0, n - 1, i + (up ? -1 : 1)) : 0;
        const auto item = allItems[(size_t) visible[(size_t) m]];
        select (item);

        if (keepOpen())
            loadSelected();

        const auto e = std::max (0, m - rowsVisible() + 1);
        firstRow = firstRow >= e ? std::min (m, firstRow) : e;
        repaint();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey) && withoutModifiers (key))
    {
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

        if (e.mods.isLeftButtonDown() && p.y >= (int) thumb.getY() && p.y < (int) std::ceil (thumb.getBottom()))
        {
            thumbGrab = (float) p.y - thumb.getY();
        }
        else if (e.mods.isLeftButtonDown())
        {
            const auto n = (int) visibleIndices().size();
            const auto rows = rowsVisible();
            firstRow = juce::jlimit (0, std::max (0, n - rows), firstRow + ((float) p.y < thumb.getY() ? -rows : rows));
            repaint();
        }

        return;
    }

    const auto r = rowAt (p);

    if (r < 0)
        return;

    const auto item = visibleItems()[(size_t) r];

    if (e.mods.isRightButtonDown())
    {
        select (item);
        rowMenu (item).showMenuAsync (juce::PopupMenu::Options().withMousePosition());
        return;
    }

    if (inStarCell (p))
        toggleFavourite (item);
    else
        activate (item);
}

void PresetBrowser::mouseDrag (const juce::MouseEvent& e)
{
    if (thumbGrab < 0.0f)
        return;

    const auto n = (int) visibleIndices().size();
    const auto rows = rowsVisible();
    const auto thumb = scrollThumb();
    const auto travel = (float) (rowPitch * rows) - thumb.getHeight();

    if (n <= rows || travel <= 0.0f)
        return;

    const auto top = (float) e.getPosition().y - thumbGrab - (float) rowsTop;
    const auto row = juce::jlimit (0, n - rows, juce::roundToInt (top / travel * (float) (n - rows)));

    if (row != firstRow)
    {
        firstRow = row;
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

    for (int i = 0; i < chips.size() && chip < 0; ++i)
        if (chipBounds (i).contains (p))
            chip = i;

    const auto r = rowAt (p);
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
    const auto n = (int) visibleIndices().size();
    firstRow = juce::jlimit (0, std::max (0, n - rowsVisible()), firstRow + (wheel.deltaY < 0.0f ? 1 : -1));
    repaint();
}

juce::String PresetBrowser::getTooltip()
{
    if (hoverRow < 0)
        return {};

    const auto visible = visibleIndices();
    const auto i = firstRow + hoverRow;

    return i < (int) visible.size() ? allItems[(size_t) visible[(size_t) i]].description : juce::String();
}

void PresetBrowser::textEditorTextChanged (juce::TextEditor&)
{
    firstRow = 0;
    repaint();
}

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
    const auto act = [safe] (std::function<void (PresetBrowser&)> action)
    {
        return [safe, action = std::move (action)]
        {
            if (safe != nullptr)
                action (*safe);
        };
    };

    menu.addSectionHeader (item.name);

    menu.addItem ("Load", act ([item] (PresetBrowser& b)
    {
        if (b.callbacks.load)
            b.callbacks.load (item);

        b.repaint();
    }));

    menu.addItem (favourites.contains (keyOf (item)) ? "Remove from favourites" : "Add to favourites",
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
        menu.addSeparator();
        menu.addItem (item.hidden ? "Unhide" : "Hide", act ([item] (PresetBrowser& b)
        {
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

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, item] (int result)
    {
        if (result != 1 || safe == nullptr)
            return;

        auto outcome = DeleteResult::failed;

        if (safe->callbacks.deletePreset)
            outcome = safe->callbacks.deletePreset (item);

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
        if (result != 1 || safe == nullptr || safeWindow == nullptr)
            return;

        const auto text = safeWindow->getTextEditorContents ("name").trim();

        if (text.isEmpty() || text == item.name || ! safe->callbacks.renamePreset)
            return;

        const auto finalName = safe->callbacks.renamePreset (item, text);

        if (finalName.isNotEmpty() && keyOf (item) == safe->selectedKey)
            safe->selectedKey = "U:" + finalName;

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
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true, nullptr, true);
}
} // namespace velk
