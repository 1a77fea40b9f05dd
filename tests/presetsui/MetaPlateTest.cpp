// The preset metadata card over a plain view on the desktop: what reaches the save
// function, cancelling, the fixed name of "Edit preset", tags and its lifetime.
// The view is a headless window, so keyboard focus moves only as the card moves it.

#include "UiRig.h"
#include "support/HeadlessWindow.h"

#include "ui/presets/PresetMetaPlate.h"

using namespace kalvex::test;

namespace
{
using Values = velk::PresetMetaPlate::Values;
using Options = velk::PresetMetaPlate::Options;

class MetaPlateTest : public ::testing::Test
{
protected:
    MetaPlateTest() { view.show ({ 0, 0, 1000, 540 }); }

    ~MetaPlateTest() override
    {
        if (card != nullptr)
            card->close();
        pump();
    }

    velk::PresetMetaPlate& show (const juce::String& title, bool nameEditable, Values values, Options options = makeOptions())
    {
        card = velk::showPresetMetaPlate (view, title, nameEditable, values, std::move (options),
                                          [this] (const Values& v) { saved.push_back (v); }, 10.0f / 9.0f);
        EXPECT_NE (card.getComponent(), nullptr);
        return *card;
    }

    static Options makeOptions()
    {
        Options o;
        o.categories = { "User", "Vocals", "Drums" };
        o.knownTags = { "drive", "drums", "dark" };
        return o;
    }

    /** Types into a field key by key, letting its listeners run after each key. */
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        field.grabKeyboardFocus();
        for (auto c : text)
        {
            field.keyPressed (juce::KeyPress (0, {}, c));
            pump (5);
        }
        pump();
    }

    /** A key for the component, passed on to its parents until one uses it (as JUCE
        delivers keys), then the listeners run. */
    static void pressKey (juce::Component& target, int code)
    {
        for (auto* c = &target; c != nullptr; c = c->getParentComponent())
            if (c->keyPressed (juce::KeyPress (code)))
                break;
        pump();
    }

    HeadlessWindow view;
    /** Whether the card shown last still exists and is open. The tests check it
        before they go on using the card after a step that could have closed it,
        since a closed card deletes itself. */
    bool isOpen() const { return card != nullptr && ! card->isClosed(); }

    juce::Component::SafePointer<velk::PresetMetaPlate> card;
    std::vector<Values> saved;
};

TEST (TagList, ParsesCommaSeparatedTags)
{
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "Vocal, #warm ,vocal", { "vocal", "warm" } },
        { " ##Air;Bright , , #", { "air;bright" } },
        { "\"a,b\"", { "\"a", "b\"" } },
        { "", {} },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (velk::parseTagList (text), expected) << text;
}

TEST_F (MetaPlateTest, OpensOverTheViewWithItsValues)
{
    Options noCategories;
    auto& c = show ("Save preset", true, { " Pad ", "Strings", { "Vocal", "#warm", "vocal" }, "desc" }, std::move (noCategories));

    EXPECT_EQ (c.getParentComponent(), &view);
    EXPECT_EQ (view.getChildren().getLast(), &c) << "topmost";
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (0, 0, 900, 486));
    EXPECT_EQ (c.getTransform(), juce::AffineTransform::scale (10.0f / 9.0f));
    EXPECT_EQ (c.cardOrigin(), juce::Point<int> (210, 95));
    EXPECT_EQ (c.getNameBox().getBounds(), juce::Rectangle<int> (245, 177, 248, 28));
    EXPECT_EQ (c.getChips(), juce::StringArray ({ "vocal", "warm" }));
    EXPECT_EQ (c.getCategoryIndex(), 0) << "an unknown category picks the first";
    EXPECT_EQ (c.collectValues().category, "User") << "no categories: just \"User\"";
    EXPECT_TRUE (c.getNameBox().hasKeyboardFocus (true));
    EXPECT_EQ (c.getNameBox().getHighlightedText(), " Pad ") << "the name is selected for typing over";
}

