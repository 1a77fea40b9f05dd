/*
 * Holds the built-in presets as one table in code and derives the other lookups from it.
 * factoryPresets puts Init in front and copies the rows category by category; a position in that
 * list is what factoryPresetIndex returns. quickStartPresets reads the table directly, while
 * factoryTags reads the finished list and so includes Init's tags. Every list is a function-local
 * static, built once on its first call and returned by const reference. Calls must keep running
 * one way, from derived lists to table and categories, because re-entering a static during its own
 * initialisation is undefined behaviour.
 */
#include "FactoryPresets.h"

#include "core/params/ParameterIds.h"

#include <set>

namespace kalvex
{
namespace
{
    /** Tags are written as one space-separated text; stored lower-cased, split at
        spaces, empty pieces dropped. */
    juce::StringArray tagsFromText (const juce::String& text)
    {
        // Case is folded before the split because factoryTags compares case-sensitively: Air and
        // air would otherwise become two entries there.
        juce::StringArray tags;
        // A space is the break character, so a tag cannot contain one. The text "vocal air bright"
        // gives vocal, air and bright, in that order.
        tags.addTokens (text.toLowerCase(), " ", "");
        // Two spaces in a row produce an empty piece, which would otherwise reach factoryTags as a
        // blank entry. A word written twice in one text stays twice here.
        tags.removeEmptyStrings();
        return tags;
    }

    // Lets the table use plain literals and keeps the conversions in one place. The values come in
    // by value and are moved on, so a row's pairs are not copied again here.
    FactoryPreset row (const char* category, const char* name, std::vector<std::pair<juce::String, float>> values,
                       const char* description, const char* tags, bool quickStart)
    {
        // The braces fill FactoryPreset by position, so this order has to follow its members.
        // Category, name and description are all texts, and swapping two of them would still
        // compile. fromUTF8 lets the literals hold characters beyond ASCII.
        return { juce::String::fromUTF8 (category), juce::String::fromUTF8 (name), std::move (values),
                 juce::String::fromUTF8 (description), tagsFromText (juce::String::fromUTF8 (tags)), quickStart };
    }

