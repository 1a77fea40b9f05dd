/*
 * Finds an embedded resource by its original file name and parses it into a drawable; one index
 * serves both name tables.
 */
#include "EmbeddedSvg.h"

#include <PanelData.h>

namespace vindral::ui
{
std::unique_ptr<juce::Drawable> loadEmbeddedSvg (const juce::String& fileName)
{
    for (int i = 0; i < vindral::PanelData::namedResourceListSize; ++i)
    {
        if (fileName != juce::String (vindral::PanelData::originalFilenames[i]))
            continue;

        int size = 0;
        const auto* data = vindral::PanelData::getNamedResource (vindral::PanelData::namedResourceList[i], size);
        const auto text = data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String();

        // Text that does not parse lets the search continue to a later entry with the same name.
        if (auto xml = juce::parseXML (text))
            return juce::Drawable::createFromSVG (*xml);
    }

    return nullptr;
}
} // namespace vindral::ui
