/*
 * Answers HTTP requests on the loopback address, one connection at a time, with whichever reply
 * was set last. The constructor opens the port and starts the thread; run() then accepts
 * connections and passes them to serve(), which reads the head, copies the reply and writes it
 * out. The reply and last head are shared with the test's thread under one mutex, and the stopping
 * event cuts delays short on destruction.
 */
#include "LocalServer.h"

#include <csignal>

namespace kalvex::test
{
LocalServer::LocalServer() : juce::Thread ("test HTTP server")
{
    // A client that hangs up early must not kill the test with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);

    // Port 0 lets the system pick a free port, which is read back before the thread starts.
    if (! listener.createListener (0, "127.0.0.1"))
        throw std::runtime_error ("no listening socket");

    port = listener.getBoundPort();
    startThread();
}

LocalServer::~LocalServer()
{
    // The exit flag comes first, so that a thread woken by the event or the closed listener sees
    // it and leaves.
    signalThreadShouldExit();
    stopping.signal();
    listener.close();
    stopThread (10000);
}

juce::URL LocalServer::url (const juce::String& path) const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (port) + path);
}

void LocalServer::setReply (const Reply& r)
{
    const std::lock_guard<std::mutex> guard (lock);
    reply = r;
}

juce::String LocalServer::lastRequestHead() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return lastHead;
}

void LocalServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

        if (client == nullptr)
            continue;

        if (threadShouldExit())
            return;

        serve (*client);

        const std::lock_guard<std::mutex> guard (lock);

        if (reply.neverAnswer)
            silentClients.push_back (std::move (client));
    }
}

void LocalServer::serve (juce::StreamingSocket& client)
{
    juce::MemoryOutputStream head;

    // Read up to the blank line that ends the request head.
    while (! head.toString().contains ("\r\n\r\n"))
    {
        if (threadShouldExit() || client.waitUntilReady (true, 5000) != 1)
            return;

        char buffer[512];
        const auto n = client.read (buffer, (int) sizeof (buffer), false);

        if (n <= 0)
            return;

        head.write (buffer, (size_t) n);
    }

    // Copied so that the lock is not held through a delay or a slow send.
    Reply r;
    {
        const std::lock_guard<std::mutex> guard (lock);
        lastHead = head.toString().upToFirstOccurrenceOf ("\r\n\r\n", false, false);
        r = reply;
    }

    // Counted after the head is stored and before any delay, so a test can act while the answer is
    // pending.
    ++requests;

    if (r.neverAnswer)
        return;

    if (r.delayMs > 0)
        stopping.wait (r.delayMs);

    const auto body = r.body.toStdString();
    const auto reason = r.status == 200 ? "OK" : (r.status == 404 ? "Not Found" : "Status");
    const auto text = "HTTP/1.1 " + std::to_string (r.status) + " " + reason + "\r\n"
                    + "Content-Type: application/json\r\n"
                    + "Content-Length: " + std::to_string (body.size()) + "\r\n"
                    + "Connection: close\r\n\r\n" + body;

    if (r.trickleBytesPerSecond <= 0)
    {
        client.write (text.data(), (int) text.size());
        return;
    }

    // 1000 bytes a second gives 100 bytes per 100 ms; rates below 10 still send one byte.
    const auto step = (size_t) juce::jmax (1, r.trickleBytesPerSecond / 10);

    for (size_t sent = 0; sent < text.size() && ! threadShouldExit(); sent += step)
    {
        if (client.write (text.data() + sent, (int) juce::jmin (step, text.size() - sent)) < 0)
            return;

        stopping.wait (100);
    }
}
} // namespace kalvex::test
