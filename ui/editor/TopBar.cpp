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
const juce::String copiedText { "COPIED" };
const juce::String presetsTip { "Click the name for the list; the arrows step through." };

/** Field limits in the bar's units. */
constexpr float nameTextLeft = 154.9f;
constexpr float nameTextLimit = 407.9f;
constexpr float badgeRightEdge = 412.9f;

juce::String glyph (juce::juce_wchar c)
{
    return juce::String::charToString (c);
}

/** Each colour channel scaled and truncated, alpha kept. */
juce::Colour scaledRgb (juce::Colour c, float factor)
{
    const auto scale = [factor] (juce::uint8 v) { return (juce::uint8) ((float) v * factor); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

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
    static const juce::Path path = []
    {
        juce::Path p;
        const auto polygon = [&p] (std::initializer_list<juce::Point<float>> points)
        {
            auto it = points.begin();
            p.startNewSubPath (*it);
            for (++it; it != points.end(); ++it)
                p.lineTo (*it);
            p.closeSubPath();
        };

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

    struct KeySetup
    {
        parts::ToolKey& key;
        std::function<void()>& action;
        const char* tipTitle;
        juce::String description;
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

    setSlot (0, juce::String::fromUTF8 ("A \xe2\x86\x92 B"));
    setSize (1000, 40);
}

TopBar::~TopBar() = default;

//==============================================================================
void TopBar::setPresetNameAndTag (const juce::String& name, const juce::String& tag)
{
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
    repaintNameField();
}

void TopBar::setUndoRedoEnabled (bool undoEnabled, bool redoEnabled)
{
    undoKey.setEnabled (undoEnabled);
    redoKey.setEnabled (redoEnabled);
}

void TopBar::setSlot (int slot, const juce::String& label)
{
    activeSlot = slot;
    slotAKey.setToggleState (slot == 0, juce::dontSendNotification);
    slotBKey.setToggleState (slot == 1, juce::dontSendNotification);
    copyLabel = label;

    if (copyKey.getButtonText() != copiedText)
        copyKey.setButtonText (label);
}

void TopBar::setLogos (std::unique_ptr<juce::Drawable> newMonogram, std::unique_ptr<juce::Drawable> newWordmark)
{
    monogram = std::move (newMonogram);
    wordmark = std::move (newWordmark);
    repaint();
}

void TopBar::showCopied()
{
    copyKey.setButtonText (copiedText);

    copiedFlashEnd.onEnd = [this] { copyKey.setButtonText (copyLabel); };
    copiedFlashEnd.startTimer (900);
}

juce::Rectangle<float> TopBar::badgeBounds() const
{
    if (badgeText.isEmpty())
        return {};

    const auto w = textWidth (fonts::font (2, 10.0f, 0.12f), badgeText) + 16.0f;
    return { badgeRightEdge - w, 11.5f, w, 16.0f };
}

void TopBar::repaintNameField()
{
    repaint (nameBounds().getSmallestIntegerContainer());
}

//==============================================================================
void TopBar::resized()
{
    const auto d = (float) getWidth() - 900.0f;
    const auto place = [] (juce::Component& key, float x, int y, int w, int h)
    {
        key.setBounds (juce::roundToInt (x), y, w, h);
    };

    place (prevKey, 114.0f, 8, 22, 23);
    place (nextKey, 424.0f, 8, 22, 23);
    place (defaultKey, 452.0f, 8, 24, 23);
    place (saveKey, 482.0f, 8, 40, 23);
    place (saveAsKey, 528.0f, 8, 54, 23);
    place (undoKey, 588.0f, 8, 28, 24);
    place (redoKey, 622.0f, 8, 28, 24);
    place (slotAKey, d + 739.4f, 8, 24, 23);
    place (slotBKey, d + 769.3f, 8, 24, 23);
    place (copyKey, d + 799.2f, 8, 52, 23);
    place (menuKey, d + 859.2f, 7, 29, 25);
}

void TopBar::rebuildBackground (float scale)
{
    using namespace velk::theme;

    backgroundScale = scale;
    const auto w = (float) getWidth(), h = (float) getHeight();
    backgroundCache = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (w * scale)),
                                   juce::jmax (1, juce::roundToInt (h * scale)), true, juce::SoftwareImageType());

    {
        juce::Graphics cg (backgroundCache);
        cg.addTransform (juce::AffineTransform::scale (scale));
        cg.setGradientFill (juce::ColourGradient (nightTint, 0.0f, 0.0f, abyssTint, 0.0f, 39.0f, false));
        cg.fillRect (0.0f, 0.0f, w, h);
        cg.setColour (scaledRgb (abyssTint, 0.625f));
        cg.fillRect (0.0f, 39.0f, w, h - 39.0f);
    }

    parts::applySheen (backgroundCache, juce::roundToInt (39.0f * scale));
}

void TopBar::paint (juce::Graphics& g)
{
    using namespace velk::theme;
    const auto w = (float) getWidth(), h = (float) getHeight();

    // 1. The bar's background, rendered once per pixel scale and width.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! backgroundCache.isValid() || ! sameScale (scale, backgroundScale)
        || backgroundCache.getWidth() != juce::roundToInt (w * scale))
        rebuildBackground (scale);

    g.drawImage (backgroundCache, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);

    // 2. Monogram.
    if (monogram != nullptr)
    {
        monogram->drawWithin (g, { 12.0f, 7.5f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    else
    {
        g.setColour (creamTint);
        g.fillPath (fallbackMonogram(), juce::AffineTransform::scale (0.078125f).translated (14.0f, 9.5f));
    }

    // 3. Wordmark, or the title in its place.
    const auto prevX = (float) prevKey.getX();
    if (wordmark != nullptr)
    {
        wordmark->drawWithin (g, { 44.0f, 11.0f, juce::jmax (0.0f, prevX - 50.0f), 17.0f },
                              juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }
    else
    {
        g.setColour (creamTint);
        g.setFont (fonts::font (2, 16.0f, 0.08f));
        g.drawFittedText (title, { 44, 8, juce::roundToInt (prevX - 50.0f), 23 }, juce::Justification::centredLeft, 1, 0.7f);
    }

    // 4. The sunken preset-name field.
    const auto field = nameBounds();
    juce::Path fieldPath;
    fieldPath.addRoundedRectangle (field, 3.0f);
    g.setColour (scaledRgb (abyssTint, 0.6666667f));
    g.fillPath (fieldPath);
    parts::innerShadow (g, fieldPath, juce::Colours::black, 0.0f, 1.0f, 3.0f);
    g.setColour (nameHovered ? steelTint : slateTint);
    g.drawRoundedRectangle (142.4f, 7.0f, 275.0f, 25.0f, 3.0f, 1.0f);

    // 5.-7. Tag at the right end, name before it.
    const auto badge = badgeBounds();
    const auto limit = badgeText.isEmpty() ? nameTextLimit : badge.getX() - 8.0f;

    const auto tagFont = fonts::font (1, 10.0f, 0.12f);
    const auto tagWidth = presetTag.isEmpty() ? 0.0f : textWidth (tagFont, presetTag) + 8.0f;
    if (tagWidth > 0.0f)
    {
        g.setFont (tagFont);
        g.setColour (duskTint);
        g.drawText (presetTag, juce::Rectangle<float> (limit - tagWidth, 6.5f, tagWidth, 26.0f),
                    juce::Justification::centredRight, false);
    }

    g.setFont (fonts::font (1, 12.5f, 0.06f));
    g.setColour (creamTint);
    g.drawText (presetName, juce::Rectangle<float> (nameTextLeft, 6.5f, limit - tagWidth - 158.9f, 26.0f),
                juce::Justification::centredLeft, true);

    // 8. Badge.
    if (badgeText.isNotEmpty())
    {
        g.setColour (gold.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (badge, 4.0f);
        g.setColour (gold.withAlpha ((juce::uint8) 0x99));
        g.drawRoundedRectangle (badge.getX() + 0.5f, badge.getY() + 0.5f, badge.getWidth() - 1.0f, 15.0f, 4.0f, 1.0f);

        const auto badgeFont = fonts::font (2, 10.0f, 0.12f);
        const auto tw = textWidth (badgeFont, badgeText);
        g.setFont (badgeFont);
        g.setColour (wheat);
        g.drawText (badgeText,
                    juce::Rectangle<float> (badge.getX() + badge.getWidth() / 2.0f - tw / 2.0f, badge.getY(), tw + 4.0f, badge.getHeight()),
                    juce::Justification::centredLeft, false);
    }
}

//==============================================================================
void TopBar::updateHover (juce::Point<float> position)
{
    const auto hovering = nameBounds().contains (position);
    setMouseCursor (hovering ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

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
    updateHover ({ -1.0f, -1.0f });
}

void TopBar::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown())
        return;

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
    const auto position = getMouseXYRelative().toFloat();

    if (badgeBounds().contains (position) && badgeText.startsWith ("UPDATE"))
        return vindral::ui::joinHelp ("UPDATE", "A newer version is available: what is new, and the download link.");

    if (nameBounds().contains (position))
        return vindral::ui::joinHelp ("PRESETS", presetsTip);

    return {};
}
} // namespace velk
