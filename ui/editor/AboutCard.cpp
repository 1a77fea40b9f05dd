/*
 * Draws and runs the about card, and gathers the plug-in's own details for it. aboutInfo fills a
 * struct with texts, logos and callbacks, and the card reaches the update state only through those
 * callbacks. refreshRows turns that state into rows; paint and resized both take their positions
 * from the number of rows, so each rebuild ends with a new layout and a repaint. A check started
 * by its key ends in a reply that refreshes the rows once more.
 */
#include "ui/editor/AboutCard.h"

#include "online/ProductInfo.h"

#include "ui/editor/EmbeddedSvg.h"
#include "ui/look/GlassOverlay.h"
#include "ui/editor/Launcher.h"
#include "ui/editor/Manual.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace velk
{
namespace
{
constexpr int columnWidth = 340;      // the tinted left column
constexpr int rightX = 380;           // the information column
constexpr int rightMargin = 36;
constexpr int rowHeight = 36;
constexpr int keyHeight = 36;
constexpr int keyGap = 10;
constexpr int keysBelowRows = 28;
// The footer's top, measured up from the lower edge: y = 336 in a card 420 high.
constexpr int footerFromBottom = 84;

// Used both to draw the captions and to measure them in resized, so key widths follow a change of
// size.
constexpr float keyFontHeight = 14.0f;

/** The keys' caption font, as the glass buttons draw it. */
juce::Font keyFont() { return fonts::font (2, keyFontHeight, 0.08f); }

/** The width of the information column for a card of width w. */
int rightWidth (int width) { return juce::jmax (0, juce::jmax (0, width - rightX) - rightMargin); }

/** The label part of a row. */
float labelWidth (int width) { return juce::jmax (0.0f, 0.34f * (float) rightWidth (width)); }

/** "velkdsp.com" from "https://velkdsp.com/": the address as people write it. */
juce::String displayAddress (const juce::String& url)
{
    // Without "://" this gives an empty string, and the whole url is used instead.
    auto address = url.fromFirstOccurrenceOf ("://", false, false);
    if (address.isEmpty())
        address = url;
    // Runs until no slash is left at the end, so a double slash goes too.
    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);
    return address;
}

juce::String makersCreditLine() { return "KALVEX EQ is designed and made by Velk DSP."; }

juce::String trademarkLine()
{
    return "VST is a trademark of Steinberg Media Technologies GmbH.";
}
} // namespace

//==============================================================================
AboutCard::Key::Key (const juce::String& keyText, const juce::Colour* accent) : juce::Button (keyText), accentColour (accent) {}

// The accent is held by pointer, not copied: the check key reads the card's info.accent at every
// paint, so info has to outlive the keys. It does, being declared before them.
void AboutCard::Key::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // One pixel is left free on each side, so a 100 by 36 key draws 98 by 34. The clamp keeps a
    // tiny key from getting a negative size.
    const juce::Rectangle<float> r (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    const bool enabled = isEnabled();

    // A key with an accent colour is an accent glass button in the card's own colour.
    if (accentColour == nullptr)
        paintGlassButton (g, r, getButtonText(), highlighted, down, enabled, false, false, keyFontHeight);
    else
        paintAccentGlassButton (g, r, getButtonText(), highlighted, down, enabled, *accentColour, keyFontHeight);
}

//==============================================================================
AboutCard::AboutCard (AboutInfo infoToShow)
    : info (std::move (infoToShow)),
      checkKey ("CHECK FOR UPDATES", &info.accent),
      manualKey ("MANUAL", nullptr),
      websiteKey (displayAddress (info.websiteUrl).toUpperCase(), nullptr)
{
    checkKey.setTooltip ("Look for a newer version now");
    manualKey.setTooltip ("Open the user manual");
    websiteKey.setTooltip ("Open " + displayAddress (info.websiteUrl) + " in the browser");

    // Capturing this is enough here, because the keys are members and go away with the card.
    checkKey.onClick = [this] { startCheck(); };
    manualKey.onClick = [this] { openManualPage(); };
    websiteKey.onClick = [this] { launch (info.websiteUrl); };

    addAndMakeVisible (checkKey);
    addAndMakeVisible (manualKey);
    addAndMakeVisible (websiteKey);
    // Fills the rows before the first paint. The card has no size yet; setting one calls resized
    // again.
    refreshRows();
}

int AboutCard::firstRowTop (int height, int numRows)
{
    // Centres the block of rows and what belongs to it, but never starts above 52. For height 420
    // and two rows: (420 - 72 - 218) / 2 + 52 = 117. Both paint and resized call this, which keeps
    // the keys under the rows.
    return juce::jmax (52, (height - rowHeight * numRows - 218) / 2 + 52);
}

