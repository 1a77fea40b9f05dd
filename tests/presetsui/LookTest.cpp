// The browser and the metadata card rendered headless the way the editor shows
// them, saved as PNGs to look at, with pixel probes where a fault would show.

#include "UiRig.h"
#include "support/HeadlessWindow.h"

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"
#include "ui/look/GlassOverlay.h"
#include "ui/look/Theme.h"
#include "ui/presets/PresetAdapter.h"
#include "ui/presets/PresetMetaPlate.h"

#include <cmath>

using namespace kalvex::test;

namespace
{
/** A stand-in for the editor's view: a dark panel with some bright shapes, so the
    blur behind the glass shows. On the desktop it is a headless window, where the
    card's fields take the keyboard focus whatever other windows do. */
struct View : HeadlessWindow
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xFF1B2B2E));
        g.setColour (velk::theme::gold);
        g.fillEllipse (120.0f, 140.0f, 160.0f, 160.0f);
        g.setColour (velk::theme::sage);
        g.fillRect (560, 90, 300, 220);
        g.setColour (velk::theme::creamTint);
        g.setFont (40.0f);
        g.drawText ("KALVEX EQ", 0, 400, 1000, 80, juce::Justification::centred);
    }
};

/** How many pixels of the area are at least this bright (perceived, 0..1): the light
    text and marks on the dark glass. */
int brightPixels (const juce::Image& image, juce::Rectangle<int> area, float minimum = 0.5f)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getPerceivedBrightness() >= minimum ? 1 : 0;
    return count;
}

/** How many pixels of the area are within the tolerance of the colour, channel by channel. */
int pixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                             && std::abs (p.getBlue() - colour.getBlue()) <= tolerance
                         ? 1 : 0;
        }
    return count;
}

/** How many pixels of the area are warm (red above blue by the margin): gold and brick. */
int warmPixels (const juce::Image& image, juce::Rectangle<int> area, int margin = 40)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += p.getRed() > p.getBlue() + margin ? 1 : 0;
        }
    return count;
}

void writeUserPreset (const juce::String& name, const juce::String& category, const juce::StringArray& tags,
                      const juce::String& description, std::initializer_list<std::pair<const char*, double>> values)
{
    velk::presets::Preset p;
    p.name = name;
    p.meta.category = category;
    p.meta.tags = tags;
    p.meta.description = description;
    for (const auto& [id, v] : values)
        p.values.set (id, v);
    velk::presets::presetsFolder().createDirectory();
    ASSERT_TRUE (velk::presets::writePresetFile (velk::presets::presetsFolder().getChildFile (name + ".kalvex"), p));
}

/** The editor's overlay over a 1000 by 540 view, holding the given content at the
    overlay scale the editor uses. */
struct OverlayOnView
{
    OverlayOnView (std::unique_ptr<juce::Component> content, juce::Point<int> size)
    {
        view.setBounds (0, 0, 1000, 540);
        overlay = std::make_unique<velk::GlassOverlay> (view, std::move (content), size, [] {});
        view.addAndMakeVisible (*overlay);
        const auto e = std::min ({ 976.0f / (float) size.x, 528.0f / (float) size.y, 0.8228571f });
        overlay->setBounds (0, 0, juce::roundToInt (1000.0f / e), juce::roundToInt (540.0f / e));
        overlay->setTransform (juce::AffineTransform::scale (e));
    }

    View view;
    std::unique_ptr<velk::GlassOverlay> overlay;
};

class LookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests in one process share the folders and settings: start each from nothing.
        velk::presets::presetsFolder().deleteRecursively();
        namespace keys = velk::settings::keys;
        for (const auto* key : { keys::favourites, keys::recentPresets, keys::hiddenPresets })
            velk::presets::writeList (key, {});
        velk::presets::setShowHidden (false);

        velk::setGlassAccentColour (velk::theme::brick);
        velk::setGlassStrength (0.86f);
    }

    void TearDown() override
    {
        velk::setGlassAccentColour (velk::theme::gold);
        velk::setGlassStrength (0.55f);
    }

    KalvexProcessor processor;
};

