// The browser and the metadata card rendered headless the way the editor shows
// them, saved as PNGs to look at, with pixel probes where a fault would show.

#include "UiRig.h"
#include "support/HeadlessWindow.h"

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "ui/look/GlassOverlay.h"
#include "ui/look/Theme.h"
#include "ui/presets/PresetAdapter.h"
#include "ui/presets/PresetMetaPlate.h"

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
    auto plain = renderComponent (*b);
    {
        juce::Image backed (juce::Image::ARGB, plain.getWidth(), plain.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (backed);
        g.fillAll (velk::theme::nightTint);
        g.drawImageAt (plain, 0, 0);
        plain = backed;
    }
    savePng (plain, "browser-1x");

    // The selected row carries the accent: its fill shows red over the dark list.
    const auto visible = b->visibleItems();
    int selectedIndex = -1;
    for (size_t i = 0; i < visible.size(); ++i)
        if (velk::PresetList::keyOf (*visible[i]) == b->getList().getSelectedKey())
            selectedIndex = (int) i;
    ASSERT_GE (selectedIndex, 0);
    const auto row = selectedIndex - b->getFirstRow();
    ASSERT_GE (row, 0);
    ASSERT_LT (row, b->rowsVisible());
    const auto pixel = plain.getPixelAt (700, 140 + 40 * row + 19);
    EXPECT_GT (pixel.getRed(), pixel.getGreen() + 20) << "the selected row is tinted with the accent";

    // Search that matches nothing: the hint, and no rows.
    b->getSearchBox().setText ("zzzz-nothing", true);
    savePng (renderComponent (rig.view), "browser-no-match");
    EXPECT_TRUE (b->visibleItems().empty());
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

    move (*card, card->saveButtonArea().getCentre());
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

    EXPECT_TRUE (card->getNameBox().hasKeyboardFocus (true)) << "the editable name takes the focus";
    savePng (renderComponent (view, 2.0f), "meta-card-save-2x-name-focus");

    click (*card, { card->tagRowArea().getRight() - 6.0f, card->tagRowArea().getCentreY() });
    EXPECT_TRUE (card->isTagEntryActive());
    EXPECT_TRUE (card->getTagEntry().hasKeyboardFocus (true));
    card->getTagEntry().setText ("dr", true);

    const auto row = card->tagRowLayout();
    EXPECT_LT (row.chipsShown, 9) << "not all nine chips fit";
    EXPECT_EQ (row.rects.size(), (size_t) row.chipsShown + 2) << "chips, overflow mark, entry";

    const auto withHint = renderComponent (view, 2.0f);
    savePng (withHint, "meta-card-save-2x-tag-entry");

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
    card->close();
    pump();
}
} // namespace
