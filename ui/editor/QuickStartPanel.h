#pragma once

#include "ui/look/GlassOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vindral::ui
{
/** The chooser that greets a new user: up to two rows of three tiles, one per
    quick-start factory preset, a START key that picks the selected tile, a BROWSE
    ALL key and a "Show at start-up" toggle. 1100 by 470; the editor shows it inside
    a glass overlay.

    The panel holds no preset data and loads nothing itself: it gets its tiles, the
    initially selected tile, its callbacks and an optional logo, and reports choices
    through the callbacks. A pick always ends with `close`. Message thread only. */
class QuickStartPanel : public juce::Component
{
public:
    /** One tile. */
    struct Tile
    {
        juce::String title;       ///< the preset name in upper case
        juce::String description;
        juce::String summary;     ///< one-line settings summary
        juce::String presetName;  ///< the factory preset a pick loads
    };

    /** The owner's side; each may be empty. */
    struct Callbacks
    {
        std::function<void (const juce::String& presetName)> pick;
        std::function<void()> browseAll;
        std::function<void()> close;
        std::function<bool()> getShowAtStartup;
        std::function<void (bool)> setShowAtStartup;
    };

    /** The toggle's look: a rounded box with a tick; everything else is JUCE's V4. */
    class Check : public juce::LookAndFeel_V4
    {
    public:
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                          bool isEnabled, bool highlighted, bool down) override;
    };

    static constexpr int panelWidth = 1100;
    static constexpr int panelHeight = 470;

    /** `selected` is clamped to the tiles. The toggle starts as getShowAtStartup()
        says, or on when there is no such callback. */
    QuickStartPanel (std::vector<Tile> tiles, int selected, Callbacks callbacks, std::unique_ptr<juce::Drawable> logo);
    ~QuickStartPanel() override;

    /** Tile i's rectangle: three to a row, 334 by 128, 352 and 146 apart. */
    static juce::Rectangle<int> tileBounds (int index);

    /** The index of the tile whose rectangle holds the point, or -1. */
    int tileAt (juce::Point<int> position) const;

    /** Picks the selected tile (when there is one and `pick` is set), then closes. */
    void pickSelected();

    int getSelected() const noexcept { return selected; }
    const std::vector<Tile>& getTiles() const noexcept { return tiles; }

    juce::Button& getStartButton() noexcept { return startButton; }
    juce::Button& getBrowseAllButton() noexcept { return browseAllButton; }
    juce::ToggleButton& getShowAtStartupToggle() noexcept { return showAtStartupToggle; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void select (int index);

    std::vector<Tile> tiles;
    int selected = 0;
    Callbacks callbacks;
    std::unique_ptr<juce::Drawable> logo;
    velk::GlassButton browseAllButton { "BROWSE ALL" };
    velk::GlassButton startButton { "START" };
    juce::ToggleButton showAtStartupToggle { "Show at start-up" };
    Check check;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickStartPanel)
};

/** The tiles of the quick-start list, in its order: title, description, the
    summary that `summaryFor` gives for the preset's name, and the name. */
std::vector<QuickStartPanel::Tile> quickStartTiles (const std::function<juce::String (const juce::String& presetName)>& summaryFor);

/** The index of the last tile of the named preset, or 0 when none is. */
int quickStartSelection (const std::vector<QuickStartPanel::Tile>& tiles, const juce::String& currentPresetName);
} // namespace vindral::ui
