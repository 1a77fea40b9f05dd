#pragma once

#include "UpdateChecker.h"

#include <functional>

/** The editor's connection to the update checker, and the fixed texts of the
    update feature. Message thread only.
*/
namespace velk::online
{
/** Every open editor owns one. It starts the daily check when the editor opens and
    a check when the user asks for one, and turns the checker's change messages into
    the editor's callbacks, which the editor fills after constructing the link. */
class EditorLink final : public juce::ChangeListener
{
public:
    /** Delivers whatever change message the checker still has pending to its current
        listeners, then listens: a new link never sees a message sent before it. */
    explicit EditorLink (UpdateChecker& checker = UpdateChecker::instance());
    ~EditorLink() override;

    /** The editor opened: the daily check when it is due (UpdateChecker::checkIfDue). */
    void opened();

    /** The user asks for a check: the next change message is answered with a status
        line. Returns false when a check is running already (its result answers). */
    bool checkNow();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** After every change message of the checker (badge, about card). */
    std::function<void()> onUpdateStateChanged;

    /** An update should be announced (a check the user asked for found one, or a
        critical version not announced before): the checker's latest information. */
    std::function<void (const UpdateInfo&)> onUpdateAvailable;

    /** The one-line result of a check the user asked for that found no update. */
    std::function<void (const juce::String&)> onCheckMessage;

    /** The next change message answers a check the user asked for. */
    bool userInitiated = false;

private:
    UpdateChecker& checker;

    JUCE_DECLARE_NON_COPYABLE (EditorLink)
};

/** The status line of an update state: state 1 "You're up to date: KALVEX " + the running
    version + " is the latest version.", state 2 empty, any other state "Could not check for
    updates. Check the connection and try again later." */
juce::String updateStatusText (int state);

/** The update notice's title: "Update available". */
juce::String updateNoticeTitle();

/** The update notice: "KALVEX <latest> (<released>) is available." (no parentheses
    without a date), then one line "· <note>" per release note. */
juce::String updateNoticeText (const UpdateInfo& info);

/** The top bar's badge: "UPDATE <latest>" when an update is available and its
    version is known, else empty. */
juce::String badgeText (bool updateAvailable, const juce::String& latest);
} // namespace velk::online