TEST_F (MetaPlateTest, EditsReachTheSaveFunction)
{
    auto& c = show ("Save preset", true, { "Pad", "Vocals", { "air" }, "" });
    EXPECT_EQ (c.getCategoryIndex(), 1);

    c.getNameBox().setText ("  Big Pad  ");
    type (c.getDescriptionBox(), "Wide and soft ");
    ASSERT_TRUE (isOpen());
    c.selectCategory (2);

    // A comma turns what is before it into a chip at once; the rest waits.
    click (c, { c.tagRowArea().getRight() - 4.0f, c.tagRowArea().getCentreY() });
    ASSERT_TRUE (c.isTagEntryActive());
    type (c.getTagEntry(), "Warm,dri");
    ASSERT_TRUE (isOpen());
    EXPECT_TRUE (c.isTagEntryActive()) << "still typing tags";
    EXPECT_EQ (c.getChips(), juce::StringArray ({ "air", "warm" }));
    EXPECT_EQ (c.getTagEntry().getText(), "dri");

    // SAVE takes the pending text as tags too.
    click (c, c.saveButtonArea().getCentre());
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].name, "Big Pad");
    EXPECT_EQ (saved[0].category, "Drums");
    EXPECT_EQ (saved[0].tags, juce::StringArray ({ "air", "warm", "dri" }));
    EXPECT_EQ (saved[0].description, "Wide and soft");

    EXPECT_TRUE (c.isClosed());
    EXPECT_FALSE (c.isVisible());
    click (c, c.saveButtonArea().getCentre());
    EXPECT_EQ (saved.size(), 1u) << "nothing after closing";
    pump();
    EXPECT_EQ (card.getComponent(), nullptr) << "deleted later, on the message thread";
}

TEST_F (MetaPlateTest, CancelAndEscapeLeaveEverything)
{
    auto& c = show ("Save preset", true, { "Pad", "User", {}, "" });
    c.getNameBox().setText ("Changed");
    click (c, c.cancelButtonArea().getCentre());
    EXPECT_TRUE (saved.empty());
    pump();
    EXPECT_EQ (card.getComponent(), nullptr);

    auto& again = show ("Save preset", true, { "Pad", "User", {}, "" });
    pressKey (again, juce::KeyPress::escapeKey);
    EXPECT_TRUE (saved.empty());
    EXPECT_EQ (card.getComponent(), nullptr);
}

TEST_F (MetaPlateTest, EditPresetKeepsTheNameFixed)
{
    auto& c = show ("Edit preset", false, { "Pad", "Vocals", { "air" }, "old" });
    EXPECT_TRUE (c.getNameBox().isReadOnly());
    EXPECT_TRUE (c.getDescriptionBox().hasKeyboardFocus (true)) << "the description takes the focus";

    c.getNameBox().grabKeyboardFocus();
    EXPECT_FALSE (c.getNameBox().keyPressed (juce::KeyPress (0, {}, 'x')));
    EXPECT_EQ (c.getNameBox().getText(), "Pad");

    c.getDescriptionBox().setText ("new");
    pressKey (c, juce::KeyPress::returnKey);
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].name, "Pad");
    EXPECT_EQ (saved[0].description, "new");
}

TEST_F (MetaPlateTest, AnEmptyEditableNameKeepsTheCardOpen)
{
    auto& c = show ("Save preset", true, { "Pad", "User", {}, "" });
    c.getNameBox().setText ("   ");
    c.getDescriptionBox().grabKeyboardFocus();
    c.commit();
    EXPECT_TRUE (saved.empty());
    EXPECT_FALSE (c.isClosed());
    EXPECT_TRUE (c.getNameBox().hasKeyboardFocus (true));

    auto& fixed = show ("Edit preset", false, { "", "User", {}, "" });
    fixed.commit();
    EXPECT_EQ (saved.size(), 1u) << "a fixed name is never tested";
}

