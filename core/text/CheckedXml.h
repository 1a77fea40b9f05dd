#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace velk::text
{
/** Limits on the shape of XML from outside. Our own documents are at most three
    levels deep (state, parameter, value), hold a few hundred elements and a few dozen
    attributes on one element. */
inline constexpr int maxXmlDepth = 8;                  ///< elements open at once
inline constexpr int maxXmlElements = 4096;            ///< elements in the whole document
inline constexpr int maxXmlAttributesPerElement = 1024;

/** Parses XML that comes from outside the plug-in (host state, preset files, the
    settings file). Gives nothing unless the bytes are valid UTF-8 (`isValidUtf8`) and
    carry no document type declaration or entity definition: ours never do, and one
    could only define entities, which a crafted text could nest until memory or stack
    run out, or point at other files. Before JUCE's (recursive) parser sees the text, a
    linear scan refuses a document whose root element is not closed (a file cut short)
    or that holds a processing instruction inside an element (on which JUCE's parser
    never returns when text follows),
    or that nests elements deeper than `maxXmlDepth`, holds more than `maxXmlElements`
    elements or more than `maxXmlAttributesPerElement` attributes on one element: so
    no text can overflow the stack or make the readers behind it slow. A leading
    byte-order mark is skipped; like JUCE's own readers the text ends at its first zero
    byte. The text itself is parsed, so no external resource is ever loaded. Any thread. */
std::unique_ptr<juce::XmlElement> parseCheckedXml (const void* data, size_t numBytes);

/** The same for a whole memory block. */
std::unique_ptr<juce::XmlElement> parseCheckedXml (const juce::MemoryBlock& bytes);
} // namespace velk::text
