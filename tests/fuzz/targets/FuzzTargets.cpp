/*
 * Picks a factory by exact name and gives the preset and settings targets a subfolder each, so the
 * settings target can empty its own without touching preset files.
 */
#include "FuzzTargets.h"

namespace kalvex::fuzz
{
std::unique_ptr<Target> makeTarget (const juce::String& name, const juce::File& folder)
{
    if (name == "state")    return makeStateTarget();
    if (name == "preset")   return makePresetTarget (folder.getChildFile ("presets"));
    if (name == "settings") return makeSettingsTarget (folder.getChildFile ("settings"));
    if (name == "answer")   return makeAnswerTarget();
    return {};
}
} // namespace kalvex::fuzz
