/*
 * Draws the quick-start chooser and turns mouse and key input into one selected tile, which
 * reaches the owner only when it is picked. Hovering, pressing and the arrow keys go through
 * select(), which just moves the highlight. START, Return and a double click go through
 * pickSelected(), which calls `pick` and then `close`. tileBounds() is the one source of tile
 * geometry for both painting and hit testing, so the picture and the mouse cannot drift apart.
 * quickStartTiles() and quickStartSelection() prepare the list and the index that the constructor
 * takes.
 */
#include "ui/editor/QuickStartPanel.h"

#include "core/factory/FactoryPresets.h"
#include "ui/look/DrawingParts.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

namespace vindral::ui
{
namespace
{
// The third column ends at 30 + 2 * 352 + 334 = 1068 of the panel's 1100, and the second row at
// 112 + 146 + 128 = 386, above the keys at 412. A third row would start at 404 and run into the
// keys, so six tiles are the most that fit.
constexpr int tileColumns = 3;
constexpr int tileWidth = 334, tileHeight = 128;
constexpr int tileStepX = 352, tileStepY = 146;
constexpr int tilesLeft = 30, tilesTop = 112;
constexpr int textInset = 22, textWidth = 294;
constexpr float tileCorner = 6.0f;
constexpr float tileTitleY = 18.0f, tileTitleHeight = 30.0f;       ///< from the tile's top
constexpr int tileDescriptionY = 52, tileDescriptionHeight = 22;  ///< from the tile's top
constexpr int tileSummaryY = 86, tileSummaryHeight = 20;          ///< from the tile's top

/** The header band, logo and texts above the tiles, and the row of keys below them. */
constexpr float headerCentreX = 550.0f, headerHeight = 60.0f;
constexpr float logoX = 30.0f, logoY = 16.0f, logoWidth = 122.0f, logoHeight = 49.0f;
constexpr float fallbackTitleY = 22.0f, fallbackTitleHeight = 40.0f;
constexpr float headingX = 176.0f, headingY = 26.0f, headingHeight = 32.0f;
constexpr float introX = 30.0f, introY = 72.0f, introHeight = 24.0f;
constexpr float reopenHintX = 490.0f, reopenHintY = 419.0f, reopenHintHeight = 24.0f;
constexpr int toggleX = 26, toggleY = 418, toggleWidth = 200, toggleHeight = 26;
constexpr int keysY = 412, keyHeight = 38;
constexpr int startX = 960, startWidth = 110;
constexpr int browseAllWidth = 152, browseAllOffset = 164;  ///< BROWSE ALL ends 12 units before START

bool hasShiftCtrlOrAlt (const juce::ModifierKeys& mods)
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
}
} // namespace

//==============================================================================
void QuickStartPanel::Check::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                          bool ticked, bool, bool highlighted, bool)
{
    // One unit is kept free on each side for the outline; the clamp stops a tiny box from getting
    // a negative size.
    const juce::Rectangle<float> b (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));

    g.setColour (ticked ? velk::theme::brick : juce::Colours::white.withAlpha (highlighted ? 0.18f : 0.10f));
    g.fillRoundedRectangle (b, 3.0f);

    if (! ticked)
    {
        // The cast picks the byte overload of withAlpha (0x59 of 255 is about 35 %); a plain int
        // would be ambiguous between the byte and float versions.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        g.drawRoundedRectangle (b, 3.0f, 1.0f);
        return;
    }

    // The tick's corners are fractions of the box, so it scales along. In a 20 by 20 box it runs
    // from (4.8, 10) down to (8.6, 14.6) and up to (16, 5.4).
    juce::Path tick;
    tick.startNewSubPath (b.getX() + 0.24f * b.getWidth(), b.getY() + 0.5f * b.getHeight());
    tick.lineTo (b.getX() + 0.43f * b.getWidth(), b.getBottom() - 0.27f * b.getHeight());
    tick.lineTo (b.getRight() - 0.2f * b.getWidth(), b.getY() + 0.27f * b.getHeight());

    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
