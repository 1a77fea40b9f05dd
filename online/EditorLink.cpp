/*
 * Connects an update checker to the callbacks of an editor and words the texts shown to the user.
 * A check starts in opened() or checkNow(), and its result returns through
 * changeListenerCallback(). There userInitiated decides whether a result without a critical
 * version is shown or stays silent.
 */
#include "EditorLink.h"

#include "ProductInfo.h"

namespace velk::online
{
EditorLink::EditorLink (UpdateChecker& c) : checker (c)
{
    // Flushes a change still pending from earlier before this listener is registered, so it isn't
    // taken for news here.
    checker.dispatchPendingMessages();
    checker.addChangeListener (this);
}

EditorLink::~EditorLink()
{
    checker.removeChangeListener (this);
}

void EditorLink::opened()
{
    checker.checkIfDue();
}

bool EditorLink::checkNow()
{
    // Set before the call, so a change delivered during the check already counts as the user's.
    userInitiated = true;
    return checker.checkNow();
}

void EditorLink::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &checker)
        return;

    if (onUpdateStateChanged != nullptr)
        onUpdateStateChanged();

    // Cleared on the first change, so one request gets one answer and later background results
    // stay quiet.
    const auto askedByUser = userInitiated;
    userInitiated = false;

    // Asked first: this marks a critical version as announced.
    if (! checker.shouldShowCritical())
    {
        if (! askedByUser)
            return;

        if (checker.getState() != 2)
        {
            if (onCheckMessage != nullptr)
                onCheckMessage (updateStatusText (checker.getState()));

            return;
        }
    }

    if (onUpdateAvailable != nullptr)
        onUpdateAvailable (checker.latestInfo());
}

//==============================================================================
juce::String updateStatusText (int state)
{
    if (state == 1)
        return "You're up to date: " + juce::String (productWord) + " " + productVersion + " is the latest version.";

    // State 2 has no status line because the callback sends it to onUpdateAvailable instead.
    if (state == 2)
        return {};

    return "Could not check for updates. Check the connection and try again later.";
}

juce::String updateNoticeTitle()
{
    return "Update available";
}

juce::String updateNoticeText (const UpdateInfo& info)
{
    auto text = juce::String (productWord) + " " + info.latest;

    if (info.released.isNotEmpty())
        text << " (" << info.released << ")";

    text << " is available.";

    for (const auto& note : info.notes)
        text << "\n" << juce::String (juce::CharPointer_UTF8 ("\xc2\xb7 ")) << note;

    return text;
}

juce::String badgeText (bool updateAvailable, const juce::String& latest)
{
    if (updateAvailable && latest.isNotEmpty())
        return "UPDATE " + latest;

    return {};
}
} // namespace velk::online
