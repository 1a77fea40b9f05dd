#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace velk::text
{
/** Parses XML that comes from outside the plug-in (host state, preset files, the
    settings file). Gives nothing unless the bytes are valid UTF-8 (`isValidUtf8`) and
    carry no document type declaration or entity definition: ours never do, and one
    could only define entities, which a crafted text could nest until memory or stack
    run out, or point at other files. A leading byte-order mark is skipped; like
    JUCE's own readers the text ends at its first zero byte. The text itself is
    parsed, so no external resource is ever loaded. Any thread. */
std::unique_ptr<juce::XmlElement> parseCheckedXml (const void* data, size_t numBytes);

/** The same for a whole memory block. */
std::unique_ptr<juce::XmlElement> parseCheckedXml (const juce::MemoryBlock& bytes);
} // namespace velk::text
