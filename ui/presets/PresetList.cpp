/*
 * Turns a flat list of presets into what a chip and a search text show. The static rules work on
 * whatever list they are given; the other methods apply them to the stored rows, favourites and
 * current chip. Both visibleItems and chipCount go through filterItems, the first adding the
 * toggles, the second leaving out search and toggles. Favourites, recent entries and the selection
 * refer to presets by key, which hasKey compares. Lists of items are pointers into the list that
 * was filtered, so that list has to outlive them.
 */
#include "ui/presets/PresetList.h"

#include <algorithm>

namespace velk
{
namespace
{
    bool hasAnyKey (const PresetList::Item& item, const juce::StringArray& keys)
    {
        return std::any_of (keys.begin(), keys.end(), [&item] (const juce::String& key) { return PresetList::hasKey (item, key); });
    }

    /** The chip's rule for one item (every chip but "Recent"). */
    bool passesChip (const PresetList::Item& item, const juce::String& chip, const juce::StringArray& favouriteKeys)
    {
        // The fixed names are tested before the category, so a category spelled like one of them
        // cannot be reached as a chip. The category test does not ask isUser, so user presets show
        // under a factory category too.
        if (chip == "All")         return true;
        if (chip == "Favourites")  return hasAnyKey (item, favouriteKeys);
        if (chip == "Quick Start") return item.order >= 0;
        if (chip == "User")        return item.isUser;
        return item.category == chip;
    }
} // namespace

//==============================================================================
juce::String PresetList::keyOf (const Item& item)
{
    return (item.isUser ? "U:" : "F:") + item.name;
}

bool PresetList::hasKey (const Item& item, const juce::String& key)
{
    // startsWith runs first, so stepping over the two prefix characters stays inside the key, and
    // an empty key matches nothing. "U:Warm" matches a user preset named Warm, never a factory
    // one.
    return key.startsWith (item.isUser ? "U:" : "F:") && (key.getCharPointer() + 2).compare (item.name.getCharPointer()) == 0;
}

juce::StringArray PresetList::buildCategories (const std::vector<Item>& list, const juce::StringArray& extra, bool quickStart)
{
    juce::StringArray result { "All", "Favourites", "Recent" };

    if (quickStart)
        result.add ("Quick Start");

    for (const auto& chip : extra)
        result.addIfNotAlreadyThere (chip);

    for (const auto& item : list)
        if (! item.isUser && item.category != "Init" && item.category.isNotEmpty())
            result.addIfNotAlreadyThere (item.category);

    // Removing it first moves a "User" that came in as an extra chip or a factory category to the
    // end, so it is there just once.
    result.removeString ("User");
    result.add ("User");
    return result;
}

juce::StringArray PresetList::searchTerms (const juce::String& text)
{
    juce::StringArray terms;

    // Two spaces in a row give an empty piece, and a lone '#' becomes one after trimming; both are
    // dropped below. "#warm  pad" gives "warm" and "pad".
    for (const auto& piece : juce::StringArray::fromTokens (text.trim(), " ", {}))
    {
        const auto term = piece.trimCharactersAtStart ("#").trim();

        if (term.isNotEmpty())
            terms.add (term);
    }

    return terms;
}

bool PresetList::matchesTerms (const Item& item, const juce::StringArray& terms)
{
    if (terms.isEmpty())
        return true;

    juce::String joinedTags;
    bool tagsJoined = false;

    // Terms can each match in a different field, but one that matches nowhere rejects the item.
    for (const auto& term : terms)
    {
        if (item.name.containsIgnoreCase (term) || item.category.containsIgnoreCase (term)
            || item.description.containsIgnoreCase (term))
            continue;

        if (! tagsJoined)
        {
            // Joined on first need and at most once per item. Terms from searchTerms hold no
            // space, so none can match across two tags.
            joinedTags = item.tags.joinIntoString (" ");
            tagsJoined = true;
        }

        if (! joinedTags.containsIgnoreCase (term))
            return false;
    }

    return true;
}

PresetList::Items PresetList::filterItems (const std::vector<Item>& list, const juce::String& chip,
                                           const juce::String& searchText, const juce::StringArray& favouriteKeys,
                                           const juce::StringArray& recentKeys)
{
    const auto terms = searchTerms (searchText);
    Items result;

    // "Recent" has no rule in passesChip, so it is handled and returned here.
    if (chip == "Recent")
    {
        // In the order of the recent list; a key listed twice lists its preset twice.
        for (const auto& key : recentKeys)
            for (const auto& item : list)
                if (hasKey (item, key) && matchesTerms (item, terms))
                    result.push_back (&item);

        return result;
    }

    for (const auto& item : list)
        if (passesChip (item, chip, favouriteKeys) && matchesTerms (item, terms))
            result.push_back (&item);

    if (chip == "Quick Start")
        std::stable_sort (result.begin(), result.end(), [] (const Item* a, const Item* b) { return a->order < b->order; });

    return result;
}

juce::String PresetList::tagsText (const Item& item)
{
    juce::StringArray parts;

    for (const auto& tag : item.tags)
        if (const auto trimmed = tag.trim(); trimmed.isNotEmpty())
            parts.add ("#" + trimmed.toLowerCase());

    return parts.joinIntoString (" ");
}

int PresetList::indexOfKey (const Items& items, const juce::String& key)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (hasKey (*items[i], key))
            return (int) i;

    return -1;
}

//==============================================================================
void PresetList::setItems (std::vector<Item> items, juce::StringArray favouriteKeys,
                           const juce::StringArray& extraCategories, bool quickStart)
{
    // The rows go in first because buildCategories reads them from allItems. Item pointers handed
    // out earlier end here.
    allItems = std::move (items);
    favourites = std::move (favouriteKeys);
    chips = buildCategories (allItems, extraCategories, quickStart);

    if (! chips.contains (currentChip))
        currentChip = "All";
}

PresetList::Items PresetList::visibleItems (const juce::String& searchText, const juce::StringArray& recentKeys) const
{
    auto items = filterItems (allItems, currentChip, searchText, favourites, recentKeys);

    if (! showFactory || ! showUser)
        items.erase (std::remove_if (items.begin(), items.end(),
                                     [this] (const Item* item) { return item->isUser ? ! showUser : ! showFactory; }),
                     items.end());

    return items;
}

int PresetList::chipCount (const juce::String& chip, const juce::StringArray& recentKeys) const
{
    // An empty search text gives no terms, and no terms match every item, so just the chip's own
    // rule counts.
    return (int) filterItems (allItems, chip, {}, favourites, recentKeys).size();
}

const PresetList::Item* PresetList::selectedItem() const
{
    for (const auto& item : allItems)
        if (hasKey (item, selectedKey))
            return &item;

    return nullptr;
}

bool PresetList::isFavourite (const Item& item) const
{
    return hasAnyKey (item, favourites);
}

int PresetList::countOf (bool user) const
{
    return (int) std::count_if (allItems.begin(), allItems.end(), [user] (const Item& item) { return item.isUser == user; });
}

void PresetList::toggleFavourite (const Item& item)
{
    const auto key = keyOf (item);

    if (favourites.contains (key))
        favourites.removeString (key);
    else
        favourites.add (key);
}

bool PresetList::selectChip (const juce::String& chip)
{
    if (! chips.contains (chip))
        return false;

    currentChip = chip;
    return true;
}
} // namespace velk