void AboutCard::startCheck()
{
    // Allows one check at a time, and does nothing while no check function is set.
    if (! info.checkForUpdates || checking)
        return;

    // Set before the call below, so that a reply arriving during the call can clear it again.
    checking = true;
    statusMessage.clear();
    refreshRows();

    // The answer may come after the card has closed; it then does nothing.
    info.checkForUpdates ([card = juce::Component::SafePointer<AboutCard> (this)] (const juce::String& text) {
        if (card == nullptr)
            return;
        // Has to be cleared before refreshRows, which reads it for the row text and for enabling
        // the key.
        card->checking = false;
        card->statusMessage = text;
        card->refreshRows();
    });
}

void AboutCard::openManualPage()
{
    // The callback wins over the web page; with neither, the key does nothing.
    if (info.openManual)
        info.openManual();
    else if (info.manualUrl.isNotEmpty())
        launch (info.manualUrl);
}

void AboutCard::refreshRows()
{
    // Without a callback the default state 0 stands, which reads as not checked.
    const auto status = info.updateStatus ? info.updateStatus() : AboutUpdate {};
    updateState = status.state;
    updateVersion = status.version;

    rows.clear();

    auto version = info.version;
    // A build number of 0 or less is left out; build 7 adds " (build 7)".
    if (info.build > 0)
        version << " (build " << info.build << ")";
    rows.push_back ({ "Version", version + juce::String::fromUTF8 (" · 64-bit"), false });

    // The order sets the priority: a running check hides the last known state, and the reply's
    // text shows only when the state is none of 1, 2 and 3.
    if (checking)
        rows.push_back ({ "Updates", "Checking...", false });
    else if (updateState == 2)
        rows.push_back ({ "Updates", "Version " + updateVersion + " available", true });
    else if (updateState == 1)
        rows.push_back ({ "Updates", "Up to date", false });
    else if (updateState == 3)
        rows.push_back ({ "Updates", "Could not check", false });
    else
        rows.push_back ({ "Updates", statusMessage.isNotEmpty() ? statusMessage : juce::String ("Not checked"), false });

    checkKey.setEnabled (! checking);

    // Called by hand because the card's own size has not changed, while the captions and the
    // number of rows decide where the keys go.
    resized();
    repaint();
}

void AboutCard::resized()
{
    // With height 420 and two rows: 117 + 72 + 28 = 217.
    const int y = firstRowTop (getHeight(), (int) rows.size()) + rowHeight * (int) rows.size() + keysBelowRows;
    int x = rightX;

    for (auto* key : { &checkKey, &manualKey, &websiteKey })
    {
        // A hidden key takes no room, so the next one moves up to its place.
        if (! key->isVisible())
            continue;

        // Rounded up so the caption is not cut by a fraction of a pixel, plus 40 for the space
        // around it.
        const int w = (int) std::ceil (keyFont().getStringWidthFloat (key->getButtonText())) + 40;
        key->setBounds (x, y, w, keyHeight);
        x += w + keyGap;
    }
}

