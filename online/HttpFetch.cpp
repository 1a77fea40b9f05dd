#include "HttpFetch.h"

#include "ProductInfo.h"

#include "core/text/Utf8.h"

namespace velk::online
{
juce::String userAgent()
{
    return juce::String (productWord) + "/" + productVersion + " (" + juce::SystemStats::getOperatingSystemName() + ")";
}

juce::String httpFetch (const juce::URL& url, int timeoutMs)
{
    int status = 0;

    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (timeoutMs)
                             .withNumRedirectsToFollow (5)
                             .withStatusCode (&status)
                             .withExtraHeaders ("User-Agent: " + userAgent());

    const auto stream = url.createInputStream (options);

    if (stream == nullptr || (status != 0 && status != 200))
        return {};

    // The answer is outside input: read one byte past the limit to tell a body
    // that is too long from one that just fits.
    juce::MemoryBlock body;
    const auto read = stream->readIntoMemoryBlock (body, (ssize_t) maxFetchBytes + 1);

    if (read > (size_t) maxFetchBytes)
        return {};

    // Text that is not UTF-8 never reaches the JSON parser; JUCE would otherwise read
    // it as Windows-1252.
    if (! velk::text::isValidUtf8 (body))
        return {};

    return juce::String::createStringFromData (body.getData(), (int) body.getSize());
}
} // namespace velk::online
