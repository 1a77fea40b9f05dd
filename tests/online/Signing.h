#pragma once

#include <juce_cryptography/juce_cryptography.h>

namespace kalvex::test
{
/** A key pair made for this test process (the plug-in's own private key exists
    nowhere): the public half is injected into the checker under test. */
struct TestKeys
{
    juce::RSAKey publicKey;
    juce::RSAKey privateKey;
    juce::BigInteger modulus;
};

/** Made once per process. */
const TestKeys& testKeys();

/** The signature of a text the way the update server makes it: the SHA-256 digest
    of its UTF-8 bytes, read as an unsigned little-endian number, raised with the
    private key, in hexadecimal. */
juce::String signText (const juce::String& text, const juce::RSAKey& privateKey);

/** A published answer: the signed text with its "sig" member added at the end. */
juce::String withSig (const juce::String& signedText, const juce::String& sig);

/** withSig (text, signText (text, the test private key)). */
juce::String signedAnswer (const juce::String& text);

/** A signed answer's text, written the way the signer writes it (single line). */
juce::String answerText (const juce::String& product, const juce::String& latest, bool critical = false,
                         const juce::String& released = "2026-11-20",
                         const juce::String& download = "https://velkdsp.com/kalvex/download",
                         const juce::StringArray& notes = { "Faster preset browser", "Fixes" });
} // namespace kalvex::test
