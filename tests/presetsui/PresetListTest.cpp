// The preset browser's list model: its rules (chips, search terms, matching, the
// chip filters) and its state (the list, chips, selection, favourites, toggles).

#include "ui/presets/PresetList.h"

#include <gtest/gtest.h>

namespace
{
using Item = velk::PresetList::Item;

// An order of -1 marks a preset with no place under Quick Start, so tests give an order of 0 or
// more just to the presets that chip should show.
Item item (bool isUser, const juce::String& name, const juce::String& category, const juce::String& description = {},
           const juce::StringArray& tags = {}, int order = -1)
{
    Item i;
    i.isUser = isUser;
    i.name = name;
    i.category = category;
    i.description = description;
    i.tags = tags;
    i.order = order;
    return i;
}

juce::StringArray names (const velk::PresetList::Items& items)
{
    juce::StringArray result;
    for (const auto* i : items)
        result.add (i->name);
    return result;
}

// Tests depend on the order here: they pick presets by position (2 is Kick Punch, 6 is Sketch),
// take the first two as a shorter list, and expect category chips in order of first appearance
// (Vocals, Drums, Mix Bus). Two entries have categories that give no chip: "Init" and the empty
// one of Quiet.
const std::vector<Item> library {
    item (false, "Init", "Init"),
    item (false, "Vocal Air", "Vocals", "Open top for a vocal", { "vocal", "air" }, 2),
    item (false, "Kick Punch", "Drums", "", { "kick" }, 0),
    item (false, "Warm Bus", "Mix Bus", "Glue for the mix", { "WARM", "glue" }, 2),
    item (false, "Snare Crack", "Drums", "", { "snare" }),
    item (true, "My Vocal", "Vocals", "mine", { "warm" }),
    item (true, "Sketch", "User"),
    item (false, "Quiet", ""),
};

TEST (ListRules, ChipsAreFixedThenExtraThenFactoryCategoriesWithUserLast)
{
    struct Case { juce::StringArray extra; bool quickStart; juce::StringArray expected; };
    // In the third case Bass is taken once although given twice, Drums moves ahead of Vocals and
    // is not added again from the library, and User keeps its place at the end. In the fourth,
    // drums and Drums are two chips because names compare by case.
    const Case cases[] = {
        { {}, false, { "All", "Favourites", "Recent", "Vocals", "Drums", "Mix Bus", "User" } },
        { {}, true, { "All", "Favourites", "Recent", "Quick Start", "Vocals", "Drums", "Mix Bus", "User" } },
        { { "Bass", "Drums", "User", "Bass" }, false, { "All", "Favourites", "Recent", "Bass", "Drums", "Vocals", "Mix Bus", "User" } },
        { { "drums" }, false, { "All", "Favourites", "Recent", "drums", "Vocals", "Drums", "Mix Bus", "User" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (velk::PresetList::buildCategories (library, c.extra, c.quickStart), c.expected)
            << c.extra.joinIntoString (",");
}

TEST (ListRules, SearchTermsDropHashesAndEmptyPieces)
{
    // Hashes are removed from the start of a piece alone: ##warm loses both, while vo#cal keeps
    // its inner one. The letters keep their case, since ignoring case is left to the matching.
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "#drums  bass", { "drums", "bass" } },
        { "  ## #  ", {} },
        { "", {} },
        { "vo#cal ##warm", { "vo#cal", "warm" } },
        { " Air ", { "Air" } },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (velk::PresetList::searchTerms (text), expected) << text;
}

TEST (ListRules, EveryTermMustMatchSomeFieldIgnoringCase)
{
    const auto vocal = item (false, "Vocal Air", "Vocals", "Open top", { "WARM", "bright" });
    const std::pair<const char*, bool> cases[] = {
        { "vocal warm", true },       // name and a tag
        { "VOCALS open", true },      // category and description
        { "warm bright", true },      // both tags
        { "bright OPEN", true },      // a tag and the description
        { "vocal cold", false },      // one term matches nothing
        { "", true },
        { "#", true },                // no terms
    };

    // The text goes through searchTerms first, so "#" reaches the matcher as an empty list, which
    // matches the preset. Each term may be met by a different field, but one miss is enough to
    // fail: cold is in no field, so "vocal cold" is false.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (velk::PresetList::matchesTerms (vocal, velk::PresetList::searchTerms (text)), expected) << text;
}

TEST (ListRules, ChipFilters)
{
    const juce::StringArray favourites { "F:Kick Punch", "U:My Vocal", "U:Gone" };
    const juce::StringArray recent { "U:Sketch", "F:Missing", "F:Vocal Air", "U:Sketch" };

    struct Case { const char* chip; const char* search; juce::StringArray expected; };
    // User goes by the preset's kind, not its category: My Vocal is filed under Vocals and shows
    // under both chips. Quick Start takes the orders 0, 2 and 2 and leaves out presets at -1. A
    // key without a preset, such as U:Gone or F:Missing, adds no row.
    const Case cases[] = {
        { "All", "", { "Init", "Vocal Air", "Kick Punch", "Warm Bus", "Snare Crack", "My Vocal", "Sketch", "Quiet" } },
        { "All", "WARM", { "Warm Bus", "My Vocal" } },
        { "Favourites", "", { "Kick Punch", "My Vocal" } },
        { "Recent", "", { "Sketch", "Vocal Air", "Sketch" } },   // recent order, twice when listed twice
        { "Recent", "air", { "Vocal Air" } },
        { "Quick Start", "", { "Kick Punch", "Vocal Air", "Warm Bus" } }, // by order, ties in list order
        { "User", "", { "My Vocal", "Sketch" } },
        { "Vocals", "", { "Vocal Air", "My Vocal" } },
        { "vocals", "", {} },                                   // categories are case-sensitive
        { "Drums", "#snare", { "Snare Crack" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (names (velk::PresetList::filterItems (library, c.chip, c.search, favourites, recent)), c.expected)
            << c.chip << " / " << c.search;
}

TEST (ListRules, KeysAndTagsText)
{
    // The key holds the kind and the name but not the category, so two factory presets with one
    // name share a key. Favourites, recent entries and the selection are all given as such keys.
    EXPECT_EQ (velk::PresetList::keyOf (item (true, "A b", "User")), "U:A b");
    EXPECT_EQ (velk::PresetList::keyOf (item (false, "A b", "Drums")), "F:A b");
    EXPECT_EQ (velk::PresetList::tagsText (item (false, "x", "y", {}, { " Warm ", "", "  ", "AIR" })), "#warm #air");
}
} // namespace

namespace
{
/** A model holding the library, with the extra chips the adapter gives. */
velk::PresetList model (const juce::StringArray& favourites = {})
{
    velk::PresetList list;
    list.setItems (library, favourites, { "Bass" }, true);
    return list;
}

TEST (PresetList, KeysMatchWithoutBeingMade)
{
    struct Case { Item item; const char* key; bool matches; };
    // Length matters on both sides: a trailing space or a missing letter is no match. A colon
    // inside the name is plain text after the two-character prefix, and an empty name still has
    // the key U:, which differs from an empty key.
    const Case cases[] = {
        { item (true, "Pad", "User"), "U:Pad", true },
        { item (false, "Pad", "Bass"), "U:Pad", false },   // the kind is part of the key
        { item (false, "Pad", "Bass"), "F:Pad", true },
        { item (true, "Pad", "User"), "U:pad", false },    // case-sensitive
        { item (true, "Pad", "User"), "U:Pad ", false },
        { item (true, "Pad", "User"), "U:Pa", false },
        { item (true, "A:B", "User"), "U:A:B", true },
        { item (true, "", "User"), "U:", true },
        { item (true, "Pad", "User"), "", false },
        { item (true, juce::String::fromUTF8 ("Wärme"), "User"), "U:W\xc3\xa4rme", true },
    };

    for (const auto& c : cases)
    {
        // Decoded as UTF-8 because JUCE takes a plain char pointer as ASCII, and the two bytes of
        // the umlaut would not become one letter.
        const auto key = juce::String::fromUTF8 (c.key);
        EXPECT_EQ (velk::PresetList::hasKey (c.item, key), c.matches) << c.key;
        EXPECT_EQ (velk::PresetList::keyOf (c.item) == key, c.matches) << c.key;
    }
}

TEST (PresetList, ANewListRebuildsTheChipsAndKeepsSelectionAndToggles)
{
    auto list = model();
    EXPECT_EQ (list.getChips(), juce::StringArray ({ "All", "Favourites", "Recent", "Quick Start", "Bass", "Vocals",
                                                     "Drums", "Mix Bus", "User" }));
    EXPECT_EQ (list.getCurrentChip(), "All");

    ASSERT_TRUE (list.selectChip ("Drums"));
    list.setSelectedKey ("F:Kick Punch");
    list.setShowUser (false);

    // The same chips: the chip stays.
    list.setItems (library, {}, { "Bass" }, true);
    EXPECT_EQ (list.getCurrentChip(), "Drums");

    // No more drums: back to "All"; the selection and the toggles stay, though the
    // selected preset is gone.
    std::vector<Item> fewer (library.begin(), library.begin() + 2);
    list.setItems (fewer, { "F:Init" }, {}, false);
    EXPECT_EQ (list.getCurrentChip(), "All");
    EXPECT_EQ (list.getChips(), juce::StringArray ({ "All", "Favourites", "Recent", "Vocals", "User" }));
    EXPECT_EQ (list.getFavourites(), juce::StringArray ("F:Init"));
    EXPECT_EQ (list.getSelectedKey(), "F:Kick Punch");
    // The key outlives the preset it names, so having a selected key does not mean there is an
    // item: callers must expect null.
    EXPECT_EQ (list.selectedItem(), nullptr);
    EXPECT_FALSE (list.isShowingUser());
    EXPECT_EQ (list.getAllItems().size(), 2u);
}

TEST (PresetList, SelectChipTakesOnlyItsChips)
{
    auto list = model();
    EXPECT_FALSE (list.selectChip ("drums")) << "chips are case-sensitive";
    // Init is a category in the library but has no chip, so it is refused and the current chip
    // stays.
    EXPECT_FALSE (list.selectChip ("Init"));
    EXPECT_EQ (list.getCurrentChip(), "All");
    EXPECT_TRUE (list.selectChip ("Quick Start"));
    EXPECT_EQ (list.getCurrentChip(), "Quick Start");
}

TEST (PresetList, VisibleItemsFollowChipSearchAndToggles)
{
    auto list = model();
    const juce::StringArray recent { "U:Sketch", "F:Vocal Air" };

    EXPECT_EQ (names (list.visibleItems ("", recent)),
               juce::StringArray ({ "Init", "Vocal Air", "Kick Punch", "Warm Bus", "Snare Crack", "My Vocal", "Sketch", "Quiet" }));
    EXPECT_EQ (names (list.visibleItems ("warm", recent)), juce::StringArray ({ "Warm Bus", "My Vocal" }));

    list.setShowFactory (false);
    EXPECT_EQ (names (list.visibleItems ("", recent)), juce::StringArray ({ "My Vocal", "Sketch" }));
    // A request to hide the last kind still shown has no effect: user presets stay on, and factory
    // presets do not come back in exchange.
    list.setShowUser (false);
    EXPECT_TRUE (list.isShowingUser()) << "one kind is always shown";
    EXPECT_FALSE (list.isShowingFactory());

    // Factory presets have to be shown again first, or hiding the user ones would be refused as
    // above. Recent then loses Sketch, a user preset, and keeps Vocal Air.
    list.setShowFactory (true);
    list.setShowUser (false);
    ASSERT_TRUE (list.selectChip ("Recent"));
    EXPECT_EQ (names (list.visibleItems ("", recent)), juce::StringArray ("Vocal Air"));
    list.setShowFactory (false);
    EXPECT_TRUE (list.isShowingFactory()) << "one kind is always shown";
}

TEST (PresetList, ChipCountsIgnoreSearchAndToggles)
{
    // The repeated favourite is counted once, which gives 2 with Kick Punch. Recent counts its
    // entries instead: Sketch listed twice gives 2, and F:Gone gives nothing.
    auto list = model ({ "F:Kick Punch", "U:My Vocal", "U:My Vocal" });
    const juce::StringArray recent { "U:Sketch", "U:Sketch", "F:Gone" };

    const auto counts = [&]
    {
        std::vector<int> result;
        for (const auto& chip : list.getChips())
            result.push_back (list.chipCount (chip, recent));
        return result;
    };

    // All, Favourites, Recent, Quick Start, Bass, Vocals, Drums, Mix Bus, User
    const std::vector<int> expected { 8, 2, 2, 3, 0, 2, 2, 1, 2 };
    EXPECT_EQ (counts(), expected);

    list.setShowUser (false);
    EXPECT_EQ (counts(), expected);
    EXPECT_EQ (list.visibleItems ("kick", recent).size(), 1u);
    EXPECT_EQ (list.chipCount ("Drums", recent), 2) << "the search is not the count's";
}

TEST (PresetList, TheSelectionIsTheFirstItemWithItsKeyWhereverItIsShown)
{
    auto twice = library;
    twice.push_back (item (false, "Kick Punch", "Bass", "the second"));

    velk::PresetList list;
    list.setItems (twice, {}, {}, false);
    list.setSelectedKey ("F:Kick Punch");

    ASSERT_NE (list.selectedItem(), nullptr);
    // Addresses are compared because the added preset, at index 8, has the same key and name: the
    // result has to be the model's own item at index 2.
    EXPECT_EQ (list.selectedItem(), &list.getAllItems()[2]);

    // Hidden by the chip and the toggles, still selected.
    ASSERT_TRUE (list.selectChip ("User"));
    list.setShowFactory (false);
    EXPECT_EQ (list.selectedItem(), &list.getAllItems()[2]);
    EXPECT_EQ (velk::PresetList::indexOfKey (list.visibleItems ("", {}), "F:Kick Punch"), -1);

    list.setSelectedKey ("U:Sketch");
    // indexOfKey gives a row in the list it is handed: with user presets alone showing, Sketch is
    // row 1 after My Vocal, though it sits at 6 in the full list.
    EXPECT_EQ (velk::PresetList::indexOfKey (list.visibleItems ("", {}), "U:Sketch"), 1);
    list.setSelectedKey ({});
    EXPECT_EQ (list.selectedItem(), nullptr) << "no key, no selection";
}

TEST (PresetList, ToggleFavouriteAddsTheKeyOrRemovesEveryCopy)
{
    auto list = model ({ "F:Kick Punch", "U:My Vocal", "F:Kick Punch" });
    const auto& kick = library[2];
    const auto& sketch = library[6];

    EXPECT_TRUE (list.isFavourite (kick));
    // Both copies must go at once; with one left, the preset would still be a favourite after
    // being switched off.
    list.toggleFavourite (kick);
    EXPECT_EQ (list.getFavourites(), juce::StringArray ("U:My Vocal"));
    EXPECT_FALSE (list.isFavourite (kick));

    list.toggleFavourite (sketch);
    EXPECT_EQ (list.getFavourites(), juce::StringArray ({ "U:My Vocal", "U:Sketch" }));
    EXPECT_TRUE (list.isFavourite (sketch));
    EXPECT_FALSE (list.isFavourite (item (false, "Sketch", "Bass"))) << "a factory preset of the same name";
}

TEST (PresetList, CountsOfEachKind)
{
    const auto list = model();
    // Quiet is counted although its empty category gives it no chip.
    EXPECT_EQ (list.countOf (false), 6);
    EXPECT_EQ (list.countOf (true), 2);
    EXPECT_EQ (velk::PresetList().countOf (false), 0);
}
} // namespace
