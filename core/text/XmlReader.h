#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** The one reader of XML that comes from outside the plug-in: host state, preset
    files, the settings file.

    It reads the text in a single pass with an explicit stack of open elements, so no
    text can make it recurse, and it counts the shape limits below on the very tokens
    it builds the tree from: there is no second reading of the text that could
    disagree with it. It reads what JUCE's own writer produces and what such files
    hold (the XML declaration and other processing instructions, comments, CDATA, the
    five predefined entities in any letter case, decimal and hexadecimal character
    references) and refuses everything else as unreadable: a document type
    declaration (so no entity can be defined, expanded or fetched), any other named
    entity, a reference to no character (zero, a surrogate half, beyond U+10FFFF), a
    bare '&' or '<' inside a value, a name that is no XML name, a closing tag that
    does not match, a root that is not closed, anything but comments and instructions
    after it, and text that is not strict UTF-8 (shortest form, no surrogates).

    The tree is JUCE's: elements, attributes in document order (an attribute given
    twice keeps its first value), text pieces as JUCE's text elements (white space
    alone between elements is dropped, line ends in text become line feeds, CDATA is
    kept as it stands). Memory is linear in the size of the text, and so is time but
    for one step along an element's attributes per attribute (JUCE's element keeps
    them in a list it appends to by walking it): at most 1,024 each, so a megabyte of
    the widest elements takes about a third of a second (bench/TextReadersBench.cpp).
    Any thread.
*/
namespace velk::text
{
/** Limits on the shape of XML from outside. Our own documents are at most three
    levels deep (state, parameter, value), hold a few hundred elements and a few dozen
    attributes on one element. */
inline constexpr int maxXmlDepth = 8;                  ///< levels of elements, the root being the first
inline constexpr int maxXmlElements = 4096;            ///< elements and text pieces in the whole document
inline constexpr int maxXmlAttributesPerElement = 1024;

/** The document's root element, or nothing when the text is not a document this
    reader takes (see above) or goes beyond the limits. A leading byte-order mark is
    skipped; like JUCE's own readers, the text ends at its first zero byte. */
std::unique_ptr<juce::XmlElement> readXml (const void* data, size_t numBytes);

/** The same for a whole memory block. */
std::unique_ptr<juce::XmlElement> readXml (const juce::MemoryBlock& bytes);

/** True when the tree keeps within the limits above, so that `readXml` takes it
    back once JUCE has written it: every writer of a file or state that the plug-in
    reads again checks what it is about to write with this. */
bool isWithinXmlLimits (const juce::XmlElement& root);
} // namespace velk::text