// Paints everything but the keys, which are child components and draw themselves on top.
void AboutCard::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const auto Hf = (float) H;

    {
        // The rounded clip ends with this block. It keeps the column's tint out of the card's left
        // corners.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path card;
        card.addRoundedRectangle (0.0f, 0.0f, (float) W, Hf, 16.0f);
        g.reduceClipRegion (card);

        g.setGradientFill (juce::ColourGradient (theme::slateTint.withAlpha ((juce::uint8) 0xEB), 0.0f, 0.0f,
                                                 theme::abyssTint.withAlpha ((juce::uint8) 0x8C), (float) columnWidth, Hf,
                                                 false));
        g.fillRect (0, 0, columnWidth, H);

        // A faint sheen that fades out halfway down; below that the gradient stays fully
        // transparent.
        g.setGradientFill (juce::ColourGradient (theme::mist.withAlpha ((juce::uint8) 0x0F), 0.0f, 0.0f,
                                                 theme::mist.withAlpha ((juce::uint8) 0), 0.0f, Hf / 2.0f, false));
        g.fillRect (0, 0, columnWidth, H);

        g.setColour (theme::mist.withAlpha ((juce::uint8) 0x1A));
        g.fillRect (columnWidth - 1, 0, 1, H);
    }

    // Left column: monogram, wordmark (or the title) and subtitle.
    const float c = Hf / 2.0f;
    // Top of the wordmark. At height 420 it is 172 alone, or 249 under a monogram, whose box spans
    // 95 to 223.
    float y = c - 38.0f;
    if (info.monogram != nullptr)
    {
        info.monogram->drawWithin (g, { 36.0f, c - 115.0f, 268.0f, 128.0f }, juce::RectanglePlacement::centred, 1.0f);
        y = c + 39.0f;
    }

    if (info.wordmark != nullptr)
    {
        info.wordmark->drawWithin (g, { 36.0f, y, 268.0f, 40.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    else
    {
        g.setColour (theme::creamTint);
        g.setFont (fonts::font (3, 40.0f, 0.06f));
        g.drawText (info.title, juce::Rectangle<float> (36.0f, y, 268.0f, 40.0f), juce::Justification::centred, false);
    }

    g.setColour (theme::fogTint);
    g.setFont (fonts::font (1, 15.0f, 0.16f));
    g.drawText (info.subtitle, juce::Rectangle<float> (12.0f, y + 56.0f, 316.0f, 20.0f), juce::Justification::centred, false);

    // Information rows.
    const auto u = (float) rightWidth (W);
    // In a card 960 wide the column is 544, so labels get about 185 and values the other 359.
    const auto L = labelWidth (W);
    auto rowTop = (float) firstRowTop (H, (int) rows.size());

    for (const auto& row : rows)
    {
        g.setColour (theme::hazeTint);
        g.setFont (fonts::font (1, 15.0f, 0.04f));
        g.drawText (row.label, juce::Rectangle<float> ((float) rightX, rowTop, L, (float) rowHeight),
                    juce::Justification::centredLeft, false);

        g.setColour (row.highlight ? theme::wheat : theme::creamTint);
        g.setFont (fonts::font (1, 16.0f, 0.03f));
        // Stays on one line and may be squeezed to 90 % of its width.
        g.drawFittedText (row.value,
                          { juce::roundToInt ((float) rightX + L), juce::roundToInt (rowTop),
                            juce::roundToInt (juce::jmax (0.0f, u - L)), rowHeight },
                          juce::Justification::centredLeft, 1, 0.9f);

        g.setColour (theme::mist.withAlpha ((juce::uint8) 0x17));
        g.fillRect (juce::Rectangle<float> ((float) rightX, rowTop + (float) rowHeight - 1.0f, u, 1.0f));
        rowTop += (float) rowHeight;
    }

    // Footer: credit lines and the maker's logo.
    const auto f = (float) (H - footerFromBottom);
    g.setColour (theme::mist.withAlpha ((juce::uint8) 0x1A));
    g.fillRect (juce::Rectangle<float> ((float) rightX, f - 12.0f, u, 1.0f));

    float e = 0.0f;
    if (info.makerLogo != nullptr)
    {
        const auto bounds = info.makerLogo->getDrawableBounds();
        // The logo's width when scaled to 22 high: a 200 by 50 drawing gives 88. A drawing without
        // height gives 0, which avoids a division by zero.
        e = bounds.getHeight() > 0.0f ? bounds.getWidth() * 22.0f / bounds.getHeight() : 0.0f;
        info.makerLogo->drawWithin (g, { (float) rightX + u - e, f + 16.0f, e, 22.0f }, juce::RectanglePlacement::centred,
                                    0.85f);
    }

    const juce::String lines[] = { makersCreditLine(), info.credit, trademarkLine() };
    g.setFont (fonts::font (1, 13.0f, 0.03f));
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (i == 0 ? theme::fogTint : theme::hazeTint);
        // The text stops 20 short of the logo, and a longer line ends in an ellipsis.
        g.drawText (lines[i], juce::Rectangle<float> ((float) rightX, f + 18.0f * (float) i, u - e - 20.0f, 18.0f),
                    juce::Justification::centredLeft, true);
    }
}
} // namespace velk

//==============================================================================
namespace vindral::ui
{
velk::AboutInfo aboutInfo()
{
    velk::AboutInfo info;
    info.title = "KALVEX EQ";
    info.subtitle = "7-BAND PASSIVE EQ";
    info.monogram = loadEmbeddedSvg ("monogram-cream.svg");
    info.wordmark = loadEmbeddedSvg ("wordmark-cream.svg");
    info.makerLogo = loadEmbeddedSvg ("velk-horizontal-reversed.svg");
    info.version = velk::online::productVersion;
    info.build = velk::online::productBuild;
    info.credit = juce::String::fromUTF8 ("Typefaces: Barlow (SIL Open Font License) and DejaVu Sans · built with JUCE");
    info.manualUrl = manualPageUrl();
    info.websiteUrl = makerWebsiteUrl();
    // The colour is copied here, so this info keeps it if the glass accent changes later.
    info.accent = velk::getGlassAccentColour();
    // Asked anew at each refresh, unlike the values above, which are fixed when the info is built.
    info.updateStatus = [] { return aboutUpdateStatus(); };
    info.openManual = [] { openManual(); };
    return info;
}

velk::AboutUpdate aboutUpdateStatus (const velk::online::UpdateChecker& checker)
{
    // Read once, so that the choice of state and the choice of version rest on the same answer.
    const auto available = checker.isUpdateAvailable();
    return aboutUpdateStatus (available, checker.getState(), available ? checker.latestInfo().latest : juce::String());
}

velk::AboutUpdate aboutUpdateStatus (bool updateAvailable, int state, const juce::String& latest)
{
    // An available update outranks the state: even with state 3 the card offers the version.
    if (updateAvailable)
        return { 2, latest };

    switch (state)
    {
        // State 2 gets here only when no update is available, so it counts as up to date.
        case 1:
        case 2: return { 1, {} };
        case 3: return { 3, {} };
        default: return { 0, {} };
    }
}
} // namespace vindral::ui
