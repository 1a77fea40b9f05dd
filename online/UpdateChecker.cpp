#include "UpdateChecker.h"

#include "Diagnostics.h"
#include "HttpFetch.h"
#include "JobRunner.h"
#include "ProductInfo.h"
#include "core/settings/Settings.h"
#include "core/text/JsonReader.h"
#include "core/text/Numbers.h"

namespace velk::online
{
namespace
{
constexpr juce::int64 dayInMs = 24 * 60 * 60 * 1000;
constexpr int requestTimeoutMs = 5000;

juce::PropertiesFile& settingsFile()
{
    return *velk::settings::file();
}

/** Reads a decimal field as the version comparison wants it: leading white space,
    an optional sign, then digits; anything else ends it; no digits give 0. */
juce::int64 fieldValue (const juce::String& field)
{
    auto p = field.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    constexpr juce::int64 limit = std::numeric_limits<juce::int64>::max() / 10 - 10;
    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        if (value < limit)
            value = value * 10 + (juce::int64) (p.getAndAdvance() - '0');
        else
            ++p;
    }

    return negative ? -value : value;
}

/** The fields between the dots; an empty text has none. */
juce::StringArray versionFields (const juce::String& version)
{
    juce::StringArray fields;
    const auto text = version.trim();

    if (text.isEmpty())
        return fields;

    int start = 0;

    for (;;)
    {
        const auto dot = text.indexOfChar (start, '.');

        if (dot < 0)
        {
            fields.add (text.substring (start));
            return fields;
        }

        fields.add (text.substring (start, dot));
        start = dot + 1;
    }
}

/** The key's exponent and modulus (JUCE keeps them to itself; its text form has both). */
std::pair<juce::BigInteger, juce::BigInteger> keyParts (const juce::RSAKey& key)
{
    const auto text = key.toString();
    juce::BigInteger exponent, modulus;
    exponent.parseString (text.upToFirstOccurrenceOf (",", false, false), 16);
    modulus.parseString (text.fromFirstOccurrenceOf (",", false, false), 16);
    return { exponent, modulus };
}

/** A member read as a switch: a JSON boolean or number as juce::var converts it; a
    text read whole (a long number does not wrap to zero), false when it is no switch. */
bool flagFrom (const juce::var& value)
{
    if (value.isString())
        return velk::text::parseFlag (value.toString()).value_or (false);

    return (bool) value;
}

bool isHexDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789abcdefABCDEF");
}

/** Why a body gave no signed answer for this product (`answer`, what parseSignedJson
    made of it), for the log; empty when it gave one. */
juce::String refusalOf (const juce::String& body, const juce::var& answer)
{
    if (body.isEmpty())
        return "no answer";

    if (! answer.isObject())
        return velk::text::readJson (body).isObject() ? "signature does not verify" : "answer is no JSON object";

    if (answer.getProperty ("product", {}).toString() != productWord)
        return "answer is for another product";

    return {};
}
} // namespace

//==============================================================================
bool UpdateInfo::hasDownloadLink() const
{
    return download.startsWithIgnoreCase ("https://") && download.length() >= 9;
}

//==============================================================================
struct UpdateChecker::Lifeline
{
    std::mutex mutex;
    UpdateChecker* owner = nullptr;
};

UpdateChecker::UpdateChecker (Fetch fetchToUse, juce::RSAKey keyToUse)
    : fetch (std::move (fetchToUse)),
      key (std::move (keyToUse)),
      version (productVersion),
      lifeline (std::make_shared<Lifeline>())
{
    lifeline->owner = this;
}

UpdateChecker::~UpdateChecker()
{
    const std::lock_guard<std::mutex> guard (lifeline->mutex);
    lifeline->owner = nullptr;
}

namespace
{
struct ProcessChecker
{
    std::once_flag made;
    std::unique_ptr<UpdateChecker> checker;
};

ProcessChecker& processChecker()
{
    static ProcessChecker process;
    return process;
}
} // namespace

UpdateChecker& UpdateChecker::instance()
{
    auto& process = processChecker();
    std::call_once (process.made, [&process] { process.checker = std::make_unique<UpdateChecker>(); });
    return *process.checker;
}

bool UpdateChecker::createInstance (Fetch fetchToUse, juce::RSAKey keyToUse)
{
    auto& process = processChecker();
    bool created = false;
    std::call_once (process.made, [&]
    {
        process.checker = std::make_unique<UpdateChecker> (std::move (fetchToUse), std::move (keyToUse));
        created = true;
    });
    return created;
}

void UpdateChecker::checkIfDue()
{
    if (! checkForUpdatesEnabled())
        return;

    if (dueCheckStarted.exchange (true))
        return;

    startJob (false);
}

bool UpdateChecker::checkNow()
{
    return startJob (true);
}

bool UpdateChecker::startJob (bool forced)
{
    return runJob (updateJobSlot, [this, forced, life = lifeline]
    {
        check (forced);

        // Every finished job is announced, whatever it found.
        juce::MessageManager::callAsync ([life]
        {
            const std::lock_guard<std::mutex> guard (life->mutex);

            if (life->owner != nullptr)
                life->owner->sendChangeMessage();
        });
    });
}

