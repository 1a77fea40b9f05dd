/*
 * Builds the support report as a list of lines: the diagnostics module supplies the lines before
 * and after, and the setup line between them is made here from the processor's current parameter
 * values.
 */
#include "SystemInfo.h"

#include "Diagnostics.h"
#include "ProductInfo.h"
#include "core/params/ParameterIds.h"

namespace vindral::ui
{
namespace
{
/** The parameter's own text for its current value, or "?" when there is no such parameter. */
juce::String valueText (const juce::AudioProcessor& processor, const char* id)
{
    // Parameters without an ID fail the cast and are skipped; the first one whose ID matches
    // answers.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == id)
                return withId->getCurrentValueAsText();

    return "?";
}
} // namespace

juce::String systemInfoText (const juce::AudioProcessor& processor)
{
    auto lines = velk::diag::environmentReport (processor, velk::online::productBuild);

    // An ID the processor lacks shows as "?" in its place, so the rest of the line still reads.
    lines.add ("Setup: preamp " + valueText (processor, kalvex::ids::preamp) + ", EQ " + valueText (processor, kalvex::ids::eqIn)
               + ", stereo " + valueText (processor, kalvex::ids::stereo) + ", range " + valueText (processor, kalvex::ids::range)
               + ", OS " + valueText (processor, kalvex::ids::os) + ", drive " + valueText (processor, kalvex::ids::drive));

    // Added last, since the order of adding is the order of the report.
    lines.addArray (velk::diag::pathLines());
    return lines.joinIntoString ("\n");
}
} // namespace vindral::ui
