// kalvex-artgen: draws KALVEX EQ's front-panel art into <resources>/panel.
//
//   kalvex-artgen <resources folder> [knobs|lamps|background|logos|layout]...
//   kalvex-artgen <resources folder> preview <folder>   (a composite to look at)
//
// With no part named it writes everything: the background (JPEG), the knob
// filmstrips and shadows and the lamp frames (PNG) at 1x and 2x, the background and
// the lamp frames for 75 % (small print raised to 9 pixels), the five SVG logos and
// "ui_layout.json". The output is deterministic.

#include "ArtCommon.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: kalvex-artgen <resources folder> [knobs|lamps|background|logos|layout]...\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto panel = resources.getChildFile ("panel");

    if (! artgen::loadFonts (resources.getChildFile ("fonts")))
    {
        std::cerr << "cannot read the Barlow fonts in " << resources.getChildFile ("fonts").getFullPathName() << "\n";
        return 1;
    }

    if (! panel.createDirectory())
    {
        std::cerr << "cannot create " << panel.getFullPathName() << "\n";
        return 1;
    }

    if (argc == 4 && juce::String (argv[2]) == "preview")
    {
        artgen::writePreview (panel, juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
        return 0;
    }

    juce::StringArray parts;
    for (int i = 2; i < argc; ++i)
        parts.add (argv[i]);

    const auto wanted = [&] (const char* name) { return parts.isEmpty() || parts.contains (name); };

    if (wanted ("layout") && ! artgen::writeLayoutFile (panel))
    {
        std::cerr << "cannot write ui_layout.json\n";
        return 1;
    }

    if (wanted ("logos")) artgen::writeLogos (panel);
    if (wanted ("lamps")) artgen::writeLamps (panel);
    if (wanted ("knobs")) artgen::writeKnobs (panel);
    if (wanted ("background")) artgen::writeBackgrounds (panel);

    std::cout << "art written to " << panel.getFullPathName() << "\n";
    return 0;
}
