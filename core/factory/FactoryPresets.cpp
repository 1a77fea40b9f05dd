#include "FactoryPresets.h"

#include <set>

namespace kalvex
{
namespace
{
    /** Tags are written as one space-separated text; stored lower-cased, split at
        spaces, empty pieces dropped. */
    juce::StringArray tagsFromText (const juce::String& text)
    {
        juce::StringArray tags;
        tags.addTokens (text.toLowerCase(), " ", "");
        tags.removeEmptyStrings();
        return tags;
    }

    FactoryPreset row (const char* category, const char* name, std::vector<std::pair<juce::String, float>> values,
                       const char* description, const char* tags, bool quickStart)
    {
        return { juce::String::fromUTF8 (category), juce::String::fromUTF8 (name), std::move (values),
                 juce::String::fromUTF8 (description), tagsFromText (juce::String::fromUTF8 (tags)), quickStart };
    }

    FactoryPreset initRow()
    {
        return row ("Init", "Init", {}, "Every control at its default.", "default init", false);
    }
} // namespace

const std::vector<FactoryPreset>& factoryTable()
{
    // Grouped by category, in the order of factoryCategories(); the comment after each
    // row is its host program number.
    static const std::vector<FactoryPreset> table {
        // Vocals
        row ("Vocals", "Vocal Air", { { "a12k", 4.0f }, { "a5k", 1.5f }, { "a320", -1.5f }, { "hpf", 3.0f } },
             "Open air on top, a little low-mid mud out, rumble gone.",
             "vocal air bright", true), // 1
        row ("Vocals", "Vocal Presence", { { "a2k", 3.0f }, { "a5k", 2.0f }, { "a800", -1.5f }, { "hpf", 3.0f } },
             "Brings the voice forward in a busy mix.",
             "vocal presence forward", true), // 2
        row ("Vocals", "Vocal Body", { { "a130", 1.0f }, { "a320", 2.0f }, { "a2k", -1.0f }, { "hpf", 2.0f } },
             "Chest and warmth for a thin voice, the edge eased.",
             "vocal body warm", false), // 3
        row ("Vocals", "Lead Vocal Iron", { { "preamp", 2.0f }, { "drive", 4.0f }, { "a320", -1.0f }, { "a2k", 2.0f }, { "a12k", 3.0f }, { "hpf", 3.0f }, { "autoGain", 1.0f } },
             "A driven, upfront lead: iron grit, presence and air at the same loudness.",
             "vocal lead iron drive", false), // 4
        row ("Vocals", "Silky Top", { { "a12k", 5.0f }, { "sa12k", 0.0f }, { "a5k", -1.0f }, { "hpf", 3.0f } },
             "A wide, soft top shelf with the sibilant 5k held back.",
             "vocal silk air smooth", false), // 5
        row ("Vocals", "De-Box Voice", { { "a800", -3.5f }, { "sa800", 2.0f }, { "a320", -1.0f }, { "a5k", 1.0f }, { "hpf", 3.0f } },
             "A tight cut on the boxy 800 Hz honk, the rest left alone.",
             "vocal boxy honk cut", false), // 6
        row ("Vocals", "Close Mic Fix", { { "a130", -3.0f }, { "a320", -1.5f }, { "a5k", 1.0f }, { "hpf", 3.0f } },
             "Takes the proximity boom off a voice sung close to the mic.",
             "vocal proximity boom fix", false), // 7
        row ("Vocals", "Backing Vocal Tuck", { { "a320", -2.0f }, { "a2k", -1.5f }, { "a12k", 2.0f }, { "hpf", 4.0f } },
             "Thin and airy backing vocals that stay behind the lead.",
             "vocal backing thin airy", false), // 8
        row ("Vocals", "Rap Vocal Punch", { { "a130", 1.5f }, { "a800", -1.0f }, { "a2k", 3.0f }, { "sa2k", 2.0f }, { "preamp", 2.0f }, { "drive", 3.0f }, { "hpf", 3.0f } },
             "Chest and a tight bite in the 2k range, with a little iron.",
             "vocal rap punch bite", false), // 9
        row ("Vocals", "Breathy Intimate", { { "a130", -1.0f }, { "a5k", 1.5f }, { "a12k", 3.5f }, { "focus", 30.0f }, { "hpf", 3.0f } },
             "Soft, close and breathy: wide bands, a gentle lift up top.",
             "vocal breathy intimate soft", false), // 10
        row ("Vocals", "Podcast Voice", { { "a130", 1.5f }, { "a800", -1.5f }, { "a2k", 2.0f }, { "hpf", 3.0f }, { "lpf", 2.0f } },
             "Full and clear spoken word, no rumble, no hiss.",
             "voice podcast speech spoken", false), // 11

        // Drums
        row ("Drums", "Drum Bus Weight", { { "a50", 3.0f }, { "a130", 1.5f }, { "a320", -2.0f }, { "a5k", 1.5f }, { "preamp", 2.0f } },
             "Low weight and snap on the drum bus, through the iron preamp.",
             "drums bus weight iron", true), // 12
        row ("Drums", "Kick Thump", { { "a50", 4.0f }, { "a320", -3.0f }, { "a2k", 2.0f } },
             "Deep thump, the boxy middle scooped, the beater clicks.",
             "kick thump scoop", false), // 13
        row ("Drums", "Snare Crack", { { "a130", 2.0f }, { "a800", -2.0f }, { "a5k", 3.0f }, { "hpf", 3.0f } },
             "Body under the snare, the ring down, crack on top.",
             "snare crack body", false), // 14
        row ("Drums", "Kick Tight Sub", { { "a50", 5.0f }, { "sa50", 2.0f }, { "a130", -2.0f }, { "a320", -2.5f }, { "focus", 70.0f } },
             "A focused sub under the kick, the mud above it cleared.",
             "kick sub tight", false), // 15
        row ("Drums", "Snare Fat", { { "a130", 3.5f }, { "sa130", 0.0f }, { "a2k", 1.0f }, { "preamp", 2.0f }, { "drive", 3.0f }, { "hpf", 3.0f } },
             "A fat, round snare: wide low body and a little iron.",
             "snare fat body iron", false), // 16
        row ("Drums", "Overheads Shine", { { "a130", -2.0f }, { "a800", -1.0f }, { "a12k", 4.0f }, { "sa12k", 0.0f }, { "hpf", 4.0f } },
             "Cymbals open and smooth, the low wash out of the overheads.",
             "drums overheads cymbals air", false), // 17
        row ("Drums", "Room Crush", { { "preamp", 2.0f }, { "drive", 10.0f }, { "a50", 2.0f }, { "a800", 2.0f }, { "a12k", -2.0f }, { "autoGain", 1.0f }, { "hpf", 2.0f } },
             "Room mics driven hard into the iron, level held by AUTO GAIN.",
             "drums room crush drive", false), // 18
        row ("Drums", "Toms Boom", { { "a50", 2.0f }, { "a130", 3.0f }, { "a320", -3.0f }, { "sa320", 2.0f }, { "a5k", 2.0f } },
             "Boom and attack on the toms, the cardboard note cut tight.",
             "toms boom attack", false), // 19
        row ("Drums", "Hats Tame", { { "a5k", -2.5f }, { "a12k", 1.0f }, { "hpf", 4.0f }, { "range", 1.0f } },
             "Harsh hi-hats softened, still bright, no low spill.",
             "hihat tame soft", false), // 20
        row ("Drums", "Parallel Drum Smash", { { "preamp", 2.0f }, { "drive", 12.0f }, { "a50", 4.0f }, { "a320", -3.0f }, { "a5k", 4.0f }, { "mix", 40.0f }, { "autoGain", 1.0f } },
             "Saturated, scooped drums blended under the dry kit.",
             "drums parallel smash mix", false), // 21
        row ("Drums", "Breakbeat Grit", { { "preamp", 2.0f }, { "drive", 6.0f }, { "a130", 2.0f }, { "a2k", 2.0f }, { "lpf", 3.0f }, { "hpf", 2.0f } },
             "Dusty, gritty break: mids up, top rolled off at 9k.",
             "drums break grit lofi", false), // 22

        // Bass
        row ("Bass", "Bass Round", { { "a50", 2.0f }, { "a130", 3.0f }, { "a800", -1.5f }, { "a2k", 1.0f }, { "lpf", 3.0f }, { "preamp", 2.0f } },
             "A round, full bass with just enough finger noise.",
             "bass round full iron", true), // 23
        row ("Bass", "Bass Growl", { { "preamp", 2.0f }, { "drive", 8.0f }, { "a800", 3.0f }, { "a2k", 2.0f }, { "a320", -1.5f }, { "autoGain", 1.0f } },
             "Driven iron and a mid push: a bass that cuts on small speakers.",
             "bass growl drive mid", false), // 24
        row ("Bass", "Synth Bass Tight", { { "a50", 3.0f }, { "sa50", 2.0f }, { "a320", -2.0f }, { "focus", 80.0f }, { "hpf", 1.0f } },
             "A tight, controlled low end for synth bass, below 20 Hz gone.",
             "bass synth tight sub", false), // 25
        row ("Bass", "Upright Warmth", { { "a130", 2.0f }, { "a320", 1.0f }, { "a5k", 1.5f }, { "a12k", -1.5f }, { "preamp", 1.0f } },
             "Warm wood with a little string detail for double bass.",
             "bass upright acoustic warm", false), // 26
        row ("Bass", "Bass DI Clean Up", { { "a320", -2.5f }, { "a800", 1.0f }, { "hpf", 2.0f }, { "lpf", 2.0f } },
             "Low-mid mud and top hiss out of a DI bass.",
             "bass di clean", false), // 27
        row ("Bass", "808 Weight", { { "a50", 5.0f }, { "a130", -1.5f }, { "a2k", 1.5f }, { "preamp", 2.0f }, { "drive", 5.0f } },
             "Sub weight and iron harmonics so the 808 reads on phones.",
             "bass 808 sub harmonics", false), // 28
        row ("Bass", "Pick Bass Attack", { { "a50", 1.0f }, { "a320", -1.5f }, { "a2k", 3.0f }, { "sa2k", 2.0f } },
             "The pick attack brought forward with a tight 2k band.",
             "bass pick attack", false), // 29

        // Instruments
        row ("Instruments", "Guitar Body", { { "a320", 2.5f }, { "a800", 1.0f }, { "a5k", -1.5f }, { "hpf", 3.0f } },
             "Wood and body for electric guitars, the fizz tamed.",
             "guitar body warm", true), // 30
        row ("Instruments", "Acoustic Sparkle", { { "a130", -2.0f }, { "a5k", 2.0f }, { "a12k", 3.0f }, { "hpf", 3.0f } },
             "Less boom, more string detail on acoustic guitar.",
             "acoustic sparkle bright", false), // 31
        row ("Instruments", "Keys Warmth", { { "a130", 2.0f }, { "a320", 1.0f }, { "a12k", -2.0f } },
             "Warm and soft keys that sit behind the vocal.",
             "keys piano warm dark", false), // 32
        row ("Instruments", "Crunch Guitar Bite", { { "a130", -1.5f }, { "a800", 2.0f }, { "a2k", 2.0f }, { "a12k", -2.0f }, { "hpf", 3.0f }, { "lpf", 2.0f } },
             "Mid bite for crunchy guitars, fizz and flub out.",
             "guitar crunch bite mid", false), // 33
        row ("Instruments", "Heavy Guitar Scoop", { { "a50", -2.0f }, { "a130", 1.5f }, { "a800", -3.0f }, { "sa800", 2.0f }, { "a5k", 1.5f }, { "hpf", 3.0f }, { "lpf", 2.0f } },
             "Tight low end and a narrow mid scoop for high-gain guitars.",
             "guitar heavy scoop metal", false), // 34
        row ("Instruments", "Clean Guitar Chime", { { "a320", -1.5f }, { "a5k", 2.5f }, { "a12k", 2.0f }, { "hpf", 3.0f } },
             "Chime and sparkle for clean electric guitar.",
             "guitar clean chime bright", false), // 35
        row ("Instruments", "Piano Clarity", { { "a130", -1.0f }, { "a320", -1.5f }, { "a2k", 1.0f }, { "a12k", 2.0f }, { "focus", 40.0f } },
             "Less low-mid build-up, more hammer and air on piano.",
             "piano clarity keys", false), // 36
        row ("Instruments", "Rhodes Glow", { { "a130", 2.0f }, { "a800", 1.5f }, { "a12k", -2.0f }, { "preamp", 2.0f }, { "drive", 4.0f } },
             "A warm, glowing electric piano with iron bloom.",
             "rhodes epiano warm iron", false), // 37
        row ("Instruments", "Strings Silk", { { "a320", -1.0f }, { "a2k", -1.5f }, { "a12k", 3.0f }, { "sa12k", 0.0f }, { "focus", 25.0f } },
             "Smooth, silky strings: the harsh 2k eased, a wide top lift.",
             "strings silk smooth orchestral", false), // 38
        row ("Instruments", "Brass Edge", { { "a320", -1.5f }, { "a2k", 2.5f }, { "a5k", 1.5f }, { "preamp", 2.0f } },
             "Brass that cuts: bite and brilliance, the mud out.",
             "brass horns edge", false), // 39
        row ("Instruments", "Synth Pad Space", { { "a50", -3.0f }, { "a320", -2.0f }, { "a12k", 3.0f }, { "stereo", 2.0f }, { "b5k", 2.0f }, { "b12k", 3.0f }, { "hpf", 3.0f } },
             "Pads moved out of the way: thin in the middle, airy sides.",
             "synth pad space wide", false), // 40
        row ("Instruments", "Organ Bark", { { "a130", 1.5f }, { "a800", 2.5f }, { "preamp", 2.0f }, { "drive", 6.0f }, { "lpf", 2.0f } },
             "A barking, driven organ with the top end softened.",
             "organ drive bark", false), // 41
        row ("Instruments", "Strummed Acoustic Bed", { { "a130", -2.5f }, { "a320", -1.0f }, { "a12k", 2.5f }, { "hpf", 4.0f }, { "focus", 35.0f } },
             "A light strummed bed that leaves room for bass and vocal.",
             "acoustic strum bed light", false), // 42

        // Mix Bus
        row ("Mix Bus", "Mix Bus Smile", { { "a50", 2.0f }, { "a800", -1.0f }, { "a12k", 2.5f } },
             "A gentle lift at both ends of the mix.",
             "mix bus smile", true), // 43
        row ("Mix Bus", "Master Polish", { { "range", 1.0f }, { "step", 1.0f }, { "a50", 2.0f }, { "a320", -1.0f }, { "a12k", 3.0f } },
             "Half range and 1 dB steps: fine, repeatable moves for mastering.",
             "master polish fine", false), // 44
        row ("Mix Bus", "Wide Air M/S", { { "stereo", 2.0f }, { "a2k", 1.0f }, { "b50", -4.0f }, { "b5k", 2.0f }, { "b12k", 5.0f } },
             "Air on the sides only, the low end kept in the middle.",
             "mix wide midside air", false), // 45
        row ("Mix Bus", "Analog Glue", { { "preamp", 2.0f }, { "drive", 3.0f }, { "a50", 1.0f }, { "a12k", 1.0f }, { "focus", 25.0f }, { "autoGain", 1.0f } },
             "Iron on the bus at the same loudness: density, not EQ.",
             "mix bus glue iron analog", false), // 46
        row ("Mix Bus", "Master Clean Lift", { { "preamp", 0.0f }, { "range", 1.0f }, { "a130", 1.0f }, { "a800", -0.5f }, { "a12k", 2.0f }, { "autoGain", 1.0f } },
             "A clean, linear mastering lift, the preamp out of the path.",
             "master clean linear", false), // 47
        row ("Mix Bus", "Mono Lows M/S", { { "stereo", 2.0f }, { "b50", -8.0f }, { "b130", -4.0f }, { "a50", 1.0f } },
             "Lows taken out of the sides so the bottom stays centred.",
             "mix master mono bass midside", false), // 48
        row ("Mix Bus", "Loudness Contour", { { "a50", 3.0f }, { "a130", 1.0f }, { "a800", -1.5f }, { "a5k", 1.0f }, { "a12k", 3.0f }, { "focus", 30.0f }, { "autoGain", 1.0f } },
             "A full, wide smile for quiet listening, level matched.",
             "mix loudness contour smile", false), // 49
        row ("Mix Bus", "Dark Mix Rescue", { { "a320", -1.5f }, { "a2k", 1.5f }, { "a5k", 2.0f }, { "a12k", 3.0f }, { "range", 1.0f } },
             "Opens up a dull, muddy mix with small, fine moves.",
             "mix dark dull rescue bright", false), // 50
        row ("Mix Bus", "Harsh Mix Soften", { { "a2k", -1.5f }, { "a5k", -1.0f }, { "a130", 1.0f }, { "range", 1.0f }, { "preamp", 2.0f } },
             "Takes the edge off a harsh mix and warms it a little.",
             "mix harsh soften warm", false), // 51
        row ("Mix Bus", "Stereo Width Lift", { { "stereo", 2.0f }, { "b800", 2.0f }, { "b5k", 2.5f }, { "b12k", 3.0f }, { "b50", -3.0f }, { "autoGain", 1.0f } },
             "A wider image: mids and top lifted in the sides only.",
             "mix stereo width midside", false), // 52
        row ("Mix Bus", "Vinyl Pre-Master", { { "hpf", 2.0f }, { "lpf", 1.0f }, { "a5k", -1.0f }, { "stereo", 2.0f }, { "b50", -6.0f }, { "range", 1.0f } },
             "Ready for the cut: no sub rumble, mono lows, softer sibilance.",
             "master vinyl premaster", false), // 53

        // Creative
        row ("Creative", "Telephone", { { "hpf", 4.0f }, { "lpf", 4.0f }, { "a50", -8.0f }, { "a800", 6.0f }, { "a12k", -8.0f }, { "preamp", 2.0f } },
             "Narrow, honky and driven: a voice down the line.",
             "creative telephone lofi", false), // 54
        row ("Creative", "AM Radio", { { "hpf", 4.0f }, { "lpf", 4.0f }, { "a800", 5.0f }, { "sa800", 2.0f }, { "a2k", 3.0f }, { "preamp", 2.0f }, { "drive", 9.0f }, { "autoGain", 1.0f } },
             "A small, driven radio speaker: tight honk and grit.",
             "creative radio lofi drive", false), // 55
        row ("Creative", "Old Record", { { "hpf", 3.0f }, { "lpf", 3.0f }, { "a320", 3.0f }, { "a12k", -6.0f }, { "preamp", 2.0f }, { "drive", 5.0f }, { "focus", 20.0f } },
             "Warm and narrow-band, like a worn record.",
             "creative vintage record lofi", false), // 56
        row ("Creative", "Megaphone", { { "hpf", 4.0f }, { "lpf", 3.0f }, { "a2k", 6.0f }, { "sa2k", 2.0f }, { "a320", -4.0f }, { "preamp", 2.0f }, { "drive", 12.0f }, { "autoGain", 1.0f } },
             "A shouty, distorted bullhorn on a tight 2k peak.",
             "creative megaphone distortion", false), // 57
        row ("Creative", "Underwater", { { "lpf", 4.0f }, { "a130", 4.0f }, { "a2k", -6.0f }, { "a5k", -6.0f }, { "focus", 15.0f } },
             "Muffled and heavy, as if heard from the next room.",
             "creative underwater muffled dark", false), // 58
        row ("Creative", "Tilt Bright", { { "a50", -3.0f }, { "a130", -2.0f }, { "a320", -1.0f }, { "a2k", 1.0f }, { "a5k", 2.0f }, { "a12k", 3.0f }, { "focus", 0.0f }, { "autoGain", 1.0f } },
             "A smooth tilt toward the top, level matched.",
             "creative tilt bright", false), // 59

    };

    return table;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> list = []
    {
        std::vector<FactoryPreset> result { initRow() };
        const auto& table = factoryTable();

        for (const auto& category : factoryCategories())
            for (const auto& r : table)
                if (r.category == category)
                    result.push_back (r);

        return result;
    }();

    return list;
}

const juce::StringArray& factoryCategories()
{
    static const juce::StringArray categories { "Vocals", "Drums", "Bass", "Instruments", "Mix Bus", "Creative" };
    return categories;
}

const std::vector<QuickStartEntry>& quickStartPresets()
{
    static const std::vector<QuickStartEntry> list = []
    {
        std::vector<QuickStartEntry> result;

        for (const auto& r : factoryTable())
            if (r.quickStart)
                result.push_back ({ r.name.toUpperCase(), r.description, r.name });

        return result;
    }();

    return list;
}

const juce::StringArray& factoryTags()
{
    static const juce::StringArray tags = []
    {
        std::set<juce::String> unique; // juce::String's operator< compares characters, case-sensitively

        for (const auto& r : factoryPresets())
            for (const auto& tag : r.tags)
                unique.insert (tag);

        juce::StringArray result;
        for (const auto& tag : unique)
            result.add (tag);

        return result;
    }();

    return tags;
}

int factoryPresetIndex (const juce::String& name)
{
    const auto& list = factoryPresets();

    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return (int) i;

    return -1;
}
} // namespace kalvex
