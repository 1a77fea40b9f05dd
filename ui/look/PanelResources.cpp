/*
 * Scans the original file names in order; both generated lists share an index, so a match gives
 * the name that fetches the bytes.
 */
#include "PanelResources.h"

#include <PanelData.h>

namespace vindral::ui
{
const char* findResourceByFileName (const juce::String& fileName, int& outSize)
{
    for (int i = 0; i < vindral::PanelData::namedResourceListSize; ++i)
        if (fileName == juce::String (vindral::PanelData::originalFilenames[i]))
            return vindral::PanelData::getNamedResource (vindral::PanelData::namedResourceList[i], outSize);

    outSize = 0;
    return nullptr;
}
} // namespace vindral::ui
