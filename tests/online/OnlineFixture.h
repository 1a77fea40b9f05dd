#pragma once

#include "LocalServer.h"
#include "Signing.h"

#include "core/settings/Settings.h"
#include "online/JobRunner.h"
#include "online/UpdateChecker.h"

#include <gtest/gtest.h>

namespace kalvex::test
{
/** A local update server, pointed to by the "updateUrl" setting, and a checker of
    its own that trusts this process's test key. Jobs are stopped after each test. */
class OnlineTest : public ::testing::Test
{
protected:
    OnlineTest()
    {
        settings().clear();
        settings().setValue (velk::settings::keys::updateUrl, server.url().toString (false));
    }

    ~OnlineTest() override
    {
        velk::online::stopAllJobs();
    }

    static juce::PropertiesFile& settings() { return *velk::settings::file(); }

    void answer (const juce::String& body, int status = 200)
    {
        LocalServer::Reply reply;
        reply.status = status;
        reply.body = body;
        server.setReply (reply);
    }

    /** Occupies the update slot until the returned flag is set. */
    std::shared_ptr<std::atomic<bool>> occupyUpdateSlot()
    {
        auto release = std::make_shared<std::atomic<bool>> (false);
        EXPECT_TRUE (velk::online::runJob (velk::online::updateJobSlot, [release]
        {
            while (! release->load() && ! juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (2);
        }));
        return release;
    }

    LocalServer server;
    velk::online::UpdateChecker checker { velk::online::httpFetch, testKeys().publicKey };
};
} // namespace kalvex::test