    // Builds the preset that factoryPresets places at index 0. It stays out of factoryTable, and
    // its category is not in factoryCategories, so the loop that gathers rows by category could
    // not pick it up.
    FactoryPreset initRow()
    {
        // The value list is empty because a row names just the controls it sets, not a full state;
        // Init sets none.
        return row ("Init", "Init", {}, "Every control at its default.", "default init", false);
    }
} // namespace

// Position in this table carries meaning. While the rows stay grouped in category order, index i
// here becomes index i + 1 in factoryPresets, because Init takes 0: Vocal Air is 0 here and 1
// there, Tilt Bright 58 and 59. Adding or removing a row anywhere but at the end shifts the later
// numbers, so one more Vocals row would move Drum Bus Weight from 12 to 13, and the comments after
// the rows would need renumbering.
const std::vector<FactoryPreset>& factoryTable()
{
    // Grouped by category, in the order of factoryCategories(); the comment after each
    // row is its host program number.
    // Band gains and shapes by band index: 0 = 50 Hz, 1 = 130, 2 = 320, 3 = 800,
    // 4 = 2k, 5 = 5k, 6 = 12.5k.
    using namespace ids;
    // The rows follow some pairings that a new one should respect. A shapeA value appears beside
    // the gainA of the same band, 0.0 where the text says wide or smooth and 2.0 where it says
    // tight, narrow or focused. Rows that set drive also set preamp to 2.0, and rows that set
    // gainB also set stereo to 2.0. The category must match an entry of factoryCategories exactly,
    // or factoryPresets leaves the row out without an error.
    static const std::vector<FactoryPreset> table {
        // Vocals
        row ("Vocals", "Vocal Air", { { gainA[6], 4.0f }, { gainA[5], 1.5f }, { gainA[2], -1.5f }, { hpf, 3.0f } },
             "Open air on top, a little low-mid mud out, rumble gone.",
             "vocal air bright", true), // 1
        row ("Vocals", "Vocal Presence", { { gainA[4], 3.0f }, { gainA[5], 2.0f }, { gainA[3], -1.5f }, { hpf, 3.0f } },
             "Brings the voice forward in a busy mix.",
             "vocal presence forward", true), // 2
        row ("Vocals", "Vocal Body", { { gainA[1], 1.0f }, { gainA[2], 2.0f }, { gainA[4], -1.0f }, { hpf, 2.0f } },
             "Chest and warmth for a thin voice, the edge eased.",
             "vocal body warm", false), // 3
        row ("Vocals", "Lead Vocal Iron", { { preamp, 2.0f }, { drive, 4.0f }, { gainA[2], -1.0f }, { gainA[4], 2.0f }, { gainA[6], 3.0f }, { hpf, 3.0f }, { autoGain, 1.0f } },
             "A driven, upfront lead: iron grit, presence and air at the same loudness.",
             "vocal lead iron drive", false), // 4
        row ("Vocals", "Silky Top", { { gainA[6], 5.0f }, { shapeA[6], 0.0f }, { gainA[5], -1.0f }, { hpf, 3.0f } },
             "A wide, soft top shelf with the sibilant 5k held back.",
             "vocal silk air smooth", false), // 5
        row ("Vocals", "De-Box Voice", { { gainA[3], -3.5f }, { shapeA[3], 2.0f }, { gainA[2], -1.0f }, { gainA[5], 1.0f }, { hpf, 3.0f } },
             "A tight cut on the boxy 800 Hz honk, the rest left alone.",
             "vocal boxy honk cut", false), // 6
        row ("Vocals", "Close Mic Fix", { { gainA[1], -3.0f }, { gainA[2], -1.5f }, { gainA[5], 1.0f }, { hpf, 3.0f } },
             "Takes the proximity boom off a voice sung close to the mic.",
             "vocal proximity boom fix", false), // 7
        row ("Vocals", "Backing Vocal Tuck", { { gainA[2], -2.0f }, { gainA[4], -1.5f }, { gainA[6], 2.0f }, { hpf, 4.0f } },
             "Thin and airy backing vocals that stay behind the lead.",
             "vocal backing thin airy", false), // 8
        row ("Vocals", "Rap Vocal Punch", { { gainA[1], 1.5f }, { gainA[3], -1.0f }, { gainA[4], 3.0f }, { shapeA[4], 2.0f }, { preamp, 2.0f }, { drive, 3.0f }, { hpf, 3.0f } },
             "Chest and a tight bite in the 2k range, with a little iron.",
             "vocal rap punch bite", false), // 9
        row ("Vocals", "Breathy Intimate", { { gainA[1], -1.0f }, { gainA[5], 1.5f }, { gainA[6], 3.5f }, { focus, 30.0f }, { hpf, 3.0f } },
             "Soft, close and breathy: wide bands, a gentle lift up top.",
             "vocal breathy intimate soft", false), // 10
        row ("Vocals", "Podcast Voice", { { gainA[1], 1.5f }, { gainA[3], -1.5f }, { gainA[4], 2.0f }, { hpf, 3.0f }, { lpf, 2.0f } },
             "Full and clear spoken word, no rumble, no hiss.",
             "voice podcast speech spoken", false), // 11

        // Drums
        row ("Drums", "Drum Bus Weight", { { gainA[0], 3.0f }, { gainA[1], 1.5f }, { gainA[2], -2.0f }, { gainA[5], 1.5f }, { preamp, 2.0f } },
             "Low weight and snap on the drum bus, through the iron preamp.",
             "drums bus weight iron", true), // 12
        row ("Drums", "Kick Thump", { { gainA[0], 4.0f }, { gainA[2], -3.0f }, { gainA[4], 2.0f } },
             "Deep thump, the boxy middle scooped, the beater clicks.",
             "kick thump scoop", false), // 13
        row ("Drums", "Snare Crack", { { gainA[1], 2.0f }, { gainA[3], -2.0f }, { gainA[5], 3.0f }, { hpf, 3.0f } },
             "Body under the snare, the ring down, crack on top.",
             "snare crack body", false), // 14
        row ("Drums", "Kick Tight Sub", { { gainA[0], 5.0f }, { shapeA[0], 2.0f }, { gainA[1], -2.0f }, { gainA[2], -2.5f }, { focus, 70.0f } },
             "A focused sub under the kick, the mud above it cleared.",
             "kick sub tight", false), // 15
        row ("Drums", "Snare Fat", { { gainA[1], 3.5f }, { shapeA[1], 0.0f }, { gainA[4], 1.0f }, { preamp, 2.0f }, { drive, 3.0f }, { hpf, 3.0f } },
             "A fat, round snare: wide low body and a little iron.",
             "snare fat body iron", false), // 16
        row ("Drums", "Overheads Shine", { { gainA[1], -2.0f }, { gainA[3], -1.0f }, { gainA[6], 4.0f }, { shapeA[6], 0.0f }, { hpf, 4.0f } },
             "Cymbals open and smooth, the low wash out of the overheads.",
             "drums overheads cymbals air", false), // 17
        row ("Drums", "Room Crush", { { preamp, 2.0f }, { drive, 10.0f }, { gainA[0], 2.0f }, { gainA[3], 2.0f }, { gainA[6], -2.0f }, { autoGain, 1.0f }, { hpf, 2.0f } },
             "Room mics driven hard into the iron, level held by AUTO GAIN.",
             "drums room crush drive", false), // 18
        row ("Drums", "Toms Boom", { { gainA[0], 2.0f }, { gainA[1], 3.0f }, { gainA[2], -3.0f }, { shapeA[2], 2.0f }, { gainA[5], 2.0f } },
             "Boom and attack on the toms, the cardboard note cut tight.",
             "toms boom attack", false), // 19
        row ("Drums", "Hats Tame", { { gainA[5], -2.5f }, { gainA[6], 1.0f }, { hpf, 4.0f }, { range, 1.0f } },
             "Harsh hi-hats softened, still bright, no low spill.",
             "hihat tame soft", false), // 20
        row ("Drums", "Parallel Drum Smash", { { preamp, 2.0f }, { drive, 12.0f }, { gainA[0], 4.0f }, { gainA[2], -3.0f }, { gainA[5], 4.0f }, { mix, 40.0f }, { autoGain, 1.0f } },
             "Saturated, scooped drums blended under the dry kit.",
             "drums parallel smash mix", false), // 21
        row ("Drums", "Breakbeat Grit", { { preamp, 2.0f }, { drive, 6.0f }, { gainA[1], 2.0f }, { gainA[4], 2.0f }, { lpf, 3.0f }, { hpf, 2.0f } },
             "Dusty, gritty break: mids up, top rolled off at 9k.",
             "drums break grit lofi", false), // 22

        // Bass
        row ("Bass", "Bass Round", { { gainA[0], 2.0f }, { gainA[1], 3.0f }, { gainA[3], -1.5f }, { gainA[4], 1.0f }, { lpf, 3.0f }, { preamp, 2.0f } },
             "A round, full bass with just enough finger noise.",
             "bass round full iron", true), // 23
        row ("Bass", "Bass Growl", { { preamp, 2.0f }, { drive, 8.0f }, { gainA[3], 3.0f }, { gainA[4], 2.0f }, { gainA[2], -1.5f }, { autoGain, 1.0f } },
             "Driven iron and a mid push: a bass that cuts on small speakers.",
             "bass growl drive mid", false), // 24
        row ("Bass", "Synth Bass Tight", { { gainA[0], 3.0f }, { shapeA[0], 2.0f }, { gainA[2], -2.0f }, { focus, 80.0f }, { hpf, 1.0f } },
             "A tight, controlled low end for synth bass, below 20 Hz gone.",
             "bass synth tight sub", false), // 25
        row ("Bass", "Upright Warmth", { { gainA[1], 2.0f }, { gainA[2], 1.0f }, { gainA[5], 1.5f }, { gainA[6], -1.5f }, { preamp, 1.0f } },
             "Warm wood with a little string detail for double bass.",
             "bass upright acoustic warm", false), // 26
        row ("Bass", "Bass DI Clean Up", { { gainA[2], -2.5f }, { gainA[3], 1.0f }, { hpf, 2.0f }, { lpf, 2.0f } },
             "Low-mid mud and top hiss out of a DI bass.",
             "bass di clean", false), // 27
        row ("Bass", "808 Weight", { { gainA[0], 5.0f }, { gainA[1], -1.5f }, { gainA[4], 1.5f }, { preamp, 2.0f }, { drive, 5.0f } },
             "Sub weight and iron harmonics so the 808 reads on phones.",
             "bass 808 sub harmonics", false), // 28
        row ("Bass", "Pick Bass Attack", { { gainA[0], 1.0f }, { gainA[2], -1.5f }, { gainA[4], 3.0f }, { shapeA[4], 2.0f } },
             "The pick attack brought forward with a tight 2k band.",
             "bass pick attack", false), // 29

        // Instruments
        row ("Instruments", "Guitar Body", { { gainA[2], 2.5f }, { gainA[3], 1.0f }, { gainA[5], -1.5f }, { hpf, 3.0f } },
             "Wood and body for electric guitars, the fizz tamed.",
             "guitar body warm", true), // 30
        row ("Instruments", "Acoustic Sparkle", { { gainA[1], -2.0f }, { gainA[5], 2.0f }, { gainA[6], 3.0f }, { hpf, 3.0f } },
             "Less boom, more string detail on acoustic guitar.",
             "acoustic sparkle bright", false), // 31
        row ("Instruments", "Keys Warmth", { { gainA[1], 2.0f }, { gainA[2], 1.0f }, { gainA[6], -2.0f } },
             "Warm and soft keys that sit behind the vocal.",
             "keys piano warm dark", false), // 32
        row ("Instruments", "Crunch Guitar Bite", { { gainA[1], -1.5f }, { gainA[3], 2.0f }, { gainA[4], 2.0f }, { gainA[6], -2.0f }, { hpf, 3.0f }, { lpf, 2.0f } },
             "Mid bite for crunchy guitars, fizz and flub out.",
             "guitar crunch bite mid", false), // 33
        row ("Instruments", "Heavy Guitar Scoop", { { gainA[0], -2.0f }, { gainA[1], 1.5f }, { gainA[3], -3.0f }, { shapeA[3], 2.0f }, { gainA[5], 1.5f }, { hpf, 3.0f }, { lpf, 2.0f } },
             "Tight low end and a narrow mid scoop for high-gain guitars.",
             "guitar heavy scoop metal", false), // 34
        row ("Instruments", "Clean Guitar Chime", { { gainA[2], -1.5f }, { gainA[5], 2.5f }, { gainA[6], 2.0f }, { hpf, 3.0f } },
             "Chime and sparkle for clean electric guitar.",
             "guitar clean chime bright", false), // 35
        row ("Instruments", "Piano Clarity", { { gainA[1], -1.0f }, { gainA[2], -1.5f }, { gainA[4], 1.0f }, { gainA[6], 2.0f }, { focus, 40.0f } },
             "Less low-mid build-up, more hammer and air on piano.",
             "piano clarity keys", false), // 36
        row ("Instruments", "Rhodes Glow", { { gainA[1], 2.0f }, { gainA[3], 1.5f }, { gainA[6], -2.0f }, { preamp, 2.0f }, { drive, 4.0f } },
             "A warm, glowing electric piano with iron bloom.",
             "rhodes epiano warm iron", false), // 37
        row ("Instruments", "Strings Silk", { { gainA[2], -1.0f }, { gainA[4], -1.5f }, { gainA[6], 3.0f }, { shapeA[6], 0.0f }, { focus, 25.0f } },
             "Smooth, silky strings: the harsh 2k eased, a wide top lift.",
             "strings silk smooth orchestral", false), // 38
        row ("Instruments", "Brass Edge", { { gainA[2], -1.5f }, { gainA[4], 2.5f }, { gainA[5], 1.5f }, { preamp, 2.0f } },
             "Brass that cuts: bite and brilliance, the mud out.",
             "brass horns edge", false), // 39
        row ("Instruments", "Synth Pad Space", { { gainA[0], -3.0f }, { gainA[2], -2.0f }, { gainA[6], 3.0f }, { stereo, 2.0f }, { gainB[5], 2.0f }, { gainB[6], 3.0f }, { hpf, 3.0f } },
             "Pads moved out of the way: thin in the middle, airy sides.",
             "synth pad space wide", false), // 40
        row ("Instruments", "Organ Bark", { { gainA[1], 1.5f }, { gainA[3], 2.5f }, { preamp, 2.0f }, { drive, 6.0f }, { lpf, 2.0f } },
             "A barking, driven organ with the top end softened.",
             "organ drive bark", false), // 41
        row ("Instruments", "Strummed Acoustic Bed", { { gainA[1], -2.5f }, { gainA[2], -1.0f }, { gainA[6], 2.5f }, { hpf, 4.0f }, { focus, 35.0f } },
             "A light strummed bed that leaves room for bass and vocal.",
             "acoustic strum bed light", false), // 42

        // Mix Bus
        row ("Mix Bus", "Mix Bus Smile", { { gainA[0], 2.0f }, { gainA[3], -1.0f }, { gainA[6], 2.5f } },
             "A gentle lift at both ends of the mix.",
             "mix bus smile", true), // 43
        row ("Mix Bus", "Master Polish", { { range, 1.0f }, { step, 1.0f }, { gainA[0], 2.0f }, { gainA[2], -1.0f }, { gainA[6], 3.0f } },
             "Half range and 1 dB steps: fine, repeatable moves for mastering.",
             "master polish fine", false), // 44
        row ("Mix Bus", "Wide Air M/S", { { stereo, 2.0f }, { gainA[4], 1.0f }, { gainB[0], -4.0f }, { gainB[5], 2.0f }, { gainB[6], 5.0f } },
             "Air on the sides only, the low end kept in the middle.",
             "mix wide midside air", false), // 45
        row ("Mix Bus", "Analog Glue", { { preamp, 2.0f }, { drive, 3.0f }, { gainA[0], 1.0f }, { gainA[6], 1.0f }, { focus, 25.0f }, { autoGain, 1.0f } },
             "Iron on the bus at the same loudness: density, not EQ.",
             "mix bus glue iron analog", false), // 46
        row ("Mix Bus", "Master Clean Lift", { { preamp, 0.0f }, { range, 1.0f }, { gainA[1], 1.0f }, { gainA[3], -0.5f }, { gainA[6], 2.0f }, { autoGain, 1.0f } },
             "A clean, linear mastering lift, the preamp out of the path.",
             "master clean linear", false), // 47
        row ("Mix Bus", "Mono Lows M/S", { { stereo, 2.0f }, { gainB[0], -8.0f }, { gainB[1], -4.0f }, { gainA[0], 1.0f } },
             "Lows taken out of the sides so the bottom stays centred.",
             "mix master mono bass midside", false), // 48
        row ("Mix Bus", "Loudness Contour", { { gainA[0], 3.0f }, { gainA[1], 1.0f }, { gainA[3], -1.5f }, { gainA[5], 1.0f }, { gainA[6], 3.0f }, { focus, 30.0f }, { autoGain, 1.0f } },
             "A full, wide smile for quiet listening, level matched.",
             "mix loudness contour smile", false), // 49
        row ("Mix Bus", "Dark Mix Rescue", { { gainA[2], -1.5f }, { gainA[4], 1.5f }, { gainA[5], 2.0f }, { gainA[6], 3.0f }, { range, 1.0f } },
             "Opens up a dull, muddy mix with small, fine moves.",
             "mix dark dull rescue bright", false), // 50
        row ("Mix Bus", "Harsh Mix Soften", { { gainA[4], -1.5f }, { gainA[5], -1.0f }, { gainA[1], 1.0f }, { range, 1.0f }, { preamp, 2.0f } },
             "Takes the edge off a harsh mix and warms it a little.",
             "mix harsh soften warm", false), // 51
        row ("Mix Bus", "Stereo Width Lift", { { stereo, 2.0f }, { gainB[3], 2.0f }, { gainB[5], 2.5f }, { gainB[6], 3.0f }, { gainB[0], -3.0f }, { autoGain, 1.0f } },
             "A wider image: mids and top lifted in the sides only.",
             "mix stereo width midside", false), // 52
        row ("Mix Bus", "Vinyl Pre-Master", { { hpf, 2.0f }, { lpf, 1.0f }, { gainA[5], -1.0f }, { stereo, 2.0f }, { gainB[0], -6.0f }, { range, 1.0f } },
             "Ready for the cut: no sub rumble, mono lows, softer sibilance.",
             "master vinyl premaster", false), // 53

        // Creative
        row ("Creative", "Telephone", { { hpf, 4.0f }, { lpf, 4.0f }, { gainA[0], -8.0f }, { gainA[3], 6.0f }, { gainA[6], -8.0f }, { preamp, 2.0f } },
             "Narrow, honky and driven: a voice down the line.",
             "creative telephone lofi", false), // 54
        row ("Creative", "AM Radio", { { hpf, 4.0f }, { lpf, 4.0f }, { gainA[3], 5.0f }, { shapeA[3], 2.0f }, { gainA[4], 3.0f }, { preamp, 2.0f }, { drive, 9.0f }, { autoGain, 1.0f } },
             "A small, driven radio speaker: tight honk and grit.",
             "creative radio lofi drive", false), // 55
        row ("Creative", "Old Record", { { hpf, 3.0f }, { lpf, 3.0f }, { gainA[2], 3.0f }, { gainA[6], -6.0f }, { preamp, 2.0f }, { drive, 5.0f }, { focus, 20.0f } },
             "Warm and narrow-band, like a worn record.",
             "creative vintage record lofi", false), // 56
        row ("Creative", "Megaphone", { { hpf, 4.0f }, { lpf, 3.0f }, { gainA[4], 6.0f }, { shapeA[4], 2.0f }, { gainA[2], -4.0f }, { preamp, 2.0f }, { drive, 12.0f }, { autoGain, 1.0f } },
             "A shouty, distorted bullhorn on a tight 2k peak.",
             "creative megaphone distortion", false), // 57
        row ("Creative", "Underwater", { { lpf, 4.0f }, { gainA[1], 4.0f }, { gainA[4], -6.0f }, { gainA[5], -6.0f }, { focus, 15.0f } },
             "Muffled and heavy, as if heard from the next room.",
             "creative underwater muffled dark", false), // 58
        row ("Creative", "Tilt Bright", { { gainA[0], -3.0f }, { gainA[1], -2.0f }, { gainA[2], -1.0f }, { gainA[4], 1.0f }, { gainA[5], 2.0f }, { gainA[6], 3.0f }, { focus, 0.0f }, { autoGain, 1.0f } },
             "A smooth tilt toward the top, level matched.",
             "creative tilt bright", false), // 59

    };

    return table;
}

// Returns the full list in host program order, Init first. The rows are copies, so a reference
// into this list and one into factoryTable point at different objects even for the same preset.
const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> list = []
    {
        // Init goes in before the loop so that it gets index 0 and the first table row gets 1.
        std::vector<FactoryPreset> result { initRow() };
        const auto& table = factoryTable();

        // Categories are the outer loop, so their order decides the grouping, and rows keep their
        // table order inside a group. With the table already grouped this reproduces it: Vocals
        // fill 1 to 11, Drums 12 to 22, Bass 23 to 29. A Vocals row written at the end of the
        // table would still land at 12, ahead of the drums, and its place in the table would no
        // longer tell its number.
        for (const auto& category : factoryCategories())
            for (const auto& r : table)
                if (r.category == category)
                    result.push_back (r);

        return result;
    }();