TEST_F (MetaPlateTest, TagEntryKeys)
{
    auto& c = show ("Save preset", true, { "Pad", "User", {}, "" });
    click (c, { c.tagRowArea().getRight() - 4.0f, c.tagRowArea().getCentreY() });
    ASSERT_TRUE (c.getTagEntry().hasKeyboardFocus (true));

    // Tab takes the completion: "dr" -> "drive", then "drums" (drive is a chip now).
    type (c.getTagEntry(), "dr");
    ASSERT_TRUE (isOpen());
    EXPECT_EQ (c.tagSuggestion(), "drive");
    pressKey (c.getTagEntry(), juce::KeyPress::tabKey);
    type (c.getTagEntry(), "dr");
    ASSERT_TRUE (isOpen());
    EXPECT_EQ (c.tagSuggestion(), "drums");
    pressKey (c.getTagEntry(), juce::KeyPress::tabKey);
    ASSERT_TRUE (isOpen());
    EXPECT_EQ (c.getChips(), juce::StringArray ({ "drive", "drums" }));
    type (c.getTagEntry(), "dr");
    ASSERT_TRUE (isOpen());
    EXPECT_EQ (c.tagSuggestion(), "") << "both taken";
    pressKey (c.getTagEntry(), juce::KeyPress::tabKey);
    ASSERT_TRUE (isOpen());
    EXPECT_EQ (c.getTagEntry().getText(), "dr");

    // Escape in a non-empty entry only clears it; Return in a non-empty one adds it.
    pressKey (c.getTagEntry(), juce::KeyPress::escapeKey);
    ASSERT_TRUE (isOpen()) << "Escape in a non-empty entry closed the card";
    EXPECT_EQ (c.getTagEntry().getText(), "");
    type (c.getTagEntry(), "Night");
    pressKey (c.getTagEntry(), juce::KeyPress::returnKey);
    ASSERT_TRUE (isOpen()) << "Return in a non-empty entry closed the card";
    EXPECT_EQ (c.getChips(), juce::StringArray ({ "drive", "drums", "night" }));
    EXPECT_TRUE (saved.empty());
    EXPECT_TRUE (c.getTagEntry().hasKeyboardFocus (true)) << "the entry stays open for the next tag";

    // A click on a chip removes it.
    click (c, c.tagRowLayout().rects[1].getCentre());
    EXPECT_EQ (c.getChips(), juce::StringArray ({ "drive", "night" }));

    // Return in the empty entry saves the card.
    pressKey (c.getTagEntry(), juce::KeyPress::returnKey);
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].tags, juce::StringArray ({ "drive", "night" }));
}

TEST_F (MetaPlateTest, ACommaTakesOnlyTheTextBeforeItWhateverTheTiming)
{
    // "punchy," then "warm," at 20 keys a second: the entry reports its changes on the
    // message loop, so keys typed between two runs of the loop arrive together, and a
    // comma may arrive with the letters after it. Each row splits the typing into the
    // batches that reach the entry between two runs of the loop.
    const std::vector<std::vector<juce::String>> timings {
        { "p", "u", "n", "c", "h", "y", ",", "w", "a", "r", "m", "," }, // every key on its own
        { "punchy", ",w", "arm", "," },                                 // the comma with the next letter
        { "punchy,wa", "rm," },                                         // with the next two
        { "punchy,warm," },                                             // everything at once
        { "punchy", ", w", "arm, " },                                   // spaces around the commas
    };

    for (const auto& batches : timings)
    {
        auto& c = show ("Save preset", true, { "Pad", "User", {}, "" });
        click (c, { c.tagRowArea().getRight() - 4.0f, c.tagRowArea().getCentreY() });
        ASSERT_TRUE (c.getTagEntry().hasKeyboardFocus (true));

        for (const auto& batch : batches)
        {
            for (auto key : batch)
                c.getTagEntry().keyPressed (juce::KeyPress (0, {}, key));

            pump (50);
            ASSERT_TRUE (isOpen());
        }

        const auto typed = juce::StringArray (batches.data(), (int) batches.size()).joinIntoString ("|");
        EXPECT_EQ (c.getChips(), juce::StringArray ({ "punchy", "warm" })) << typed;
        EXPECT_EQ (c.getTagEntry().getText().trim(), "") << typed;

        click (c, c.saveButtonArea().getCentre());
        ASSERT_EQ (saved.size(), 1u) << typed;
        EXPECT_EQ (saved[0].tags, juce::StringArray ({ "punchy", "warm" })) << typed;
        saved.clear();
        pump();
    }
}

TEST_F (MetaPlateTest, LettersAfterACommaStayInTheEntry)
{
    auto& c = show ("Save preset", true, { "Pad", "User", {}, "" });
    click (c, { c.tagRowArea().getRight() - 4.0f, c.tagRowArea().getCentreY() });

    for (auto key : juce::String ("dark,ro"))
        c.getTagEntry().keyPressed (juce::KeyPress (0, {}, key));
    pump (50);

    ASSERT_TRUE (isOpen());
    EXPECT_EQ (c.getChips(), juce::StringArray ({ "dark" }));
    EXPECT_EQ (c.getTagEntry().getText(), "ro");

    // Typing goes on at the end of what stayed.
    for (auto key : juce::String ("ck"))
        c.getTagEntry().keyPressed (juce::KeyPress (0, {}, key));
    pump (50);
    EXPECT_EQ (c.getTagEntry().getText(), "rock");
    EXPECT_EQ (c.collectValues().tags, juce::StringArray ({ "dark", "rock" }));
}

