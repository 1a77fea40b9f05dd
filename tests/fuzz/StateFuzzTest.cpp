// Restoring mutated state blobs: 20,000 of them, made from real blobs by flipping,
// replacing, inserting and deleting bytes, by splicing in text that is not UTF-8,
// duplicating PARAM children and writing values that are no finite numbers. Every
// restore must return (a time limit ends the run otherwise), and whatever it
// restored, every parameter is finite and the next blob can be written and read.

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kalvex::test::TimeLimit;

namespace
{
juce::MemoryBlock stateOf (KalvexProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** Real blobs to start from: the defaults, a factory preset with moved knobs, MIDI
    bindings, an editor scale and a PARAM of a parameter this version lacks. */
std::vector<std::string> seedTexts()
{
    KalvexProcessor processor;
    std::vector<std::string> seeds;

    const auto add = [&]
    {
        const auto blob = stateOf (processor);
        seeds.emplace_back (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
    };

    add();

    processor.getPlatform().loadFactory (12, false);
    processor.getPlatform().setUiSize (1.5f);
    processor.getParameterTree().getParameter ("drive")->setValueNotifyingHost (0.8f);
    add();

    auto xml = juce::parseXML (juce::String (seeds.back()));
    auto* midi = xml->getChildByName ("MIDI");
    for (auto [cc, param] : { std::pair { 74, "a12k" }, std::pair { 1, "mix" } })
    {
        auto* binding = midi->createNewChildElement ("CC");
        binding->setAttribute ("cc", cc);
        binding->setAttribute ("param", param);
    }
    auto* future = new juce::XmlElement ("PARAM");
    future->setAttribute ("id", "futureKnob");
    future->setAttribute ("value", 0.25);
    xml->insertChildElement (future, 3);
    seeds.push_back (xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString());

    return seeds;
}

std::string mutate (std::string text, juce::Random& random)
{
    const auto at = [&] { return (size_t) random.nextInt ((int) text.size() + 1); };
    const char* pieces[] { "\xa6\xbb\x90", "<A r=\"[", "\"", "<", ">", "/>", "nan", "inf", "-inf", "1e999",
                           "&#0;", "&#xD800;", "\xc3", "\xe2\x82", "\xf4\x90\x80\x80", "\xff", "\0" };
    const auto rounds = 1 + random.nextInt (4);

    for (int r = 0; r < rounds && ! text.empty(); ++r)
    {
        switch (random.nextInt (8))
        {
            case 0: text[at() % text.size()] ^= (char) (1 << random.nextInt (8)); break;
            case 1: text[at() % text.size()] = (char) random.nextInt (256); break;
            case 2:
            {
                const auto* piece = pieces[random.nextInt ((int) std::size (pieces))];
                text.insert (at(), piece, std::max<size_t> (1, std::strlen (piece)));
                break;
            }
            case 3:
            {
                const auto from = at() % text.size();
                text.erase (from, (size_t) random.nextInt (40));
                break;
            }
            case 4: text.resize (at()); break;
            case 5:
            {
                // A PARAM child given twice, the copy's value replaced.
                const auto start = text.find ("<PARAM", at() % text.size());
                const auto end = start == std::string::npos ? start : text.find ("/>", start);

                if (end != std::string::npos)
                {
                    auto copy = text.substr (start, end + 2 - start);
                    const auto value = copy.find ("value=\"");

                    if (value != std::string::npos && random.nextBool())
                        copy = copy.substr (0, value) + "value=\"" + (random.nextBool() ? "nan" : "-inf") + "\"/>";
                    else if (value != std::string::npos)
                        copy = copy.substr (0, value) + "/>";

                    text.insert (random.nextBool() ? start : end + 2, copy);
                }
                break;
            }
            case 6:
            {
                const auto value = text.find ("value=\"", at() % text.size());
                if (value != std::string::npos)
                    text.insert (value + 7, random.nextBool() ? "nan\" x=\"" : "inf");
                break;
            }
            default: text.insert (at(), 1, (char) (0x80 + random.nextInt (128))); break;
        }
    }

    return text;
}

juce::MemoryBlock blobAround (const std::string& text, juce::Random& random)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);

    // Now and then a count that does not match what follows.
    const auto count = random.nextInt (20) == 0 ? random.nextInt ((int) text.size() * 2 + 2) - 1 : (int) text.size();
    out.writeInt (count);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (StateFuzz, TwentyThousandMutatedBlobsAllReturnAndLeaveFiniteParameters)
{
    const auto seeds = seedTexts();
    KalvexProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    constexpr int total = 20000, chunk = 500;
    int restored = 0;

    for (int first = 0; first < total; first += chunk)
    {
        const TimeLimit limit (60s, "restoring mutated blobs " + std::to_string (first) + " to "
                                        + std::to_string (first + chunk - 1) + " (seeded by their index)");

        for (int i = first; i < first + chunk; ++i)
        {
            juce::Random random (i);
            const auto text = mutate (seeds[(size_t) i % seeds.size()], random);
            const auto blob = blobAround (text, random);
            // Every restore names the preset from the blob ("Init" when it names none).
            processor.getPlatform().setIdentity ({ "not restored", 2, 0 }, false);
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            restored += processor.getPlatform().presetName() != "not restored" ? 1 : 0;

            for (auto* parameter : processor.getParameters())
                ASSERT_TRUE (std::isfinite (parameter->getValue()) && parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f)
                    << "blob " << i << ": " << parameter->getName (64) << " is " << parameter->getValue();

            // What is written now can be read back.
            const auto after = stateOf (processor);
            ASSERT_NE (juce::AudioProcessor::getXmlFromBinary (after.getData(), (int) after.getSize()), nullptr) << "blob " << i;
        }
    }

    // Many mutations leave a readable blob: the run restores a good share of them.
    EXPECT_GT (restored, total / 10) << restored;
}