TEST_F (LookTest, BrowserInTheEditorsOverlay)
{
    writeUserPreset ("Bright Lead", "User", { "lead", "bright" }, "Air on top, a little drive.",
                     { { "a12k", 3.5 }, { "a5k", 1.5 }, { "drive", 2.0 }, { "preamp", 2.0 } });
    writeUserPreset ("Kick Weight", "Drums", { "kick" }, "", { { "a50", 4.0 }, { "hpf", 1.0 }, { "preamp", 0.0 } });
    writeUserPreset ("Vocal Shine", "Vocals", { "vocal", "air", "warm" }, "Smooth top end for lead vocals",
                     { { "a2k", -1.5 }, { "a12k", 2.0 }, { "mix", 80.0 }, { "stereo", 2.0 } });

    velk::presets::setFavourites ({ "U:Vocal Shine", "F:" + kalvex::factoryPresets()[3].name });
    velk::presets::addRecent (true, "Kick Weight");

    auto callbacks = vindral::ui::presetCallbacks (processor);
    bool keepOpen = false;
    callbacks.load = [] (const velk::PresetBrowser::Item&) {};
    callbacks.close = [] {};
    callbacks.saveAs = [] {};
    callbacks.editMeta = [] (const velk::PresetBrowser::Item&) {};
    callbacks.getKeepOpen = [&keepOpen] { return keepOpen; };
    callbacks.setKeepOpen = [&keepOpen] (bool on) { keepOpen = on; };
    callbacks.currentKey = [] { return juce::String ("U:Vocal Shine"); };

    auto browser = std::make_unique<velk::PresetBrowser> (std::move (callbacks));
    auto* b = browser.get();
    OverlayOnView rig (std::move (browser), { 1180, 560 });

    ASSERT_EQ (b->getBounds(), rig.overlay->getContentBounds());
    EXPECT_EQ (b->getList().getSelectedKey(), "U:Vocal Shine");

    move (*b, { 600.0f, 140.0f + 40.0f * 4 + 10.0f }); // hover the fifth row
    const auto picture = renderComponent (rig.view, 2.0f);
    savePng (picture, "browser-overlay-2x");

    // The browser alone at 1:1 on the glass tint, to check row, chip and column placement.
    const auto onGlass = [b]
    {
        const auto alone = renderComponent (*b);
        juce::Image backed (juce::Image::ARGB, alone.getWidth(), alone.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (backed);
        g.fillAll (velk::theme::nightTint);
        g.drawImageAt (alone, 0, 0);
        return backed;
    };
    const auto plain = onGlass();
    savePng (plain, "browser-1x");

    // The list ends with the three user presets, the current one in the last of the
    // eight rows (it cannot scroll further), the fifth row under the mouse.
    const auto visible = b->visibleItems();
    ASSERT_EQ (visible.size(), 63u);
    ASSERT_EQ (b->rowsVisible(), 8);
    ASSERT_EQ (b->getFirstRow(), 55);
    ASSERT_EQ (visible[62]->name, "Vocal Shine");
    const auto rowY = [] (int row) { return 140 + 40 * row; };
    const auto rowArea = [&] (int row, int x, int width) { return juce::Rectangle<int> (x, rowY (row), width, 38); };

    // The selected row carries the accent: its fill shows red over the dark list; the
    // row under the mouse is lighter than the rows around it.
    const auto pixel = plain.getPixelAt (700, rowY (7) + 19);
    EXPECT_GT (pixel.getRed(), pixel.getGreen() + 20) << "the selected row is tinted with the accent";
    EXPECT_EQ (warmPixels (plain, rowArea (6, 300, 840)), 0) << "only the selected row";
    const auto shade = [&] (int row) { return plain.getPixelAt (265, rowY (row) + 19).getPerceivedBrightness(); };
    EXPECT_GT (shade (4), shade (3) + 0.02f) << "the hovered row";
    EXPECT_NEAR (shade (3), shade (5), 0.01f);

    // The title, the column headings (with the chip column's "PREAMP") and the chips'
    // labels and counts are written.
    EXPECT_GT (brightPixels (plain, { 28, 22, 120, 22 }), 40) << "PRESETS";
    for (const auto x : { 300, 584, 736, 855 })
        EXPECT_GT (brightPixels (plain, { x, 108, 60, 26 }), 20) << "a heading at " << x;
    EXPECT_GT (brightPixels (plain, { 40, 108, 60, 29 }), 40) << "the chip All";
    EXPECT_GT (brightPixels (plain, { 196, 108, 30, 29 }), 20) << "its count, right-aligned";
    EXPECT_EQ (brightPixels (plain, { 100, 108, 80, 29 }), 0) << "between label and count";

    // Stars: gold for the favourite, none for the others.
    EXPECT_GT (pixelsLike (plain, rowArea (7, 262, 34), velk::theme::gold, 40), 10) << "the favourite's star";
    EXPECT_EQ (pixelsLike (plain, rowArea (6, 262, 34), velk::theme::gold, 40), 0);
    EXPECT_GT (brightPixels (plain, rowArea (6, 262, 34), 0.3f), 5) << "an empty star";

    // The chip column in the adapter's looks: IRON, OFF, CLEAN, each pill filled opaque.
    EXPECT_EQ (plain.getPixelAt (739, rowY (5) + 19), velk::theme::brick) << "Bright Lead: IRON";
    EXPECT_EQ (plain.getPixelAt (739, rowY (6) + 19), velk::theme::moss) << "Kick Weight: OFF";
    EXPECT_EQ (plain.getPixelAt (739, rowY (7) + 19), velk::theme::sage) << "Vocal Shine: CLEAN";

    // Names, categories and summaries in their columns.
    for (const auto x : { 300, 584, 855 })
        EXPECT_GT (brightPixels (plain, rowArea (6, x, 60)), 30) << "row 6 at " << x;

    // The scroll bar's thumb at the end of its track: 63 items in 8 rows.
    const auto thumbTop = 140.0f + (320.0f - 320.0f * 8.0f / 63.0f);
    EXPECT_GT (plain.getPixelAt (1149, juce::roundToInt (thumbTop) + 5).getPerceivedBrightness(),
               plain.getPixelAt (1143, juce::roundToInt (thumbTop) + 5).getPerceivedBrightness() + 0.05f);
    EXPECT_NEAR (plain.getPixelAt (1149, juce::roundToInt (thumbTop) - 5).getPerceivedBrightness(),
                 plain.getPixelAt (1143, juce::roundToInt (thumbTop) - 5).getPerceivedBrightness(), 0.02f)
        << "nothing above the thumb";

    // The footer: the selected preset's description and, below it, its tags; not the
    // long line of counts (which would reach x 330).
    const auto describesTheSelection = [] (const juce::Image& image)
    {
        EXPECT_GT (brightPixels (image, { 28, 512, 200, 16 }), 60) << "the description";
        EXPECT_GT (brightPixels (image, { 28, 535, 120, 5 }, 0.45f), 10) << "the tags";
        EXPECT_EQ (brightPixels (image, { 330, 500, 190, 40 }, 0.45f), 0) << "no counts";
    };
    describesTheSelection (plain);

    // In the overlay, at 2x: the title and the selected row where the card shows the browser.
    const auto inPicture = [&] (juce::Rectangle<int> area)
    { return (rig.view.getLocalArea (b, area.toFloat()) * 2.0f).toNearestInt(); };
    EXPECT_GT (brightPixels (picture, inPicture ({ 28, 22, 120, 22 })), 80) << "PRESETS";
    EXPECT_GT (warmPixels (picture, inPicture (rowArea (7, 600, 200)), 20), 10000) << "the selected row";
    EXPECT_EQ (warmPixels (picture, inPicture (rowArea (6, 600, 200)), 20), 0);

    // Search that matches nothing: the hint, and no rows, no scroll bar.
    b->getSearchBox().setText ("zzzz-nothing", true);
    const auto empty = onGlass();
    savePng (renderComponent (rig.view), "browser-no-match");
    EXPECT_TRUE (b->visibleItems().empty());
    EXPECT_GT (brightPixels (empty, { 600, 170, 200, 20 }), 40) << "No presets match";
    EXPECT_EQ (brightPixels (empty, { 262, 230, 880, 250 }, 0.3f), 0) << "no rows below the hint";
    EXPECT_EQ (warmPixels (empty, { 262, 140, 880, 320 }), 0) << "no selected row";
    EXPECT_EQ (brightPixels (empty, { 1144, 140, 10, 320 }, 0.3f), 0) << "no scroll bar";
    describesTheSelection (empty);
}

TEST_F (LookTest, MetadataCardOverTheView)
{
    View view;
    view.setBounds (0, 0, 1000, 540);

    velk::PresetMetaPlate::Options options;
    options.categories = { "User", "Vocals", "Drums", "Bass", "Instruments", "Mix Bus", "Creative" };
    options.knownTags = kalvex::factoryTags();

    velk::PresetMetaPlate::Values values { "Vocal Shine", "Vocals", { "vocal", "air", "warm", "smooth" },
                                           "Smooth top end for lead vocals" };

    juce::Component::SafePointer<velk::PresetMetaPlate> card =
        velk::showPresetMetaPlate (view, "Edit preset", false, values, std::move (options), {}, 10.0f / 9.0f);
    ASSERT_NE (card.getComponent(), nullptr);
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (0, 0, 900, 486));
    ASSERT_TRUE (card->getBackground().isValid()) << "blurred snapshot behind the card";
    EXPECT_EQ (card->getBackground().getWidth(), 500);

    const auto picture = renderComponent (view, 1.0f);
    savePng (picture, "meta-card-edit");

    // The card's face is darker than the bright shapes of the view it covers, and
    // the view outside it is veiled: the gold disc at (200, 220) shows darker.
    const auto disc = picture.getPixelAt (200, 220);
    EXPECT_LT (disc.getRed(), velk::theme::gold.getRed());
    EXPECT_GT (disc.getRed(), 40) << "still visible through the veil";

    // Areas of the card (in its coordinates, from its origin) where the picture shows them.
    const auto origin = card->cardOrigin().toFloat();
    const auto inPicture = [&] (juce::Rectangle<float> area, float scale = 1.0f)
    { return (view.getLocalArea (card.getComponent(), area) * scale).toNearestInt(); };
    const auto inCard = [&] (float x, float y, float w, float h) { return inPicture (juce::Rectangle<float> (x, y, w, h) + origin); };

    // The title, the four labels and the fixed name are written; the sage shape of the
    // view (560..860, 90..310) shows through the card only blurred and darkened.
    EXPECT_GT (brightPixels (picture, inCard (34, 24, 150, 18)), 60) << "EDIT PRESET";
    for (const auto& [x, y, w] : { std::tuple { 34.0f, 64.0f, 30.0f }, { 298.0f, 64.0f, 50.0f }, { 34.0f, 122.0f, 25.0f },
                                   { 34.0f, 180.0f, 70.0f } })
        EXPECT_GT (brightPixels (picture, inCard (x, y, w, 12), 0.45f), 10) << "the label at " << x << ", " << y;
    EXPECT_GT (brightPixels (picture, inCard (44, 81, 100, 30), 0.45f), 40) << "the name";
    EXPECT_EQ (brightPixels (picture, inCard (360, 53, 80, 9), 0.45f), 0) << "the card's face, not the view's shape";

    // The category with its wheat "▾"; the four chips with their texts; the dashed
    // add-tag button after them.
    EXPECT_GT (brightPixels (picture, inCard (308, 81, 60, 30)), 40) << "Vocals";
    EXPECT_GT (warmPixels (picture, inCard (428, 88, 14, 16)), 10) << "the wheat arrow";
    const auto row = card->tagRowLayout();
    ASSERT_EQ (row.chipsShown, 4);
    ASSERT_EQ (row.rects.size(), 5u) << "four chips, no overflow mark, the add-tag button";
    for (int i = 0; i < row.chipsShown; ++i)
        EXPECT_GT (brightPixels (picture, inPicture (row.rects[(size_t) i].reduced (4.0f, 3.0f)), 0.45f), 15) << "chip " << i;
    EXPECT_GT (brightPixels (picture, inPicture (row.rects.back()), 0.3f), 20) << "+ ADD TAG";

    // No field has the focus (the view is not on the screen): no gold outline; SAVE is
    // the primary button (gold outline, wheat label), CANCEL is not.
    for (const auto& field : { inCard (34, 81, 250, 30), inCard (298, 81, 148, 30), inCard (34, 139, 412, 30), inCard (34, 197, 412, 30) })
        EXPECT_EQ (warmPixels (picture, field.withHeight (3)), 0) << "an unfocused field's top edge";
    EXPECT_GT (warmPixels (picture, inPicture (card->saveButtonArea())), 40) << "SAVE";
    EXPECT_EQ (warmPixels (picture, inPicture (card->cancelButtonArea())), 0) << "CANCEL";

    // The four screw heads in the corners.
    for (const auto& [x, y] : { std::pair { 17.0f, 17.0f }, { 463.0f, 17.0f }, { 17.0f, 279.0f }, { 463.0f, 279.0f } })
        EXPECT_GT (brightPixels (picture, inCard (x - 6, y - 6, 12, 12), 0.6f), 20) << "the screw at " << x << ", " << y;

    // Hovering SAVE brightens its face.
    const auto face = inPicture (card->saveButtonArea().withWidth (6.0f).reduced (0.0f, 8.0f).translated (3.0f, 0.0f));
    const auto faceBrightness = [&face] (const juce::Image& image)
    {
        float sum = 0.0f;
        for (int y = face.getY(); y < face.getBottom(); ++y)
            for (int x = face.getX(); x < face.getRight(); ++x)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();
        return sum / (float) juce::jmax (1, face.getWidth() * face.getHeight());
    };
    move (*card, card->saveButtonArea().getCentre());
    EXPECT_EQ (card->getHover(), 1);
    EXPECT_GT (faceBrightness (renderComponent (view, 1.0f)), faceBrightness (picture) + 0.02f) << "the hovered SAVE";
    savePng (renderComponent (view, 2.0f), "meta-card-edit-2x-hover-save");
    card->close();
    pump();
}

