/*
 * Draws the editor's top bar and passes clicks on its keys, preset name and badge to callbacks
 * that the owner sets. State comes in through the setters, which store it and repaint or update
 * just the parts concerned; the bar changes no preset or slot itself. resized() places the keys,
 * and paint() then works from the back forwards: a cached background, the mark, the wordmark, the
 * name field with its tag and name, and the badge. The badge's rectangle depends on its text, so
 * painting, clicks and tooltips all ask badgeBounds() for it.
 */
#include "TopBar.h"

#include "ui/look/Fonts.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/Theme.h"

#include <cmath>
#include <limits>

namespace velk
{
namespace
{
// Doubles as a state marker: setSlot() compares the copy key's text with it to tell whether the
// flash is still showing.
const juce::String copiedText { "COPIED" };
const juce::String presetsTip { "Click the name for the list; the arrows step through." };

/** Field limits in the bar's units. */
constexpr float nameTextLeft = 154.9f;
// The right limit for tag and name while there is no badge; with one, the limit moves to 8 units
// left of the badge.
constexpr float nameTextLimit = 407.9f;
constexpr float badgeRightEdge = 412.9f;

/** The bar's layout in its units: the bar's size, the logo and wordmark boxes, the
    name field's outline and text row, and the badge. */
constexpr int barWidth = 1000, barHeight = 40;
constexpr float backgroundSplitY = 39.0f;  ///< where the gradient and the sheen end and the dark bottom line begins
constexpr float logoX = 12.0f, logoY = 7.5f, logoSize = 24.0f;
constexpr float fallbackMonogramScale = 0.078125f;  ///< the 256-unit mark drawn 20 units wide
constexpr float fallbackMonogramX = 14.0f, fallbackMonogramY = 9.5f;
constexpr float wordmarkX = 44.0f, wordmarkY = 11.0f, wordmarkHeight = 17.0f;
constexpr float wordmarkEndBeforePrevKey = 50.0f;  ///< the wordmark box's width is the previous key's x less this
constexpr int titleY = 8, titleHeight = 23;
constexpr float fieldCorner = 3.0f;
constexpr float fieldOutlineX = 142.4f, fieldOutlineY = 7.0f, fieldOutlineWidth = 275.0f, fieldOutlineHeight = 25.0f;
constexpr float fieldTextY = 6.5f, fieldTextHeight = 26.0f;
// Larger than nameTextLeft by 4, which is the gap after the name. With no badge and a tag 40 wide,
// the name is 407.9 - 40 - 158.9 = 209 wide and ends at 363.9, while the tag starts at 367.9.
constexpr float nameWidthOffset = 158.9f;  ///< the name's width is the text limit less the tag's width less this
constexpr float tagPadding = 8.0f, badgeGap = 8.0f, badgePadding = 16.0f;
constexpr float badgeY = 11.5f, badgeHeight = 16.0f, badgeCorner = 4.0f, badgeTextSlack = 4.0f;

/** A key's place: x, y, width, height. The slot, copy and menu keys keep their distance
    from the bar's right end: their x is counted from the bar's width less `rightKeysBase`. */
struct KeyPlace
{
    float x;
    int y, width, height;
};

// On a bar 1000 wide the right-hand keys shift by 1000 - 900 = 100, so slot A lands at 839.4 and
// the menu key at 959.2.
constexpr float rightKeysBase = 900.0f;
constexpr KeyPlace prevPlace { 114.0f, 8, 22, 23 }, nextPlace { 424.0f, 8, 22, 23 }, defaultPlace { 452.0f, 8, 24, 23 },
                   savePlace { 482.0f, 8, 40, 23 }, saveAsPlace { 528.0f, 8, 54, 23 }, undoPlace { 588.0f, 8, 28, 24 },
                   redoPlace { 622.0f, 8, 28, 24 };
constexpr KeyPlace slotAPlace { 739.4f, 8, 24, 23 }, slotBPlace { 769.3f, 8, 24, 23 }, copyPlace { 799.2f, 8, 52, 23 },
                   menuPlace { 859.2f, 7, 29, 25 };

juce::String glyph (juce::juce_wchar c)
{
    return juce::String::charToString (c);
}

/** Each colour channel scaled and truncated, alpha kept. */
juce::Colour scaledRgb (juce::Colour c, float factor)
{
    // Truncates, so 33 * 0.625 = 20.625 becomes 20. The factor must stay between 0 and 1, or a
    // channel could leave the byte range.
    const auto scale = [factor] (juce::uint8 v) { return (juce::uint8) ((float) v * factor); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

// Compares with a relative tolerance, since rounding noise in the scale must not force a new
// background; the fixed minimum covers values next to zero.
bool sameScale (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

/** The mark drawn when no monogram drawable is set: two polygons in a 256-unit square. */
const juce::Path& fallbackMonogram()
{
    // Built on the first call and shared by all bars from then on.
    static const juce::Path path = []
    {
        juce::Path p;
        const auto polygon = [&p] (std::initializer_list<juce::Point<float>> points)
        {
            // Reads the first point unchecked, so a list must not be empty.
            auto it = points.begin();
            p.startNewSubPath (*it);
            for (++it; it != points.end(); ++it)
                p.lineTo (*it);
            p.closeSubPath();
        };

        // The second polygon is this one turned by half a turn: each point (x, y) becomes (256 -
        // x, 256 - y), as (187, 158) becomes (69, 98). A change to one needs the same change in
        // the other to keep the symmetry.
        polygon ({ { 0, 0 }, { 187, 0 }, { 187, 158 }, { 81, 52 }, { 23, 52 }, { 23, 256 }, { 0, 256 } });
        polygon ({ { 69, 98 }, { 175, 204 }, { 233, 204 }, { 233, 0 }, { 256, 0 }, { 256, 256 }, { 69, 256 } });
        return p;
    }();

    return path;
}
} // namespace

//==============================================================================
TopBar::TopBar (const juce::String& titleText)
    : title (titleText)
{
    using vindral::ui::joinHelp;

    // One row of the table below. `key` and `action` refer to the bar's own members, while the
    // rows themselves live only until the constructor returns.
    struct KeySetup
    {
        parts::ToolKey& key;
        std::function<void()>& action;
        const char* tipTitle;
        juce::String description;
        // 0 means that the key gets no symbol here, and its symbol height is then ignored.
        juce::juce_wchar symbol;
        float symbolHeight;
    };

    const KeySetup keys[] {
        { prevKey, onPrev, "PRESETS", presetsTip, 0x2039, 17.0f },
        { nextKey, onNext, "PRESETS", presetsTip, 0x203A, 17.0f },
        { defaultKey, onLoadDefault, "LOAD DEFAULT", "Back to the default preset.", 0x27F2, 14.0f },
        { saveKey, onSave, "SAVE", "Save over your user preset, or as a new one.", 0, 0.0f },
        { saveAsKey, onSaveAs, "SAVE AS", "Save the current settings as a new user preset.", 0, 0.0f },
        { undoKey, onUndo, "UNDO", "Undo the last change (Ctrl/Cmd+Z).", 0x21B6, 15.0f },
        { redoKey, onRedo, "REDO", "Redo the last undone change (Ctrl/Cmd+Y).", 0x21B7, 15.0f },
    };

    for (const auto& k : keys)
    {
        k.key.setTooltip (joinHelp (k.tipTitle, k.description));
        if (k.symbol != 0)
        {
            k.key.symbol = glyph (k.symbol);
            k.key.symbolHeight = k.symbolHeight;
        }
        // The handler keeps the address of the member callback, not of the table row, which is
        // gone by the time of a click. It looks the callback up on each click, so the owner may
        // set or replace it after construction.
        auto* action = &k.action;
        k.key.onClick = [action] { if (*action) (*action)(); };
        addAndMakeVisible (k.key);
    }

    slotAKey.setTooltip (joinHelp ("A", "Settings slot A. Click to switch."));
    slotAKey.onClick = [this] { if (onSlot) onSlot (0); };
    addAndMakeVisible (slotAKey);

    slotBKey.setTooltip (joinHelp ("B", "Settings slot B. Click to switch."));
    slotBKey.onClick = [this] { if (onSlot) onSlot (1); };
    addAndMakeVisible (slotBKey);

    copyKey.setTooltip (joinHelp ("COPY", "Copy the current settings to the other slot."));
    copyKey.onClick = [this] { if (onCopySlot) onCopySlot(); };
    addAndMakeVisible (copyKey);

    menuKey.setTooltip (joinHelp ("MENU", "Window size, presets, MIDI learn, tooltips and more."));
    menuKey.symbol = glyph (0x2630);
    menuKey.onClick = [this] { if (onMenu) onMenu(); };
    addAndMakeVisible (menuKey);

    // fromUTF8 is needed for the arrow, which is not ASCII. Slot A is lit from the start without
    // calling onSlot.
    setSlot (0, juce::String::fromUTF8 ("A \xe2\x86\x92 B"));
    setSize (barWidth, barHeight);
}

TopBar::~TopBar() = default;

//==============================================================================
void TopBar::setPresetNameAndTag (const juce::String& name, const juce::String& tag)
{
    // Lets the owner call this as often as it likes: unchanged texts cost no repaint.
    if (name == presetName && tag == presetTag)
        return;

    presetName = name;
    presetTag = tag;
    repaintNameField();
}

void TopBar::setBadge (const juce::String& text)
{
    if (text == badgeText)
        return;

    badgeText = text;
    // The whole field is repainted, not just the badge, because the badge's width also decides
    // where tag and name end.
    repaintNameField();
}

void TopBar::setUndoRedoEnabled (bool undoEnabled, bool redoEnabled)
{
    undoKey.setEnabled (undoEnabled);
    redoKey.setEnabled (redoEnabled);
}

// Only shows the slot; it never calls onSlot, so the owner can answer onSlot by calling this. Any
// value other than 0 or 1 leaves both keys unlit.
void TopBar::setSlot (int slot, const juce::String& label)
{
    activeSlot = slot;
    slotAKey.setToggleState (slot == 0, juce::dontSendNotification);
    slotBKey.setToggleState (slot == 1, juce::dontSendNotification);
    copyLabel = label;

    // During the "COPIED" flash only the stored label changes. If the label becomes "B to A" in
    // that time, the key goes on reading COPIED and takes the new label when the flash ends.
    if (copyKey.getButtonText() != copiedText)
        copyKey.setButtonText (label);
}

void TopBar::setLogos (std::unique_ptr<juce::Drawable> newMonogram, std::unique_ptr<juce::Drawable> newWordmark)
{
    // The bar takes ownership. A null drawable brings back the drawn mark or the title text in
    // paint().
    monogram = std::move (newMonogram);
    wordmark = std::move (newWordmark);
    repaint();
}

void TopBar::showCopied()
{
    copyKey.setButtonText (copiedText);

    // Reads copyLabel when the flash ends, not now, so a slot change during the 900 milliseconds
    // is not lost.
    copiedFlashEnd.onEnd = [this] { copyKey.setButtonText (copyLabel); };
    copiedFlashEnd.startTimer (900);
}

// Grows leftwards from a fixed right edge. Text 34 wide gives a badge of 34 + 16 = 50, starting at
// 412.9 - 50 = 362.9. Without text the rectangle is empty and contains no point, so the mouse code
// needs no check of its own.
juce::Rectangle<float> TopBar::badgeBounds() const
{
    if (badgeText.isEmpty())
        return {};

    // Must be the same font that paint() uses for the badge, or the text would no longer fit its
    // box.
    const auto w = textWidth (fonts::font (2, 10.0f, 0.12f), badgeText) + badgePadding;
    return { badgeRightEdge - w, badgeY, w, badgeHeight };
}

void TopBar::repaintNameField()
{
    // Rounds outwards, so that pixels the field covers only in part are redrawn too.
    repaint (nameBounds().getSmallestIntegerContainer());
}

//==============================================================================
void TopBar::resized()
{
    const auto d = (float) getWidth() - rightKeysBase;
    // x is passed apart from the place because the right-hand keys add the shift `d` to it; the
    // other keys stay put at any bar width.
    const auto place = [] (juce::Component& key, float x, const KeyPlace& p)
    {
        key.setBounds (juce::roundToInt (x), p.y, p.width, p.height);
    };

    place (prevKey, prevPlace.x, prevPlace);
    place (nextKey, nextPlace.x, nextPlace);
    place (defaultKey, defaultPlace.x, defaultPlace);
    place (saveKey, savePlace.x, savePlace);
    place (saveAsKey, saveAsPlace.x, saveAsPlace);
    place (undoKey, undoPlace.x, undoPlace);
    place (redoKey, redoPlace.x, redoPlace);
    place (slotAKey, d + slotAPlace.x, slotAPlace);
    place (slotBKey, d + slotBPlace.x, slotBPlace);
    place (copyKey, d + copyPlace.x, copyPlace);
    place (menuKey, d + menuPlace.x, menuPlace);
}

// Renders at physical pixels so that the bar stays sharp on scaled displays: a 1000 by 40 bar at
// scale 2 gives an image of 2000 by 80. The scale is stored for paint() to compare with.
void TopBar::rebuildBackground (float scale)
{
    using namespace velk::theme;

    backgroundScale = scale;
    const auto w = (float) getWidth(), h = (float) getHeight();
    // At least one pixel each way, since an image cannot have a size of zero.
    backgroundCache = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (w * scale)),
                                   juce::jmax (1, juce::roundToInt (h * scale)), true, juce::SoftwareImageType());

    {
        // The transform lets the drawing below use bar units. The inner scope ends this context
        // before the sheen is applied to the same image.
        juce::Graphics cg (backgroundCache);
        cg.addTransform (juce::AffineTransform::scale (scale));
        cg.setGradientFill (juce::ColourGradient (nightTint, 0.0f, 0.0f, abyssTint, 0.0f, backgroundSplitY, false));
        cg.fillRect (0.0f, 0.0f, w, h);
        cg.setColour (scaledRgb (abyssTint, 0.625f));
        cg.fillRect (0.0f, backgroundSplitY, w, h - backgroundSplitY);
    }

    // Takes pixels, not units: at scale 2 the split is at row 78, which leaves the last two rows
    // as the dark bottom line.
    parts::applySheen (backgroundCache, juce::roundToInt (backgroundSplitY * scale));
}

void TopBar::paint (juce::Graphics& g)
{
    using namespace velk::theme;
    const auto w = (float) getWidth(), h = (float) getHeight();

    // 1. The bar's background, rendered once per pixel scale and width.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The first paint finds no valid image and builds one; later paints reuse it until the scale
    // or the width in pixels changes.
    if (! backgroundCache.isValid() || ! sameScale (scale, backgroundScale)
        || backgroundCache.getWidth() != juce::roundToInt (w * scale))
        rebuildBackground (scale);

    g.drawImage (backgroundCache, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);

    // 2. Monogram.
    if (monogram != nullptr)
    {
        monogram->drawWithin (g, { logoX, logoY, logoSize, logoSize }, juce::RectanglePlacement::centred, 1.0f);
    }
    else
    {
        g.setColour (creamTint);
        // 256 * 0.078125 = 20 units, placed so that its centre (24, 19.5) is also that of the logo
        // box.
        g.fillPath (fallbackMonogram(),
                    juce::AffineTransform::scale (fallbackMonogramScale).translated (fallbackMonogramX, fallbackMonogramY));
    }

    // 3. Wordmark, or the title in its place.
    const auto prevX = (float) prevKey.getX();
    if (wordmark != nullptr)
    {
        // With the previous key at 114 the box is 64 wide and ends at 108, 6 units before the key.
        // The clamp covers a key further left than 50.
        wordmark->drawWithin (g, { wordmarkX, wordmarkY, juce::jmax (0.0f, prevX - wordmarkEndBeforePrevKey), wordmarkHeight },
                              juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }
    else
    {
        g.setColour (creamTint);
        g.setFont (fonts::font (2, 16.0f, 0.08f));
        g.drawFittedText (title, { (int) wordmarkX, titleY, juce::roundToInt (prevX - wordmarkEndBeforePrevKey), titleHeight },
                          juce::Justification::centredLeft, 1, 0.7f);
    }

    // 4. The sunken preset-name field.
    const auto field = nameBounds();
    // One path serves both the fill and the inner shadow; the outline comes after them so that
    // neither covers it.
    juce::Path fieldPath;
    fieldPath.addRoundedRectangle (field, fieldCorner);
    g.setColour (scaledRgb (abyssTint, 0.6666667f));
    g.fillPath (fieldPath);
    parts::innerShadow (g, fieldPath, juce::Colours::black, 0.0f, 1.0f, 3.0f);
    g.setColour (nameHovered ? steelTint : slateTint);
    g.drawRoundedRectangle (fieldOutlineX, fieldOutlineY, fieldOutlineWidth, fieldOutlineHeight, fieldCorner, 1.0f);

    // 5.-7. Tag at the right end, name before it.
    const auto badge = badgeBounds();
    // With the badge starting at 362.9 the limit is 354.9 instead of 407.9.
    const auto limit = badgeText.isEmpty() ? nameTextLimit : badge.getX() - badgeGap;

    const auto tagFont = fonts::font (1, 10.0f, 0.12f);
    // The padding is part of the width, and the text is set to the right, so 8 units stay free on
    // the tag's left. An empty tag takes no room at all.
    const auto tagWidth = presetTag.isEmpty() ? 0.0f : textWidth (tagFont, presetTag) + tagPadding;
    if (tagWidth > 0.0f)
    {
        g.setFont (tagFont);
        g.setColour (duskTint);
        g.drawText (presetTag, juce::Rectangle<float> (limit - tagWidth, fieldTextY, tagWidth, fieldTextHeight),
                    juce::Justification::centredRight, false);
    }

    g.setFont (fonts::font (1, 12.5f, 0.06f));
    g.setColour (creamTint);
    // The name gives way when space is short: it ends in an ellipsis, while the tag is drawn
    // without one.
    g.drawText (presetName, juce::Rectangle<float> (nameTextLeft, fieldTextY, limit - tagWidth - nameWidthOffset, fieldTextHeight),
                juce::Justification::centredLeft, true);

    // 8. Badge.
    if (badgeText.isNotEmpty())
    {
        g.setColour (gold.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (badge, badgeCorner);
        g.setColour (gold.withAlpha ((juce::uint8) 0x99));
        g.drawRoundedRectangle (badge.getX() + 0.5f, badge.getY() + 0.5f, badge.getWidth() - 1.0f, badgeHeight - 1.0f,
                                badgeCorner, 1.0f);

        const auto badgeFont = fonts::font (2, 10.0f, 0.12f);
        const auto tw = textWidth (badgeFont, badgeText);
        g.setFont (badgeFont);
        g.setColour (wheat);
        // Centred by hand from the measured width. The slack is added on the right of left-aligned
        // text, so it keeps the last letter from being cut off without moving the text.
        g.drawText (badgeText,
                    juce::Rectangle<float> (badge.getX() + badge.getWidth() / 2.0f - tw / 2.0f, badge.getY(), tw + badgeTextSlack,
                                            badge.getHeight()),
                    juce::Justification::centredLeft, false);
    }
}

//==============================================================================
void TopBar::updateHover (juce::Point<float> position)
{
    const auto hovering = nameBounds().contains (position);
    setMouseCursor (hovering ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // Repaints only when the pointer enters or leaves the field, not on every move.
    if (hovering != nameHovered)
    {
        nameHovered = hovering;
        repaintNameField();
    }
}

void TopBar::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
}

void TopBar::mouseExit (const juce::MouseEvent&)
{
    // A point outside the bar clears the hover state and the cursor through the same path as a
    // move.
    updateHover ({ -1.0f, -1.0f });
}

void TopBar::mouseUp (const juce::MouseEvent& e)
{
    // Acts on release, and only for a plain click: menu clicks and drags are dropped.
    if (e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown())
        return;

    // Tested before the field because the badge sits inside it. A badge click with no onBadge set
    // does nothing and does not open the preset list.
    if (badgeBounds().contains (e.position))
    {
        if (onBadge)
            onBadge();
    }
    else if (nameBounds().contains (e.position))
    {
        if (onPresetName)
            onPresetName();
    }
}

juce::String TopBar::getTooltip()
{
    // Asks for the pointer's position now, as a tooltip request brings none along.
    const auto position = getMouseXYRelative().toFloat();

    // Only a badge text that starts with "UPDATE" has its own tip; over other badges the field's
    // tip below applies.
    if (badgeBounds().contains (position) && badgeText.startsWith ("UPDATE"))
        return vindral::ui::joinHelp ("UPDATE", "A newer version is available: what is new, and the download link.");

    if (nameBounds().contains (position))
        return vindral::ui::joinHelp ("PRESETS", presetsTip);

    // An empty text means that no tooltip is shown.
    return {};
}
} // namespace velk
