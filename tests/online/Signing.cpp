/*
 * Builds signed update answers for the tests. answerText() writes the JSON, signText() signs its
 * exact bytes and withSig() appends the signature; signedAnswer() chains the last two with the key
 * pair from testKeys().
 */
#include "Signing.h"

namespace kalvex::test
{
const TestKeys& testKeys()
{
    static const TestKeys keys = []
    {
        TestKeys k;
        juce::RSAKey::createKeyPair (k.publicKey, k.privateKey, 1024);
        // The public key's text is exponent, comma, modulus in hexadecimal; only the second part
        // is kept.
        k.modulus.parseString (k.publicKey.toString().fromFirstOccurrenceOf (",", false, false), 16);
        return k;
    }();

    return keys;
}

juce::String signText (const juce::String& text, const juce::RSAKey& privateKey)
{
    const juce::SHA256 digest (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::BigInteger value;
    value.loadFromMemoryBlock (digest.getRawData());
    privateKey.applyToValue (value);
    return value.toString (16);
}

juce::String withSig (const juce::String& signedText, const juce::String& sig)
{
    // The closing brace is dropped and put back: {"a": 1} becomes {"a": 1, "sig": "..."}.
    return signedText.dropLastCharacters (1) + ", \"sig\": \"" + sig + "\"}";
}

juce::String signedAnswer (const juce::String& text)
{
    return withSig (text, signText (text, testKeys().privateKey));
}

juce::String answerText (const juce::String& product, const juce::String& latest, bool critical,
                         const juce::String& released, const juce::String& download, const juce::StringArray& notes)
{
    juce::StringArray quoted;

    // Notes go in unescaped, so a caller must escape quotes itself.
    for (const auto& note : notes)
        quoted.add ("\"" + note + "\"");

    return "{\"product\": \"" + product + "\", \"latest\": \"" + latest + "\", \"released\": \"" + released
         + "\", \"critical\": " + (critical ? "true" : "false") + ", \"download\": {\"win\": \"" + download
         + "\"}, \"notes\": [" + quoted.joinIntoString (", ") + "]}";
}
} // namespace kalvex::test