QuickStartPanel::QuickStartPanel (std::vector<Tile> tilesToShow, int selectedIndex, Callbacks callbacksToUse,
                                  std::unique_ptr<juce::Drawable> logoToDraw)
    : tiles (std::move (tilesToShow)),
      selected (juce::jlimit (0, juce::jmax (0, (int) tiles.size() - 1), selectedIndex)),
      callbacks (std::move (callbacksToUse)),
      logo (std::move (logoToDraw))
{
    startButton.accent = true;
    // The click flips the state before onClick runs, so the handler below reads the new value and
    // not the old one.
    showAtStartupToggle.setClickingTogglesState (true);

    setWantsKeyboardFocus (true);
    showAtStartupToggle.setLookAndFeel (&check);
    showAtStartupToggle.setColour (juce::ToggleButton::textColourId, velk::theme::creamTint);
    // Set without notification: showing the stored choice must not count as the user changing it.
    showAtStartupToggle.setToggleState (callbacks.getShowAtStartup ? callbacks.getShowAtStartup() : true,
                                        juce::dontSendNotification);

    showAtStartupToggle.onClick = [this] {
        if (callbacks.setShowAtStartup)
            callbacks.setShowAtStartup (showAtStartupToggle.getToggleState());
    };
    browseAllButton.onClick = [this] {
        if (callbacks.browseAll)
            callbacks.browseAll();
    };
    startButton.onClick = [this] { pickSelected(); };

    addAndMakeVisible (browseAllButton);
    addAndMakeVisible (startButton);
    addAndMakeVisible (showAtStartupToggle);
    // Calls resized(), which gives the keys their places.
    setSize (panelWidth, panelHeight);
}

QuickStartPanel::~QuickStartPanel()
{
    // `check` is declared after the toggle and so is destroyed before it; the toggle must let go
    // of it first or it would hold a dead look-and-feel.
    showAtStartupToggle.setLookAndFeel (nullptr);
}

juce::Rectangle<int> QuickStartPanel::tileBounds (int index)
{
    // Column and row are the remainder and quotient by three. Index 4 gives column 1, row 1, so x
    // = 352 + 30 = 382 and y = 146 + 112 = 258.
    return { (index % tileColumns) * tileStepX + tilesLeft, (index / tileColumns) * tileStepY + tilesTop, tileWidth,
             tileHeight };
}

int QuickStartPanel::tileAt (juce::Point<int> position) const
{
    // The 18-unit gaps belong to no tile: x = 370 lies between tile 0, which ends at 364, and tile
    // 1, which starts at 382, and gives -1.
    for (int i = 0; i < (int) tiles.size(); ++i)
        if (tileBounds (i).contains (position))
            return i;
    return -1;
}

void QuickStartPanel::pickSelected()
{
    // The range check matters for an empty list, where the constructor's clamp still leaves
    // `selected` at 0. In that case nothing is picked and the panel only closes.
    if (selected >= 0 && selected < (int) tiles.size() && callbacks.pick)
        callbacks.pick (tiles[(size_t) selected].presetName);

    if (callbacks.close)
        callbacks.close();
}

// Does no range check of its own: callers pass a tileAt() result that is not -1, or an index
// already wrapped by the tile count. No callback runs here.
void QuickStartPanel::select (int index)
{
    selected = index;
    repaint();
}

//==============================================================================
void QuickStartPanel::resized()
{
    showAtStartupToggle.setBounds (toggleX, toggleY, toggleWidth, toggleHeight);
    startButton.setBounds (startX, keysY, startWidth, keyHeight);
    browseAllButton.setBounds (startButton.getX() - browseAllOffset, keysY, browseAllWidth, keyHeight);
}

void QuickStartPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto i = tileAt (e.getPosition());
    // Over a gap the last tile stays selected, and moves within the selected tile cause no
    // repaint.
    if (i >= 0 && i != selected)
        select (i);
}

void QuickStartPanel::mouseDown (const juce::MouseEvent& e)
{
    if (const auto i = tileAt (e.getPosition()); i >= 0)
        select (i);
}

void QuickStartPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The double click's first press has selected the tile already.
    if (tileAt (e.getPosition()) >= 0)
        pickSelected();
}

bool QuickStartPanel::keyPressed (const juce::KeyPress& key)
{
    const int n = (int) tiles.size();
    // Returning false leaves the key to other handlers. The test for an empty list must also come
    // before the arrow keys, which take a remainder by n.
    if (n == 0 || hasShiftCtrlOrAlt (key.getModifiers()))
        return false;

    // The arrows wrap round. Left adds n before the remainder because -1 % 6 is -1 in C++; from
    // tile 0 of six it gives (0 + 5) % 6 = 5, and right from tile 5 gives 0.
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
    {
        pickSelected();
        return true;
    }

    // With the two full rows of six tiles, three on is the other row whether going up or down.
    if (code == juce::KeyPress::leftKey)
        select ((selected + n - 1) % n);
    else if (code == juce::KeyPress::rightKey)
        select ((selected + 1) % n);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        select ((selected + tileColumns) % n);
    else
        return false;

    return true;
}

