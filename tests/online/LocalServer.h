#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kalvex::test
{
/** A tiny HTTP server on 127.0.0.1 for the network tests: it answers every GET with
    the reply it was given (status and body, after an optional delay, at full speed
    or trickling), or never answers at all. Requests are served one after the other on its own thread. */
class LocalServer final : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body;
        int delayMs = 0;         ///< wait this long before answering
        bool neverAnswer = false; ///< keep the connection open and say nothing
        int trickleBytesPerSecond = 0; ///< above 0: send the body this slowly, a tenth each 100 ms
    };

    LocalServer();
    ~LocalServer() override;

    /** http://127.0.0.1:<port><path> */
    juce::URL url (const juce::String& path = "/updates/kalvex.json") const;

    void setReply (const Reply& reply);

    /** The number of requests whose head was read completely. */
    int requestCount() const { return requests.load(); }

    /** The head (request line and header lines) of the last request. */
    juce::String lastRequestHead() const;

private:
    void run() override;
    void serve (juce::StreamingSocket& client);

    juce::StreamingSocket listener;
    int port = 0;

    mutable std::mutex lock;
    Reply reply;
    juce::String lastHead;
    std::vector<std::unique_ptr<juce::StreamingSocket>> silentClients;
    std::atomic<int> requests { 0 };
    juce::WaitableEvent stopping { true };
};
} // namespace kalvex::test
