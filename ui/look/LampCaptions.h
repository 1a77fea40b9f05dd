#pragma once

#include <juce_core/juce_core.h>

namespace vindral::ui
{
/** The caption printed on a lamp of the front panel, by layout part name: "OFF",
    "CLEAN", "IRON", "STEREO", "L/R", "M/S", the filter frequencies ("20", "14K"...)
    and the ranges ("±8", "±4"). Any other part (the toggles included) gives an empty
    text. Any thread (the table is built once). */
juce::String lampCaption (const juce::String& partName);
} // namespace vindral::ui
