// kalvex-panelshot: renders the real front panel (the plug-in's own KalvexPanel over a
// live processor) into PNG files, for the README and for looking at the art.
//
//   kalvex-panelshot <output.png> [scale]        (scale 1 or 2; default 1)
//
// The panel shows a small, typical setting so that the curve and the lamps have
// something to show. Rendering is headless (JUCE's software renderer).

#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/KalvexPanel.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void setPlain (KalvexProcessor& processor, const char* id, float plainValue)
{
    if (auto* parameter = processor.getParameterTree().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: kalvex-panelshot <output.png> [scale]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto scale = argc > 2 ? juce::jlimit (1.0f, 4.0f, (float) juce::String (argv[2]).getDoubleValue()) : 1.0f;

    int result = 0;
    {
        KalvexProcessor processor;

        setPlain (processor, kalvex::ids::gainA[0], 3.0f);   // 50 Hz
        setPlain (processor, kalvex::ids::gainA[2], -2.0f);  // 320 Hz
        setPlain (processor, kalvex::ids::gainA[4], 1.5f);   // 2 kHz
        setPlain (processor, kalvex::ids::gainA[6], 4.0f);   // 12.5 kHz
        setPlain (processor, kalvex::ids::shapeA[6], 0.0f);
        setPlain (processor, kalvex::ids::hpf, 2.0f);
        setPlain (processor, kalvex::ids::drive, 3.0f);

        vindral::ui::KalvexPanel panel (processor, [] (const juce::String& id) { return vindral::ui::helpText (id); });
        panel.setSize (vindral::ui::KalvexPanel::panelWidth, vindral::ui::KalvexPanel::panelHeight);
        panel.tick (1.0 / 30.0);

        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);

        output.getParentDirectory().createDirectory();
        output.deleteFile();
        juce::FileOutputStream stream (output);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << output.getFullPathName() << "\n";
            result = 1;
        }
        else
        {
            std::cout << "panel written to " << output.getFullPathName() << " (" << image.getWidth() << " x "
                      << image.getHeight() << ")\n";
        }
    }

    return result;
}
