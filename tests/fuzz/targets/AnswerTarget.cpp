#include "FuzzTargets.h"

#include "core/text/JsonReader.h"
#include "core/text/Utf8.h"
#include "online/UpdateChecker.h"

#include <juce_cryptography/juce_cryptography.h>

namespace kalvex::fuzz
{
namespace
{
class AnswerTarget final : public Target
{
public:
    AnswerTarget()
    {
        // A key pair of this run: the answers it signs verify with its public half
        // (as small as a SHA-256 digest allows, for speed).
        juce::RSAKey::createKeyPair (publicKey, privateKey, 320);
    }

    std::string run (const std::uint8_t* data, std::size_t size) override
    {
        // As the fetch hands an answer over: UTF-8 or nothing.
        if (size > (std::size_t) std::numeric_limits<int>::max() || ! velk::text::isValidUtf8 (data, size))
            return {};

        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
        const auto parsed = velk::text::readJson (text);

        // Whatever it is, checking it against the built-in key and the test key
        // fails or succeeds, and returns.
        velk::online::parseSignedJson (text, builtInKey);
        velk::online::parseSignedJson (text, publicKey);

        if (parsed.isVoid())
            return {};

        // What the reader takes, JUCE's parser reads to the same thing (the signed
        // text is written from it, so the signature rule stays as it was). Not where
        // a number has more digits than a 64-bit integer holds: JUCE's parser then
        // overflows (undefined behaviour, and one reason it is no longer used).
        if (! hasLongDigitRun (text))
        {
            const auto ours = juce::JSON::toString (parsed, true, 15);
            const auto theirs = juce::JSON::toString (juce::JSON::parse (text), true, 15);

            if (ours != theirs)
                return "read otherwise than JUCE reads it:\n" + ours.toStdString() + "\n" + theirs.toStdString();
        }

        // (JUCE counts arrays among objects; an answer is an object with members.)
        if (parsed.getDynamicObject() == nullptr)
            return {};

        // Signed as the update server signs it (the digest of the object without
        // "sig", written as single-line JSON) and published with the signature added
        // as the last member: the answer verifies.
        const auto signedText = velk::online::withoutSignature (parsed);
        const auto published = withSignature (text, parsed, sign (signedText));
        const auto verified = velk::online::parseSignedJson (published, publicKey);

        if (verified.getDynamicObject() == nullptr)
            return "an answer signed by the rule does not verify:\n" + published.toStdString();

        if (velk::online::withoutSignature (verified) != signedText)
            return "the verified answer is another than the one signed";

        return {};
    }

private:
    const juce::RSAKey builtInKey = velk::online::builtInUpdateKey();
    juce::RSAKey publicKey, privateKey;

    static bool hasLongDigitRun (const juce::String& text)
    {
        int run = 0;

        for (auto c : text)
            if ((run = (c >= '0' && c <= '9') ? run + 1 : 0) > 18)
                return true;

        return false;
    }

    juce::String sign (const juce::String& signedText) const
    {
        const juce::SHA256 digest (signedText.toRawUTF8(), signedText.getNumBytesAsUTF8());
        juce::BigInteger value;
        value.loadFromMemoryBlock (digest.getRawData());
        privateKey.applyToValue (value);
        return value.toString (16);
    }

    /** The text with a "sig" member put before its closing brace. */
    static juce::String withSignature (const juce::String& text, const juce::var& object, const juce::String& sig)
    {
        const auto trimmed = text.trimEnd();
        auto* members = object.getDynamicObject();
        const auto separator = members != nullptr && members->getProperties().size() > 0 ? ", " : "";
        return trimmed.dropLastCharacters (1) + separator + "\"sig\": \"" + sig + "\"}";
    }
};
} // namespace

std::unique_ptr<Target> makeAnswerTarget()
{
    return std::make_unique<AnswerTarget>();
}
} // namespace kalvex::fuzz
