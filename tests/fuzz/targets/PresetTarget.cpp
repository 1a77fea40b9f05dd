/*
 * Hands one input to the preset reader as a file and takes an accepted preset through two further
 * rounds of writing and reading. The first round is compared value by value with a small
 * tolerance, the second as the text of two files. An input the reader refuses ends the run as a
 * pass; once a preset was accepted, a later refusal is a failure. The three files have fixed names
 * that are reused from run to run, so two runs must not work in the same folder at once.
 */
#include "FuzzTargets.h"

#include "core/presets/Presets.h"
#include "core/text/XmlReader.h"

#include <cmath>

namespace kalvex::fuzz
{
namespace
{
namespace presets = velk::presets;

class PresetTarget final : public Target
{
public:
    explicit PresetTarget (const juce::File& where) : folder (where)
    {
        folder.createDirectory();
    }

    std::string run (const std::uint8_t* data, std::size_t size) override
    {
        const auto file = folder.getChildFile ("fuzz.kalvex");
        const auto written = folder.getChildFile ("written.kalvex");
        const auto again = folder.getChildFile ("again.kalvex");

        if (! file.replaceWithData (data, size))
            return "could not write the input file";

        const auto read = presets::readPresetFile (file);

        if (! read.has_value())
            return {};

        // From here on the input has been accepted, so whatever the writer or the reader refuses
        // is reported.
        if (! presets::writePresetFile (written, *read))
            return "a preset read from " + std::to_string (size) + " bytes could not be written";

        const auto back = presets::readPresetFile (written);

        if (! back.has_value())
            return "the preset written is refused:\n" + written.loadFileAsString().toStdString();

        if (const auto difference = differenceBetween (*read, *back); ! difference.empty())
            return "the preset written reads back with " + difference + ":\n" + written.loadFileAsString().toStdString();

        // From the second writing on, the file stays as it is through further reads and
        // writes. (Not from the first: a number written with the 16 digits JUCE writes
        // can read back as the neighbouring double, which may be written otherwise.)
        if (! presets::writePresetFile (again, *back))
            return "the preset read back could not be written again";

        const auto third = presets::readPresetFile (again);

        // The third reading goes over the first written file, so the comparison below sets the
        // second writing (again) against the third (written), not against the first.
        if (! third.has_value() || ! presets::writePresetFile (written, *third))
            return "the preset written a second time is refused";

        if (again.loadFileAsString() != written.loadFileAsString())
            return "writing the preset read back gives another file:\n" + again.loadFileAsString().toStdString() + "\n"
                 + written.loadFileAsString().toStdString();

        return {};
    }

private:
    const juce::File folder;

    /** What the writer keeps of the values read: finite numbers under XML names, but
        the parameters presets never store. */
    static bool isWritten (const juce::NamedValueSet::NamedValue& value)
    {
        const auto id = value.name.toString();
        return ! presets::isExcluded (id) && juce::XmlElement::isValidXmlName (id)
            && std::isfinite (static_cast<double> (value.value));
    }

    static std::string differenceBetween (const presets::Preset& read, const presets::Preset& back)
    {
        // The name is expected back without its outer spaces: " Lead " in the input has to return
        // as "Lead".
        if (back.name != read.name.trim())
            return "the name \"" + back.name.toStdString() + "\"";

        if (back.meta.category != read.meta.category || back.meta.tags != read.meta.tags
            || back.meta.description != read.meta.description)
            return "other metadata";

        // Counts the values found again, for the check for extra ones after the loop.
        int kept = 0;

        for (const auto& value : read.values)
        {
            if (! isWritten (value))
                continue;

            // Null when the value did not come back. That passes only if the number of values
            // read, those the writer leaves out included, plus 4 is above the attribute limit.
            const auto* other = back.values.getVarPointer (value.name);

            if (other == nullptr)
            {
                // Only values beyond what the attribute limit leaves room for may go.
                if (read.values.size() + 4 > velk::text::maxXmlAttributesPerElement)
                    continue;

                return "no value for " + value.name.toString().toStdString();
            }

            const auto a = static_cast<double> (value.value), b = static_cast<double> (*other);

            // The tolerance is absolute up to 1 and relative above it: 0.5 may be off by 1e-13,
            // 2000 by 2e-10. The condition is written as a negated "<=" so that a NaN read back,
            // for which each comparison is false, counts as a difference.
            if (! (std::abs (a - b) <= 1.0e-13 * std::max (1.0, std::abs (a))))
                return "the value " + juce::String (b, 17).toStdString() + " for " + value.name.toString().toStdString()
                     + ", not " + juce::String (a, 17).toStdString();

            ++kept;
        }

        // Each value counted was found in the preset read back, so a larger size there means extra
        // values: 5 matched and 6 read back fails.
        if (kept != back.values.size())
            return "values that were not there";

        return {};
    }
};
} // namespace

std::unique_ptr<Target> makePresetTarget (const juce::File& folder)
{
    return std::make_unique<PresetTarget> (folder);
}
} // namespace kalvex::fuzz
