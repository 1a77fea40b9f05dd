#include "HttpFetch.h"

#include "Diagnostics.h"
#include "ProductInfo.h"

#include "core/text/Utf8.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velk::online
{
namespace
{
/** One fetch in progress: its stream, and why it was hung up on, if it was. */
struct RunningFetch
{
    juce::WebInputStream* stream = nullptr;
    bool done = false;      ///< the fetch has finished with its stream
    bool cancelled = false; ///< cancelAllFetches hung up
    bool timedOut = false;  ///< the deadline passed first
};

/** The fetches in progress, and the one signal their watchers wait on. */
struct Registry
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<RunningFetch*> running;
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool isHttpAddress (const juce::URL& url)
{
    const auto scheme = url.getScheme();
    return scheme.equalsIgnoreCase ("http") || scheme.equalsIgnoreCase ("https");
}

/** Registers the fetch for as long as it lives and hangs up on its stream when the
    deadline passes or cancelAllFetches asks; the watcher thread never outlives it. */
class FetchWatch
{
public:
    FetchWatch (juce::WebInputStream& stream, std::chrono::milliseconds limit)
    {
        fetch.stream = &stream;
        auto& r = registry();

        {
            const std::lock_guard<std::mutex> guard (r.lock);
            fetch.cancelled = juce::Thread::currentThreadShouldExit();
            r.running.push_back (&fetch);
        }

        watcher = std::thread ([this, deadline = std::chrono::steady_clock::now() + limit]
        {
            auto& reg = registry();
            std::unique_lock<std::mutex> guard (reg.lock);

            if (! reg.changed.wait_until (guard, deadline, [this] { return fetch.done || fetch.cancelled; }))
                fetch.timedOut = true;

            if (! fetch.done)
                fetch.stream->cancel();
        });
    }

    ~FetchWatch()
    {
        auto& r = registry();

        {
            const std::lock_guard<std::mutex> guard (r.lock);
            fetch.done = true;
            r.running.erase (std::find (r.running.begin(), r.running.end(), &fetch));
        }

        r.changed.notify_all();
        watcher.join();
    }

    /** Whether the fetch was hung up on (cancelled or out of time). */
    bool hungUp()
    {
        const std::lock_guard<std::mutex> guard (registry().lock);
        return fetch.cancelled || fetch.timedOut;
    }

    bool timedOut()
    {
        const std::lock_guard<std::mutex> guard (registry().lock);
        return fetch.timedOut;
    }

private:
    RunningFetch fetch;
    std::thread watcher;
};
} // namespace

juce::String userAgent()
{
    return juce::String (productWord) + "/" + productVersion + " (" + juce::SystemStats::getOperatingSystemName() + ")";
}

void cancelAllFetches()
{
    auto& r = registry();

    {
        const std::lock_guard<std::mutex> guard (r.lock);

        for (auto* fetch : r.running)
            fetch->cancelled = true;
    }

    r.changed.notify_all();
}

juce::String httpFetch (const juce::URL& url, int timeoutMs)
{
    // A GET over HTTP and nothing else: JUCE would open a file address as a local
    // file (which may be a pipe that never answers), and curl knows many more.
    if (! isHttpAddress (url))
    {
        velk::diag::appendLogLine ("Fetch refused: not an http or https address (\"" + url.getScheme() + "\")");
        return {};
    }

    juce::WebInputStream stream (url, false);
    stream.withExtraHeaders ("User-Agent: " + userAgent())
        .withConnectionTimeout (timeoutMs)
        .withNumRedirectsToFollow (5);

    FetchWatch watch (stream, std::chrono::milliseconds (2 * juce::jmax (1, timeoutMs)));

    if (! stream.connect (nullptr) || watch.hungUp())
    {
        if (watch.timedOut())
            velk::diag::appendLogLine ("Fetch failed: no answer in time");

        return {};
    }

    if (const auto status = stream.getStatusCode(); status != 0 && status != 200)
        return {};

    // The answer is outside input: read one byte past the limit to tell a body
    // that is too long from one that just fits.
    juce::MemoryBlock body;

    while (body.getSize() <= (size_t) maxFetchBytes && ! stream.isExhausted())
    {
        char chunk[4096];
        const auto n = stream.read (chunk, (int) juce::jmin ((size_t) sizeof (chunk), (size_t) maxFetchBytes + 1 - body.getSize()));

        if (n <= 0)
            break;

        body.append (chunk, (size_t) n);
    }

    if (watch.hungUp())
    {
        if (watch.timedOut())
            velk::diag::appendLogLine ("Fetch failed: the answer took too long");

        return {};
    }

    // Too long, or cut off by the network: no answer either.
    if (body.getSize() > (size_t) maxFetchBytes || stream.isError())
        return {};

    // Text that is not UTF-8 never reaches the JSON parser; JUCE would otherwise read
    // it as Windows-1252.
    if (! velk::text::isValidUtf8 (body))
        return {};

    return juce::String::createStringFromData (body.getData(), (int) body.getSize());
}
} // namespace velk::online