//==============================================================================
void QuickStartPanel::paint (juce::Graphics& g)
{
    using namespace velk;

    g.setGradientFill (juce::ColourGradient (theme::brick.withAlpha ((juce::uint8) 0x29), headerCentreX, 0.0f,
                                             theme::brick.withAlpha ((juce::uint8) 0), headerCentreX, headerHeight, false));
    g.fillRect (juce::Rectangle<int> (0, 0, panelWidth, (int) headerHeight));

    // The logo is fitted into its box, kept to the left and centred vertically; without one the
    // name is written in its place.
    if (logo != nullptr)
        logo->drawWithin (g, { logoX, logoY, logoWidth, logoHeight },
                          juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    else
        parts::drawLabel (g, "KALVEX EQ", logoX, fallbackTitleY, fallbackTitleHeight, 0, fonts::font (2, 34.0f, 0.04f),
                          theme::bone);

    parts::drawLabel (g, "QUICK START", headingX, headingY, headingHeight, 0, fonts::font (1, 22.0f, 0.18f), theme::creamTint);
    parts::drawLabel (g, "Pick a starting point. Every tile is a factory preset you can tweak and save.", introX, introY,
                      introHeight, 0, fonts::font (5, 14.0f, 0.0f), theme::pearlTint);

    for (int i = 0; i < (int) tiles.size(); ++i)
    {
        const auto& tile = tiles[(size_t) i];
        const auto r = tileBounds (i);
        const bool isSelected = i == selected;
        const auto x = (float) r.getX(), y = (float) r.getY();

        g.setColour (isSelected ? theme::indigo.withAlpha ((juce::uint8) 0xE0) : theme::midnight.withAlpha ((juce::uint8) 0xD0));
        g.fillRoundedRectangle (r.toFloat(), tileCorner);

        // Inset by half a unit so that the 1-unit line falls wholly inside the tile; the selected
        // tile's 1.5-unit line reaches 0.25 beyond the edge.
        const juce::Rectangle<float> rim (x + 0.5f, y + 0.5f, (float) tileWidth - 1.0f, (float) tileHeight - 1.0f);
        if (isSelected)
        {
            g.setColour (theme::brick);
            g.drawRoundedRectangle (rim, tileCorner, 1.5f);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1F));
            g.drawRoundedRectangle (rim, tileCorner, 1.0f);
        }

        parts::drawLabel (g, tile.title, x + (float) textInset, y + tileTitleY, tileTitleHeight, 0,
                          fonts::font (1, 21.0f, 0.1f), theme::creamTint);

        g.setColour (theme::creamTint.withAlpha ((juce::uint8) 0xD9));
        g.setFont (fonts::font (5, 14.0f, 0.0f));
        // One line only: text that is too long is squeezed to 90 % of its width at most, then
        // shortened.
        g.drawFittedText (tile.description,
                          { r.getX() + textInset, r.getY() + tileDescriptionY, textWidth, tileDescriptionHeight },
                          juce::Justification::centredLeft, 1, 0.9f);

        g.setColour (isSelected ? theme::bone : theme::hazeTint);
        g.setFont (fonts::font (5, 12.0f, 0.02f));
        g.drawFittedText (tile.summary, { r.getX() + textInset, r.getY() + tileSummaryY, textWidth, tileSummaryHeight },
                          juce::Justification::centredLeft, 1, 0.9f);
    }

    // The juce::String comes first because two plain literals cannot be joined with +.
    parts::drawLabel (g, juce::String ("Click the ") + "KALVEX EQ" + " logo to open this again", reopenHintX, reopenHintY,
                      reopenHintHeight, 1, fonts::font (5, 12.0f, 0.02f), theme::hazeTint);
}

//==============================================================================
std::vector<QuickStartPanel::Tile> quickStartTiles (const std::function<juce::String (const juce::String&)>& summaryFor)
{
    // The braces below follow Tile's field order. All four fields are strings, so a swapped pair
    // would still compile and show up only on screen. Without `summaryFor` the summaries stay
    // empty.
    std::vector<QuickStartPanel::Tile> result;
    for (const auto& entry : kalvex::quickStartPresets())
        result.push_back ({ entry.title, entry.description, summaryFor ? summaryFor (entry.name) : juce::String(),
                            entry.name });
    return result;
}

int quickStartSelection (const std::vector<QuickStartPanel::Tile>& tiles, const juce::String& currentPresetName)
{
    // Runs from the end, with the decrement inside the test, so the last match wins: a name at 1
    // and 4 gives 4. The comparison is case-sensitive, and an empty list gives 0, which the
    // constructor accepts.
    for (int i = (int) tiles.size(); --i >= 0;)
        if (tiles[(size_t) i].presetName == currentPresetName)
            return i;
    return 0;
}
} // namespace vindral::ui
