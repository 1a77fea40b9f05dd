#include "Trash.h"

namespace velk::presets
{
bool moveToTrash (const juce::File&)
{
    return false;
}
} // namespace velk::presets
