#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace velk
{
/** The preset browser's list model: the rows, the favourites, the category chips,
    the current chip, the selection and the FACTORY and USER toggles, with the rules
    that turn them into the list a chip and a search show and into each chip's count.

    It knows no component, no callback and no input: the browser (PresetBrowser) fills
    it from its callbacks, tells it what the user picked and asks it what to show.
    Lists of items it hands out point into its own rows and stay valid until the next
    setItems.

    The selection is a preset key ("U:" or "F:" followed by the name), so it survives
    filtering, searching and a new list. Keys and categories compare case-sensitively;
    only the search ignores case.

    A plain value: one thread at a time (the browser's message thread).
*/
class PresetList
{
public:
    /** One row of the list (PresetBrowser::Item). */
    struct Item
    {
        bool isUser = false;           ///< user preset (true) or factory preset (false)
        int index = 0;                 ///< position in the factory table or the user file list (carried only)
        juce::String name;
        juce::String category;
        juce::String description;      ///< one line, may be empty
        juce::StringArray tags;
        bool hidden = false;           ///< a hidden factory preset, listed while hidden presets are shown
        int order = -1;                ///< position in the quick-start list, -1 when not there
        juce::String summary;          ///< one-line settings summary
        juce::String chip;             ///< text of the chip column, may be empty
    };

    /** Items of a list, in the order they are shown; they point into that list. */
    using Items = std::vector<const Item*>;

    //==============================================================================
    // The list rules, free of any state.

    /** "U:" + name for a user item, "F:" + name for a factory item. */
    static juce::String keyOf (const Item& item);

    /** Whether keyOf (item) is the key (without making the key). */
    static bool hasKey (const Item& item, const juce::String& key);

    /** "All", "Favourites", "Recent", ["Quick Start"], the extra chips, the factory
        categories in list order (not "Init", not empty), then "User" last; each once. */
    static juce::StringArray buildCategories (const std::vector<Item>& list, const juce::StringArray& extra, bool quickStart);

    /** The search text trimmed and split at spaces, leading '#' removed, empty terms dropped. */
    static juce::StringArray searchTerms (const juce::String& text);

    /** True when every term occurs, ignoring case, in the name, category,
        description or the tags joined by spaces. No terms match every item. */
    static bool matchesTerms (const Item& item, const juce::StringArray& terms);

    /** The items of the list that a chip shows for a search text, in list order:
        "All" every item, "Favourites" those whose key is a favourite key, "Quick Start"
        those with an order (sorted by it, ties in list order), "User" the user items,
        any other chip the items of that category. "Recent" follows the recent keys
        instead (newest first; a key listed twice lists its item twice, a key of no
        item adds nothing). Every item shown matches the search's terms. */
    static Items filterItems (const std::vector<Item>& list, const juce::String& chip, const juce::String& searchText,
                              const juce::StringArray& favouriteKeys, const juce::StringArray& recentKeys);

    /** "#tag" for every non-blank tag, trimmed and lower-cased, joined by spaces. */
    static juce::String tagsText (const Item& item);

    /** The position in the items of the first one whose key is the key, or -1. */
    static int indexOfKey (const Items& items, const juce::String& key);

    //==============================================================================
    /** Takes a new list and new favourites and rebuilds the chips (buildCategories);
        a current chip that is no longer among them falls back to "All". The
        selection and the toggles stay. */
    void setItems (std::vector<Item> items, juce::StringArray favouriteKeys, const juce::StringArray& extraCategories,
                   bool quickStart);

    const std::vector<Item>& getAllItems() const noexcept { return allItems; }
    const juce::StringArray& getChips() const noexcept { return chips; }
    const juce::StringArray& getFavourites() const noexcept { return favourites; }
    const juce::String& getCurrentChip() const noexcept { return currentChip; }
    const juce::String& getSelectedKey() const noexcept { return selectedKey; }
    bool isShowingFactory() const noexcept { return showFactory; }
    bool isShowingUser() const noexcept { return showUser; }

    /** The current chip's items for the search text (filterItems), less the kinds the
        toggles hide. */
    Items visibleItems (const juce::String& searchText, const juce::StringArray& recentKeys) const;

    /** How many items the chip holds, whatever the search and the toggles. */
    int chipCount (const juce::String& chip, const juce::StringArray& recentKeys) const;

    /** The first item whose key is the selected key, or null: the selection may be
        hidden by the chip, the search or the toggles, or gone from the list. */
    const Item* selectedItem() const;

    /** Whether the item's key is among the favourites. */
    bool isFavourite (const Item& item) const;

    /** How many factory items (or user items) the whole list holds. */
    int countOf (bool user) const;

    //==============================================================================
    void setSelectedKey (const juce::String& key) { selectedKey = key; }

    /** Adds the item's key to the favourites, or removes every occurrence of it. */
    void toggleFavourite (const Item& item);

    /** Makes the chip current; false (and nothing changes) when it is no chip. */
    bool selectChip (const juce::String& chip);

    /** Shows or hides the factory items; they stay shown while the user items are hidden. */
    void setShowFactory (bool on) { showFactory = on || ! showUser; }

    /** Shows or hides the user items; they stay shown while the factory items are hidden. */
    void setShowUser (bool on) { showUser = on || ! showFactory; }

private:
    std::vector<Item> allItems;
    juce::StringArray chips;
    juce::StringArray favourites;
    juce::String currentChip { "All" };
    juce::String selectedKey;
    bool showFactory = true, showUser = true;
};
} // namespace velk
