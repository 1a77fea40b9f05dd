#pragma once

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include "HttpFetch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/** The background check for a newer version of the plug-in.

    One checker per loaded library (instance()), shared by every plug-in instance.
    A check asks the update address (setting "updateUrl") on the update job slot,
    accepts the answer only when its signature verifies with the built-in RSA public
    key, and keeps the result; every finished job sends a change message on the
    message thread, which the editor link turns into badges, notices and status texts.
*/
namespace velk::online
{
/** What the newest release offers, as the last successful check read it. */
struct UpdateInfo
{
    juce::String latest;      ///< version of the newest release
    juce::String released;    ///< its release date, as the answer gives it
    juce::String download;    ///< the download page
    juce::StringArray notes;  ///< release notes
    bool critical = false;

    /** True when `download` begins with "https://" (any case) and names more than that. */
    bool hasDownloadLink() const;
};

/** The built-in public key of update answers (stored masked). Any thread. */
juce::RSAKey builtInUpdateKey();

class UpdateChecker final : public juce::ChangeBroadcaster
{
public:
    /** The HTTP request (URL, time-out in ms) -> body or empty text. Called on the
        update worker thread. */
    using Fetch = std::function<juce::String (const juce::URL&, int)>;

    /** A checker that asks with fetch (httpFetch unless given) and accepts answers
        signed for key (the built-in key unless given), for the running version.
        The process-wide one is instance(); other checkers are for tests. */
    explicit UpdateChecker (Fetch fetch = httpFetch, juce::RSAKey key = builtInUpdateKey());

    /** Call only when no job of this checker runs any more. */
    ~UpdateChecker() override;

    /** The process-wide checker, created on first use with the real fetch and the
        built-in key. Any thread. */
    static UpdateChecker& instance();

    /** Creates the process-wide checker with this fetch and key instead (a test with
        its own answers and signing key). False, changing nothing, when it exists
        already. Any thread. */
    static bool createInstance (Fetch fetch, juce::RSAKey key);

    /** Starts the automatic check of this process, at most once per process and only
        while "checkForUpdates" is on; the check itself keeps to once per 24 hours.
        Message thread. */
    void checkIfDue();

    /** Starts a forced check on the update slot; false (nothing started) while the
        slot is busy. Message thread. */
    bool checkNow();

    /** The check itself (blocking; update worker thread): returns whether an update is
        available afterwards. Unless forced, it does nothing within 24 hours of the
        last request ("lastUpdateCheck", written before every request). */
    bool check (bool forced);

    /** A copy of the details of the newest release found (empty when none). Any thread. */
    UpdateInfo latestInfo() const;

    /** The last successful check found a newer version. Any thread. */
    bool isUpdateAvailable() const;

    /** True once per critical version: marks it as announced in the settings
        ("criticalShown_" + version) and saves them. Message thread. */
    bool shouldShowCritical();

    /** The setting "updateUrl", or the built-in address when it is absent. Any thread. */
    static juce::URL updateUrl();

    /** 0 no check finished yet, 1 up to date, 2 update available, 3 the last check
        failed. Any thread. */
    int getState() const noexcept { return state.load(); }

    /** The automatic check of this process has been started. Any thread. */
    bool hasStartedDueCheck() const noexcept { return dueCheckStarted.load(); }

private:
    /** The HTTP request; httpFetch in the product. */
    Fetch fetch;

    /** The public key that signs update answers. */
    juce::RSAKey key;

    /** The running version. */
    juce::String version;

    /** Guards `info` and `available`. */
    mutable std::mutex mutex;
    UpdateInfo info;
    bool available = false;

    /** The automatic check of this process has been started. */
    std::atomic<bool> dueCheckStarted { false };

    /** 0 no check finished yet, 1 up to date, 2 update available, 3 the last check failed. */
    std::atomic<int> state { 0 };

    bool startJob (bool forced);

    struct Lifeline;
    std::shared_ptr<Lifeline> lifeline;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};

/** The setting "checkForUpdates" (default true). Any thread. */
bool checkForUpdatesEnabled();

/** Writes "checkForUpdates" and saves the settings. Any thread. */
void setCheckForUpdates (bool enabled);

/** Compares dotted version texts field by field as integers: -1, 0 or 1.
    "1.2" equals "1.2.0", "1.10" is newer than "1.9", "2.0-beta" compares as "2.0". */
int compareVersions (const juce::String& a, const juce::String& b);

/** The parsed answer when the text is a JSON object whose signature verifies with
    the key; otherwise a void var. The text is read by velk::text::readJson (standard
    JSON only, nesting bounded, no recursion). */
juce::var parseSignedJson (const juce::String& text, const juce::RSAKey& key);

/** The object's "sig" (hexadecimal digits only, a value between 0 and the key's
    modulus), raised with the key, equals the SHA-256 digest of withoutSignature
    (object) read as an unsigned little-endian integer. */
bool verifySignature (const juce::var& object, const juce::RSAKey& key);

/** The text that is signed: the object without its "sig" member, members in the
    order received, as single-line JSON (at most 15 decimals, non-ASCII escaped). */
juce::String withoutSignature (const juce::var& object);
} // namespace velk::online
