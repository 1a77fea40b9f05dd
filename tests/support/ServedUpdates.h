#pragma once

// The process-wide update checker made for a test: it asks no server but answers
// what the test serves, and trusts a key made for this process, so the test can
// sign answers. Create it before anything asks for the checker (a fixture's first
// base or member); every test runs in its own process.

#include "online/UpdateChecker.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <functional>
#include <memory>

namespace kalvex::test
{
class ServedUpdates
{
public:
    ServedUpdates()
    {
        juce::RSAKey::createKeyPair (publicKey, privateKey, 512);
        const auto created = velk::online::UpdateChecker::createInstance (
            [served = served] (const juce::URL& url, int timeoutMs)
            {
                return *served != nullptr ? (*served) (url, timeoutMs) : juce::String();
            },
            publicKey);
        EXPECT_TRUE (created) << "the process-wide update checker existed before the test made it";
    }

    static velk::online::UpdateChecker& checker() { return velk::online::UpdateChecker::instance(); }

    /** Every request from now on is answered by this (an empty text: no answer).
        Call only while no check runs. */
    void serve (velk::online::UpdateChecker::Fetch fetch) { *served = std::move (fetch); }

    /** Every request from now on gets this body. Call only while no check runs. */
    void serve (const juce::String& body)
    {
        serve ([body] (const juce::URL&, int) { return body; });
    }

    /** An answer for this product naming the latest version and the download page
        "https://velkdsp.com/kalvex/download", signed with this process's key. */
    juce::String signedAnswerFor (const juce::String& latest, bool critical = false, const juce::String& released = {},
                         const juce::StringArray& notes = {}) const
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("product", "KALVEX");
        object->setProperty ("latest", latest);

        if (released.isNotEmpty())
            object->setProperty ("released", released);

        object->setProperty ("critical", critical);

        auto* download = new juce::DynamicObject();
        download->setProperty ("win", "https://velkdsp.com/kalvex/download");
        object->setProperty ("download", juce::var (download));

        if (! notes.isEmpty())
        {
            juce::Array<juce::var> list;
            for (const auto& note : notes)
                list.add (note);
            object->setProperty ("notes", list);
        }

        const auto signedText = velk::online::withoutSignature (juce::var (object));
        const juce::SHA256 digest (signedText.toRawUTF8(), signedText.getNumBytesAsUTF8());
        juce::BigInteger value;
        value.loadFromMemoryBlock (digest.getRawData());
        privateKey.applyToValue (value);
        return signedText.dropLastCharacters (1) + ", \"sig\": \"" + value.toString (16) + "\"}";
    }

    /** Leaves the checker as a finished check with this result leaves it, by running
        one here: state 1 (up to date) or 2 with the latest version; whatever was
        served before is served again afterwards. Call only while no check runs. */
    void finishCheck (int state, const juce::String& latest = {})
    {
        auto before = *served;
        serve (signedAnswerFor (state == 2 ? latest : juce::String ("1.0.0")));
        checker().check (true);
        *served = std::move (before);
        EXPECT_EQ (checker().getState(), state);
    }

    juce::RSAKey publicKey, privateKey;

private:
    std::shared_ptr<velk::online::UpdateChecker::Fetch> served = std::make_shared<velk::online::UpdateChecker::Fetch>();
};
} // namespace kalvex::test
