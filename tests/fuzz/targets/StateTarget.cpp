/*
 * Restores one input into a processor, checks the range of its parameters, then saves, restores
 * and saves again, expecting equal values and equal bytes. Whether a restore was accepted is
 * learnt from the log alone: the constructor installs a sink that sets a flag shared by the whole
 * process, and restore() clears that flag before each attempt. Lifetimes of two such targets must
 * not overlap, because the destructor of one removes the sink the other depends on.
 */
#include "FuzzTargets.h"

#include "core/KalvexProcessor.h"
#include "core/log/Log.h"
#include "core/params/ValueCompare.h"

#include <atomic>
#include <cmath>

namespace kalvex::fuzz
{
namespace
{
/** The restore says in the log whether it took the blob: its last line is kept here. */
std::atomic<bool> restored { false };

// Tied to the wording of the log line: if that changed, restore() would report each blob as
// refused, and run() would return early without checking anything.
void noteLogLine (const juce::String& line)
{
    if (line.startsWith ("State restored"))
        restored = true;
}

// What has to survive saving and restoring. The parameter values are the normalised ones, 0 to 1,
// in the processor's own order, and a binding is a controller number with a parameter id.
struct Snapshot
{
    std::vector<float> values;
    vindral::Platform::Identity identity;
    float uiSize = 0.0f;
    std::vector<std::pair<int, juce::String>> bindings;
};

class StateTarget final : public Target
{
public:
    StateTarget()
    {
        velk::log::setSink (&noteLogLine);
    }

    ~StateTarget() override
    {
        velk::log::setSink (nullptr);
    }

    std::string run (const std::uint8_t* data, std::size_t size) override
    {
        // The processor takes the size as an int, so a larger input could not be passed on with
        // its true size.
        if (size > (std::size_t) std::numeric_limits<int>::max())
            return {};

        if (! restore (data, size))
            return {};

        const auto first = snapshot();

        for (size_t i = 0; i < first.values.size(); ++i)
            if (! std::isfinite (first.values[i]) || first.values[i] < 0.0f || first.values[i] > 1.0f)
                return "parameter " + std::to_string (i) + " restored to " + std::to_string (first.values[i]);

        juce::MemoryBlock written;
        processor.getStateInformation (written);

        // Unlike the input, this blob comes from the processor itself, so a refusal is a failure.
        if (! restore (written.getData(), written.getSize()))
            return "the state written after a restore is refused: " + textOf (written);

        const auto second = snapshot();

        if (const auto difference = differenceBetween (first, second); ! difference.empty())
            return "the state written reads back with " + difference + ": " + textOf (written);

        juce::MemoryBlock again;
        processor.getStateInformation (again);

        // Comparing bytes also catches what a snapshot does not hold, such as another order of
        // elements.
        if (again != written)
            return "writing the state read back gives another state:\n" + textOf (written) + "\n" + textOf (again);

        return {};
    }

private:
    // Kept from input to input, so a restore starts from whatever the one before it left.
    KalvexProcessor processor;

    bool restore (const void* data, std::size_t size)
    {
        // A flag left true by the previous restore would make a refused blob look accepted. It is
        // read straight after the call, so the log line has to reach the sink before
        // setStateInformation returns.
        restored = false;
        processor.setStateInformation (data, (int) size);
        return restored;
    }

    Snapshot snapshot()
    {
        Snapshot s;

        for (auto* parameter : processor.getParameters())
            s.values.push_back (parameter->getValue());

        auto& platform = processor.getPlatform();
        s.identity = platform.identity();
        s.uiSize = platform.uiSize();

        for (const auto& m : platform.midiLearn().mappings())
            s.bindings.emplace_back (m.cc, m.parameterId);

        return s;
    }

    static std::string differenceBetween (const Snapshot& a, const Snapshot& b)
    {
        // Both snapshots come from the same processor, so the two lists have the same length and
        // order.
        for (size_t i = 0; i < a.values.size(); ++i)
            if (kalvex::valuesDiffer (a.values[i], b.values[i]))
                return "parameter " + std::to_string (i) + " at " + std::to_string (b.values[i]) + ", not "
                     + std::to_string (a.values[i]);

        if (a.identity.name != b.identity.name || a.identity.bank != b.identity.bank || a.identity.slot != b.identity.slot)
            return "the preset \"" + b.identity.name.toStdString() + "\" (bank " + std::to_string (b.identity.bank)
                 + "), not \"" + a.identity.name.toStdString() + "\" (bank " + std::to_string (a.identity.bank) + ")";

        if (a.uiSize != b.uiSize)
            return "the editor scale " + std::to_string (b.uiSize) + ", not " + std::to_string (a.uiSize);

        if (a.bindings != b.bindings)
            return "other MIDI bindings";

        return {};
    }

    static std::string textOf (const juce::MemoryBlock& blob)
    {
        // The XML text starts after 8 bytes of header, the mark and the length; a blob with
        // nothing beyond them gives an empty text.
        return blob.getSize() > 8 ? std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 8) : "";
    }
};
} // namespace

std::unique_ptr<Target> makeStateTarget()
{
    return std::make_unique<StateTarget>();
}
} // namespace kalvex::fuzz