TEST_F (MetaPlateTest, EscapeInAnEmptyTagEntryClosesWithoutSaving)
{
    auto& c = show ("Save preset", true, { "Pad", "User", {}, "" });
    click (c, { c.tagRowArea().getRight() - 4.0f, c.tagRowArea().getCentreY() });
    pressKey (c.getTagEntry(), juce::KeyPress::escapeKey);
    EXPECT_TRUE (saved.empty());
    EXPECT_EQ (card.getComponent(), nullptr);
}

TEST_F (MetaPlateTest, LeavingTheTagEntryKeepsWhatWasTyped)
{
    auto& c = show ("Save preset", true, { "Pad", "User", {}, "" });
    click (c, { c.tagRowArea().getRight() - 4.0f, c.tagRowArea().getCentreY() });
    type (c.getTagEntry(), "Warm");
    ASSERT_TRUE (isOpen());
    ASSERT_TRUE (c.getTagEntry().hasKeyboardFocus (true));
    c.getDescriptionBox().grabKeyboardFocus();
    pump();
    ASSERT_TRUE (isOpen());
    EXPECT_FALSE (c.isTagEntryActive());
    EXPECT_FALSE (c.getTagEntry().isVisible());
    EXPECT_EQ (c.getChips(), juce::StringArray ({ "warm" }));
    EXPECT_EQ (c.getTagEntry().getText(), "") << "what became a chip is no longer pending";

    // So a chip removed afterwards stays removed.
    click (c, c.tagRowLayout().rects[0].getCentre());
    click (c, c.saveButtonArea().getCentre());
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].tags, juce::StringArray());
}

TEST_F (MetaPlateTest, ChipsThatDoNotFitAreCountedAndStillSaved)
{
    juce::StringArray many;
    for (int i = 0; i < 14; ++i)
        many.add ("tag" + juce::String (i));

    auto& c = show ("Save preset", true, { "Pad", "User", many, "" });
    const auto row = c.tagRowLayout();
    EXPECT_GT (row.chipsShown, 0);
    EXPECT_LT (row.chipsShown, 14);
    EXPECT_EQ (row.rects.size(), (size_t) row.chipsShown + 2);
    EXPECT_LE (row.rects.back().getRight(), c.tagRowArea().getRight() - 5.0f) << "the add-tag button stays inside the row";

    click (c, c.saveButtonArea().getCentre());
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].tags, many);
}

TEST_F (MetaPlateTest, DeletingTheViewDeletesTheCardWithoutSaving)
{
    auto owner = std::make_unique<juce::Component>();
    owner->setBounds (0, 0, 600, 400);
    juce::Component::SafePointer<velk::PresetMetaPlate> lone =
        velk::showPresetMetaPlate (*owner, "Save preset", true, { "Pad", "User", {}, "" }, makeOptions(),
                                   [this] (const Values& v) { saved.push_back (v); }, 1.0f);
    ASSERT_NE (lone.getComponent(), nullptr);
    EXPECT_EQ (lone->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

    owner.reset();
    EXPECT_EQ (lone.getComponent(), nullptr) << "deleted at once";
    EXPECT_TRUE (saved.empty());
    pump();
}

TEST_F (MetaPlateTest, HoverFollowsTheMouse)
{
    auto& c = show ("Save preset", true, { "Pad", "User", { "air" }, "" });
    struct Case { juce::Point<float> at; int hover; };
    for (const auto& k : { Case { c.saveButtonArea().getCentre(), 1 }, Case { c.cancelButtonArea().getCentre(), 2 },
                           Case { c.tagRowLayout().rects.back().getCentre(), 3 }, Case { c.categoryFieldArea().getCentre(), 4 },
                           Case { c.tagRowLayout().rects[0].getCentre(), 10 }, Case { { 5.0f, 5.0f }, 0 } })
    {
        move (c, k.at);
        EXPECT_EQ (c.getHover(), k.hover);
    }
}
} // namespace
