/*
 * Looks up a lamp's caption in a fixed table keyed by the exact, case-sensitive part name.
 */
#include "LampCaptions.h"

#include <map>

namespace vindral::ui
{
juce::String lampCaption (const juce::String& partName)
{
    // The bytes of the plus-minus sign and the digit after it are separate literals, because a hex
    // escape would otherwise swallow the digit.
    static const std::map<juce::String, juce::String> captions {
        { "preamp0", "OFF" }, { "preamp1", "CLEAN" }, { "preamp2", "IRON" },
        { "stereo0", "STEREO" }, { "stereo1", "L/R" }, { "stereo2", "M/S" },
        { "hpf0", "OFF" }, { "hpf1", "20" }, { "hpf2", "40" }, { "hpf3", "80" }, { "hpf4", "160" },
        { "lpf0", "OFF" }, { "lpf1", "20K" }, { "lpf2", "14K" }, { "lpf3", "9K" }, { "lpf4", "6K" },
        { "range0", juce::String::fromUTF8 ("\xc2\xb1" "8") }, { "range1", juce::String::fromUTF8 ("\xc2\xb1" "4") },
    };

    if (const auto it = captions.find (partName); it != captions.end())
        return it->second;

    return {};
}
} // namespace vindral::ui