TEST_F (LookTest, SaveCardWithTagEntryAndOverflow)
{
    // On the desktop, so the fields really take the keyboard focus.
    View view;
    view.show ({ 0, 0, 1000, 540 });

    velk::PresetMetaPlate::Options options;
    options.knownTags = { "drums", "drive", "dark" };

    velk::PresetMetaPlate::Values values { "My preset", "User",
                                           { "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" }, "" };

    juce::Component::SafePointer<velk::PresetMetaPlate> card =
        velk::showPresetMetaPlate (view, "Save preset", true, values, std::move (options), {}, 10.0f / 9.0f);
    ASSERT_NE (card.getComponent(), nullptr);

    // Card areas (from its origin) where the 2x picture shows them; a field's gold
    // focus ring lies on its edges.
    const auto origin = card->cardOrigin().toFloat();
    const auto inPicture = [&] (juce::Rectangle<float> area)
    { return (view.getLocalArea (card.getComponent(), area) * 2.0f).toNearestInt(); };
    const auto edgeOf = [&] (float x, float y, float w, float h)
    { return inPicture (juce::Rectangle<float> (x, y, w, h).expanded (1.5f).withHeight (3.0f) + origin); };
    const auto nameEdge = edgeOf (34, 81, 250, 30), tagRowEdge = edgeOf (34, 139, 412, 30),
               descriptionEdge = edgeOf (34, 197, 412, 30);

    EXPECT_TRUE (card->getNameBox().hasKeyboardFocus (true)) << "the editable name takes the focus";
    const auto nameFocused = renderComponent (view, 2.0f);
    savePng (nameFocused, "meta-card-save-2x-name-focus");
    EXPECT_GT (warmPixels (nameFocused, nameEdge), 300) << "the focused name's gold ring";
    EXPECT_EQ (warmPixels (nameFocused, tagRowEdge), 0);
    EXPECT_EQ (warmPixels (nameFocused, descriptionEdge), 0);

    click (*card, { card->tagRowArea().getRight() - 6.0f, card->tagRowArea().getCentreY() });
    EXPECT_TRUE (card->isTagEntryActive());
    EXPECT_TRUE (card->getTagEntry().hasKeyboardFocus (true));
    card->getTagEntry().setText ("dr", true);

    const auto row = card->tagRowLayout();
    EXPECT_LT (row.chipsShown, 9) << "not all nine chips fit";
    EXPECT_EQ (row.rects.size(), (size_t) row.chipsShown + 2) << "chips, overflow mark, entry";

    const auto withHint = renderComponent (view, 2.0f);
    savePng (withHint, "meta-card-save-2x-tag-entry");

    // The focus ring moved to the tag row; the entry has its own gold outline; the
    // overflow mark counts the chips that do not fit.
    EXPECT_GT (warmPixels (withHint, tagRowEdge), 300) << "the tag row's gold ring";
    EXPECT_EQ (warmPixels (withHint, nameEdge), 0);
    const auto entry = row.rects.back();
    EXPECT_GT (warmPixels (withHint, inPicture (entry.withHeight (2.0f))), 60) << "the entry's outline";
    EXPECT_GT (brightPixels (withHint, inPicture (row.rects[(size_t) row.chipsShown]), 0.4f), 20) << "the overflow mark";

    // The completion stays inside the tag row: right of it, out to the card's edge,
    // the picture is the same as with nothing to complete.
    card->getTagEntry().setText ("zz", true);
    const auto withoutHint = renderComponent (view, 2.0f);
    const auto rowInPicture = view.getLocalArea (card.getComponent(), card->tagRowArea()) * 2.0f;
    const auto rowRight = juce::roundToInt (rowInPicture.getRight()) + 2;
    const auto rowTop = juce::roundToInt (rowInPicture.getY());
    int differing = 0;

    for (int y = rowTop; y < juce::roundToInt (rowInPicture.getBottom()); ++y)
        for (int x = rowRight; x < rowRight + 120; ++x)
            differing += withHint.getPixelAt (x, y) != withoutHint.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0) << "the completion is drawn past the tag row";

    // Where it is drawn: in the entry, right of the typed text.
    const auto hintArea = inPicture (entry.withLeft (entry.getCentreX()).reduced (0.0f, 4.0f));
    EXPECT_GT (brightPixels (withHint, hintArea, 0.4f), 60) << "the completion";
    EXPECT_EQ (brightPixels (withoutHint, hintArea, 0.4f), 0) << "nothing to complete";
    card->close();
    pump();
}
} // namespace
