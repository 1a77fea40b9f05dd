#pragma once

#include "online/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace velk
{
/** The update state as the about card shows it. */
struct AboutUpdate
{
    int state = 0;         ///< 0 no check yet, 1 up to date, 2 update available, 3 check failed
    juce::String version;  ///< the available version when state is 2, else empty
};

/** Everything the about card shows and the functions behind its keys. */
struct AboutInfo
{
    juce::String title;
    juce::String subtitle;
    std::shared_ptr<juce::Drawable> monogram;   ///< may be empty
    std::shared_ptr<juce::Drawable> wordmark;   ///< may be empty (the title is drawn)
    std::shared_ptr<juce::Drawable> makerLogo;  ///< may be empty
    juce::String version;
    int build = 0;
    juce::String credit;      ///< the footer's second credit line
    juce::String manualUrl;   ///< the online manual page
    juce::String websiteUrl;  ///< the maker's web address
    juce::Colour accent;      ///< fill of the check-for-updates key
    std::function<AboutUpdate()> updateStatus;
    std::function<void()> openManual;
    /** Starts a check; the reply function gets the one-line result. */
    std::function<void (std::function<void (const juce::String&)> reply)> checkForUpdates;
};

/** The card that names the product, its version and the update state, and offers
    to check for updates, open the manual and open the maker's web page. 960 by 420
    inside a glass overlay (the overlay sets its size).

    It talks to the update checker only through its info's functions; the owner
    calls refreshRows whenever the update state changes. Message thread only. */
class AboutCard : public juce::Component
{
public:
    /** One line of the information list. */
    struct Row
    {
        juce::String label;
        juce::String value;
        bool highlight = false;
    };

    /** A glass key; one with an accent colour is filled with that colour. */
    class Key : public juce::Button
    {
    public:
        Key (const juce::String& keyText, const juce::Colour* accent);

        const juce::Colour* accentColour = nullptr;

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    explicit AboutCard (AboutInfo info);

    /** Reads the update state again, rebuilds the rows, enables the check key when no
        check of the card's runs, lays out and repaints. */
    void refreshRows();

    const std::vector<Row>& getRows() const noexcept { return rows; }
    bool isChecking() const noexcept { return checking; }

    Key& getCheckKey() noexcept { return checkKey; }
    Key& getManualKey() noexcept { return manualKey; }
    Key& getWebsiteKey() noexcept { return websiteKey; }

    /** Top of the first row for n rows in a card of height h. */
    static int firstRowTop (int height, int numRows);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void startCheck();
    void openManualPage();

    AboutInfo info;
    int updateState = 0;
    juce::String updateVersion;
    bool checking = false;
    juce::String statusMessage;
    std::vector<Row> rows;
    Key checkKey, manualKey, websiteKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutCard)
};
} // namespace velk

namespace vindral::ui
{
/** This plug-in's about information: "KALVEX EQ", "7-BAND PASSIVE EQ", the embedded
    logos, the running version and build number (online/ProductInfo.h), credits, the
    manual page and web address, the current glass accent colour, aboutUpdateStatus
    and openManual. checkForUpdates is left empty for the editor to fill. Message thread. */
velk::AboutInfo aboutInfo();

/** The update state for the about card: 2 and the latest version while the checker
    reports an available update; otherwise 1 for states 1 and 2, 3 for 3, else 0.
    Message thread (the checker's details are read under its own lock). */
velk::AboutUpdate aboutUpdateStatus (const velk::online::UpdateChecker& checker = velk::online::UpdateChecker::instance());

/** The same from the checker's readings: whether an update is available, its state
    and the latest version found. Any thread. */
velk::AboutUpdate aboutUpdateStatus (bool updateAvailable, int state, const juce::String& latest);
} // namespace vindral::ui