    return list;
}

// Gives the categories in the order that factoryPresets lays out its groups, so reordering them
// renumbers the presets.
const juce::StringArray& factoryCategories()
{
    // These texts are compared with the rows' category by exact, case-sensitive equality. Renaming
    // one means changing its rows too, and a new category needs an entry here before its rows
    // reach factoryPresets.
    static const juce::StringArray categories { "Vocals", "Drums", "Bass", "Instruments", "Mix Bus", "Creative" };
    return categories;
}

// Collects the rows flagged for the quick start, in table order. As it reads factoryTable rather
// than factoryPresets, Init cannot appear, and a flagged row is listed whether or not its category
// is known to factoryCategories.
const std::vector<QuickStartEntry>& quickStartPresets()
{
    static const std::vector<QuickStartEntry> list = []
    {
        std::vector<QuickStartEntry> result;

        // The name is stored twice, upper-cased first and as written last. The written form is the
        // one to look up: factoryPresetIndex finds "Vocal Air" at 1 but returns -1 for "VOCAL
        // AIR". Six rows are flagged, two of them in Vocals and none in Creative.
        for (const auto& r : factoryTable())
            if (r.quickStart)
                result.push_back ({ r.name.toUpperCase(), r.description, r.name });

        return result;
    }();

    return list;
}

