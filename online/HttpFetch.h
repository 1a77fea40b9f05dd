#pragma once

#include <juce_core/juce_core.h>

/** The one network primitive: a blocking HTTP GET. */
namespace velk::online
{
/** The largest body httpFetch accepts (64 KiB); a longer answer counts as a failure. */
inline constexpr int maxFetchBytes = 64 * 1024;

/** Blocking GET of the URL with the given connection time-out, following at most 5
    redirects and sending "User-Agent: " + userAgent(). Returns the body as text when
    the status is 200 (or no status is reported) and the body is at most
    maxFetchBytes long; every failure gives an empty text.

    Only http and https addresses are fetched; any other (a file, say) is a failure,
    written to the log. The whole fetch, answer included, ends within twice the
    time-out: a server that answers too slowly is hung up on. cancelAllFetches ends
    it sooner.
    Any thread but the message and audio threads (it blocks). */
juce::String httpFetch (const juce::URL& url, int timeoutMs);

/** Hangs up every fetch running now; each returns an empty text at once (within the
    network library's polling interval). A fetch started later on a JUCE thread
    that has been asked to exit is cancelled as it starts. Any thread. */
void cancelAllFetches();

/** "KALVEX/" + the running version + " (" + the operating system's name + ")". Any thread. */
juce::String userAgent();
} // namespace velk::online