bool UpdateChecker::check (bool forced)
{
    auto& settings = settingsFile();
    const auto now = juce::Time::currentTimeMillis();

    if (! forced)
    {
        // A time that is no whole number of milliseconds since 1970 (before it, beyond
        // 64 bits, junk) counts as no check at all, as the default "0" does.
        const auto last = velk::text::parseWhole (settings.getValue (velk::settings::keys::lastUpdateCheck,
                                                                     velk::settings::defaults::lastUpdateCheck),
                                                  0, std::numeric_limits<juce::int64>::max()).value_or (0);

        // A time in the future counts as recent too.
        if (now - last < dayInMs)
        {
            velk::diag::appendLogLine ("Update check skipped: the last one was less than 24 hours ago");
            return isUpdateAvailable();
        }
    }

    // Written before the request, so that a failed request counts as a check too.
    settings.setValue (velk::settings::keys::lastUpdateCheck, juce::String (now));
    settings.saveIfNeeded();

    const auto body = fetch != nullptr ? fetch (updateUrl(), requestTimeoutMs) : juce::String();

    // The plug-in is closing and hung up on the request: that is no answer at all.
    if (juce::Thread::currentThreadShouldExit())
    {
        velk::diag::appendLogLine ("Update check cancelled: the plug-in is closing");
        return isUpdateAvailable();
    }
    const auto parsed = parseSignedJson (body, key);

    if (const auto refusal = refusalOf (body, parsed); refusal.isNotEmpty())
    {
        state = 3;
        velk::diag::appendLogLine ("Update check failed: " + refusal);
        return isUpdateAvailable();
    }

    UpdateInfo found;
    found.latest = parsed.getProperty ("latest", {}).toString();
    found.released = parsed.getProperty ("released", {}).toString();
    found.critical = flagFrom (parsed.getProperty ("critical", false));

    // This platform's download page, else the Windows one.
    if (const auto download = parsed.getProperty ("download", {}); download.isObject())
    {
        const auto* object = download.getDynamicObject();
        found.download = (object->hasProperty ("linux") ? download.getProperty ("linux", {})
                                                        : download.getProperty ("win", {})).toString();
    }

    if (const auto* notes = parsed.getProperty ("notes", {}).getArray())
        for (const auto& note : *notes)
            found.notes.add (note.toString());

    const bool isNewer = found.latest.isNotEmpty() && compareVersions (found.latest, version) > 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        available = isNewer;
        info = isNewer ? found : UpdateInfo();
    }

    state = isNewer ? 2 : 1;
    velk::diag::appendLogLine (isNewer ? "Update check: version " + found.latest + " is available"
                                               + (found.critical ? " (critical)" : "")
                                       : juce::String ("Update check: up to date"));
    return isNewer;
}

UpdateInfo UpdateChecker::latestInfo() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return info;
}

bool UpdateChecker::isUpdateAvailable() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return available;
}

bool UpdateChecker::shouldShowCritical()
{
    const auto copy = latestInfo();

    if (! isUpdateAvailable() || ! copy.critical)
        return false;

    auto& settings = settingsFile();
    const auto name = velk::settings::keys::criticalShownPrefix + copy.latest;

    if (velk::settings::boolValue (settings, name, velk::settings::defaults::criticalShown))
        return false;

    settings.setValue (name, true);
    settings.saveIfNeeded();
    return true;
}

juce::URL UpdateChecker::updateUrl()
{
    return juce::URL (settingsFile().getValue (velk::settings::keys::updateUrl, velk::settings::defaults::updateUrl));
}

//==============================================================================
bool checkForUpdatesEnabled()
{
    return velk::settings::boolValue (settingsFile(), velk::settings::keys::checkForUpdates, velk::settings::defaults::checkForUpdates);
}

void setCheckForUpdates (bool enabled)
{
    auto& settings = settingsFile();
    settings.setValue (velk::settings::keys::checkForUpdates, enabled);
    settings.saveIfNeeded();
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto x = versionFields (a);
    const auto y = versionFields (b);

    for (int i = 0; i < juce::jmax (x.size(), y.size()); ++i)
    {
        const auto u = i < x.size() ? fieldValue (x[i]) : 0;
        const auto v = i < y.size() ? fieldValue (y[i]) : 0;

        if (u != v)
            return u < v ? -1 : 1;
    }

    return 0;
}

juce::var parseSignedJson (const juce::String& text, const juce::RSAKey& key)
{
    // The plug-in's own reader, which cannot recurse and bounds the nesting (JUCE's
    // parser recurses once per level, so a body of brackets could exhaust the worker
    // thread's stack); void for anything but a JSON document.
    const auto parsed = velk::text::readJson (text);

    if (parsed.isObject() && verifySignature (parsed, key))
        return parsed;

    return {};
}

juce::String withoutSignature (const juce::var& object)
{
    juce::DynamicObject::Ptr copy (new juce::DynamicObject());

    if (auto* source = object.getDynamicObject())
        for (const auto& member : source->getProperties())
            if (member.name.toString() != "sig")
                copy->setProperty (member.name, member.value);

    return juce::JSON::toString (juce::var (copy.get()), true, 15);
}

bool verifySignature (const juce::var& object, const juce::RSAKey& key)
{
    const auto sig = object.getProperty ("sig", {}).toString();
    const auto [exponent, modulus] = keyParts (key);

    if (sig.isEmpty() || exponent.isZero() || modulus.isZero())
        return false;

    // The signature is outside input: hexadecimal digits and nothing else, and a
    // value the key can have produced (0 < value < modulus). Anything else would be
    // bent into shape by a lenient reading (signs, skipped characters, reduction
    // modulo the key), so that more than one text verifies.
    if (! isHexDigits (sig))
        return false;

    juce::BigInteger value;
    value.parseString (sig, 16);

    if (value.isZero() || value.compareAbsolute (modulus) >= 0)
        return false;

    key.applyToValue (value);

    const auto signedText = withoutSignature (object);
    const juce::SHA256 digest (signedText.toRawUTF8(), signedText.getNumBytesAsUTF8());

    juce::BigInteger expected;
    expected.loadFromMemoryBlock (digest.getRawData());

    return value == expected;
}
} // namespace velk::online
