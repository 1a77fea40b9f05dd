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
    Any thread but the message and audio threads (it blocks). */
juce::String httpFetch (const juce::URL& url, int timeoutMs);

/** "KALVEX/" + the running version + " (" + the operating system's name + ")". Any thread. */
juce::String userAgent();
} // namespace velk::online
