#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/** The front panel's layout: positions and sizes in units of the 1000 x 500 panel,
    read from the embedded "ui_layout.json". Points are JSON [x, y], boxes
    [x1, y1, x2, y2].

    Every member the panel reads is checked once when the layout is loaded; a file
    that lacks one or has it in the wrong shape is replaced by the built-in copy, so
    readers may index the layout's arrays without checks.
*/
namespace vindral::ui
{
/** The layout, parsed once per process on first use (by `loadLayout`). Any thread. */
const juce::var& layout();

/** Reads "ui_layout.json" from the panel resources, or the built-in copy when it is
    missing, and parses it with `parseLayout`. Any thread. */
juce::var loadLayout();

/** Parses a layout text; when it does not parse or any member the panel reads is
    missing or mistyped, returns the parsed built-in copy instead. Pure; any thread. */
juce::var parseLayout (const juce::String& text);

/** True when every member the panel reads is present with the right shape: "door";
    "screen" with "rect", "plot", "f", "db", "dbPx" and "mid"; and in "parts" all 33
    parts with "frames", "centre", "radius", "box" and, for knobs, "shadowBox". */
bool isUsableLayout (const juce::var& candidate);

/** The names of the 33 panel parts, in file (and painting) order. */
const juce::StringArray& layoutPartNames();

/** True for the eleven knob parts (they carry a shadow box). */
bool isKnobPart (const juce::String& partName);

/** A JSON [x, y] as a point; (0, 0) for anything that is not an array of two numbers. */
juce::Point<float> layoutPoint (const juce::var& value);

/** A JSON [x1, y1, x2, y2] as the rectangle (x1, y1, x2 - x1, y2 - y1); an empty
    rectangle for anything that is not an array of four numbers. */
juce::Rectangle<float> layoutBox (const juce::var& value);
} // namespace vindral::ui
