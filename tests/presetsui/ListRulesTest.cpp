// The browser's list rules: chips, search terms, matching and the chip filters.

#include "ui/presets/PresetBrowser.h"

#include <gtest/gtest.h>

namespace
{
using Item = velk::PresetBrowser::Item;

// An order of -1, the default, keeps an item out of Quick Start; the items given 0 or higher below
// are the ones that chip shows.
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

// Keeps order and duplicates, so comparing the result with an expected list checks the sequence
// and repeats as well as membership.
juce::StringArray names (const std::vector<Item>& items)
{
    juce::StringArray result;
    for (const auto& i : items)
        result.add (i.name);
    return result;
}

// Shared by the chip and filter tests, and the positions matter: categories become chips in the
// order they first appear here, and the two items of order 2 are told apart only by which comes
// first. The "Init" and empty categories yield no chip.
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
    // In the third case the repeated "Bass" is dropped, "Drums" moves ahead of "Vocals" without
    // appearing again from the library, and "User" stays last though it was passed as an extra. In
    // the fourth, "drums" and "Drums" differ in case, so both stay.
    const Case cases[] = {
        { {}, false, { "All", "Favourites", "Recent", "Vocals", "Drums", "Mix Bus", "User" } },
        { {}, true, { "All", "Favourites", "Recent", "Quick Start", "Vocals", "Drums", "Mix Bus", "User" } },
        { { "Bass", "Drums", "User", "Bass" }, false, { "All", "Favourites", "Recent", "Bass", "Drums", "Vocals", "Mix Bus", "User" } },
        { { "drums" }, false, { "All", "Favourites", "Recent", "drums", "Vocals", "Drums", "Mix Bus", "User" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (velk::PresetBrowser::buildCategories (library, c.extra, c.quickStart), c.expected)
            << c.extra.joinIntoString (",");
}

TEST (ListRules, SearchTermsDropHashesAndEmptyPieces)
{
    // Only leading hashes are stripped: "##warm" gives "warm" but "vo#cal" keeps its hash. A piece
    // made of hashes alone ends up empty and is dropped. Case is kept here, since ignoring it is
    // left to the matching.
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "#drums  bass", { "drums", "bass" } },
        { "  ## #  ", {} },
        { "", {} },
        { "vo#cal ##warm", { "vo#cal", "warm" } },
        { " Air ", { "Air" } },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (velk::PresetBrowser::searchTerms (text), expected) << text;
}

TEST (ListRules, EveryTermMustMatchSomeFieldIgnoringCase)
{
    const auto vocal = item (false, "Vocal Air", "Vocals", "Open top", { "WARM", "bright" });
    // Terms may match in different fields, but one without a match rejects the item. With no terms
    // there is nothing to fail, so the item matches.
    const std::pair<const char*, bool> cases[] = {
        { "vocal warm", true },       // name and a tag
        { "VOCALS open", true },      // category and description
        { "warm bright", true },      // both tags
        { "bright OPEN", true },      // a tag and the description
        { "vocal cold", false },      // one term matches nothing
        { "", true },
        { "#", true },                // no terms
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (velk::PresetBrowser::matchesTerms (vocal, velk::PresetBrowser::searchTerms (text)), expected) << text;
}

TEST (ListRules, ChipFilters)
{
    // Entries are keys as keyOf builds them. "U:Gone" here and "F:Missing" below match no library
    // item and produce no row.
    const juce::StringArray favourites { "F:Kick Punch", "U:My Vocal", "U:Gone" };
    const juce::StringArray recent { "U:Sketch", "F:Missing", "F:Vocal Air", "U:Sketch" };

    struct Case { const char* chip; const char* search; juce::StringArray expected; };
    // "User" selects by isUser, not by category: "My Vocal" has the category "Vocals" and so shows
    // under both chips. A search narrows what the chip has already chosen.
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
        EXPECT_EQ (names (velk::PresetBrowser::filterItems (library, c.chip, c.search, favourites, recent)), c.expected)
            << c.chip << " / " << c.search;
}

TEST (ListRules, KeysAndTagsText)
{
    EXPECT_EQ (velk::PresetBrowser::keyOf (item (true, "A b", "User")), "U:A b");
    EXPECT_EQ (velk::PresetBrowser::keyOf (item (false, "A b", "Drums")), "F:A b");
    // Tags are trimmed and lowercased, and blank ones are skipped without leaving a lone hash.
    EXPECT_EQ (velk::PresetBrowser::tagsText (item (false, "x", "y", {}, { " Warm ", "", "  ", "AIR" })), "#warm #air");
}
} // namespace