// Returns every tag in use once, sorted. The first call also builds factoryPresets, and through it
// the table, if nothing has asked for them yet.
const juce::StringArray& factoryTags()
{
    static const juce::StringArray tags = []
    {
        std::set<juce::String> unique; // juce::String's operator< compares characters, case-sensitively

        // The set drops repeats as they arrive: vocal stands in many rows and is kept once. Going
        // through factoryPresets brings in Init's tags, default and init, which the table does not
        // hold.
        for (const auto& r : factoryPresets())
            for (const auto& tag : r.tags)
                unique.insert (tag);

        juce::StringArray result;
        // A set iterates in ascending order, so the array comes out sorted without a further step.
        // Digits compare below letters, which puts 808 ahead of acoustic.
        for (const auto& tag : unique)
            result.add (tag);

        return result;
    }();

    return tags;
}

// Turns a preset name into its position in factoryPresets, the host program number: "Init" gives 0
// and "Tilt Bright" 59. The name must match in case and spacing. An index should not outlive a
// change to the table, whereas a name still finds its row after the numbers move.
int factoryPresetIndex (const juce::String& name)
{
    const auto& list = factoryPresets();

    // A plain scan from the front, so if two presets shared a name the first would be returned and
    // the second could not be reached by name. Names therefore need to be unique across
    // categories, not just within one.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return (int) i;

    // Reached for an unknown name, an empty one included, since no preset has an empty name.
    // Callers must test for -1 before using the result as an index, because 0 is a valid answer,
    // Init.
    return -1;
}
} // namespace kalvex
