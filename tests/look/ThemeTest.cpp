/*
 * Pins the theme's colours and its tint function to exact ARGB values. The named colours are
 * compared through a table that pairs each with a literal, and tint is run on inputs chosen for
 * its edge cases. A deliberate change to a colour has to be made in the table as well.
 */
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

namespace
{
struct PaletteRow
{
    const char* name;
    // A reference to the theme's own object, read only when the test runs, so the table does not
    // depend on that colour having been initialised before it.
    const juce::Colour& colour;
    juce::uint32 argb;
};

// The argb column holds alpha in the top byte, then red, green and blue. The rows ending in Tint
// are literals too and are not worked out with tint(), so they hold whatever that function
// returns.
const PaletteRow palette[] {
    { "transparent", velk::theme::transparent, 0x00000000 },
    { "night", velk::theme::night, 0xFF172036 },
    { "slate", velk::theme::slate, 0xFF222D48 },
    { "abyss", velk::theme::abyss, 0xFF0E1424 },
    { "steel", velk::theme::steel, 0xFF323E5C },
    { "cream", velk::theme::cream, 0xFFF4F1EA },
    { "gold", velk::theme::gold, 0xFFE4A43C },
    { "fog", velk::theme::fog, 0xFFB3B9C6 },
    { "dusk", velk::theme::dusk, 0xFF68728A },
    { "haze", velk::theme::haze, 0xFF8C95A8 },
    { "pearl", velk::theme::pearl, 0xFFD5D8DF },
    { "snow", velk::theme::snow, 0xFFEBECEF },
    { "shale", velk::theme::shale, 0xFF4A5672 },
    { "accent", velk::theme::accent, 0xFF4E9A86 },
    { "wheat", velk::theme::wheat, 0xFFF5DEAE },
    { "mist", velk::theme::mist, 0xFFDCEBE4 },
    { "parchment", velk::theme::parchment, 0xFFF3EAD3 },
    { "soot", velk::theme::soot, 0xFF1D1A10 },
    { "pine", velk::theme::pine, 0xFF10282A },
    { "sage", velk::theme::sage, 0xFF8CBDAA },
    { "bone", velk::theme::bone, 0xFFF2E8D5 },
    { "brick", velk::theme::brick, 0xFFB23A2E },
    { "amber", velk::theme::amber, 0xFFFFB04A },
    { "moss", velk::theme::moss, 0xFF3D5C57 },
    { "foam", velk::theme::foam, 0xFFE9F2EE },
    { "blush", velk::theme::blush, 0xFFF7ECE6 },
    { "lamplight", velk::theme::lamplight, 0xFFFFF3A8 },
    { "graphite", velk::theme::graphite, 0xFF263232 },
    { "ebony", velk::theme::ebony, 0xFF1C1D1E },
    { "brass", velk::theme::brass, 0xFF8A6A3A },
    { "coal", velk::theme::coal, 0xFF1A1A12 },
    { "frost", velk::theme::frost, 0xFFD9E4DF },
    { "onyx", velk::theme::onyx, 0xFF141616 },
    { "basalt", velk::theme::basalt, 0xFF1B1F1F },
    { "celadon", velk::theme::celadon, 0xFF94C8B8 },
    { "indigo", velk::theme::indigo, 0xFF263049 },
    { "midnight", velk::theme::midnight, 0xFF0C1120 },
    { "nightTint", velk::theme::nightTint, 0xFF192C2F },
    { "slateTint", velk::theme::slateTint, 0xFF233D40 },
    { "abyssTint", velk::theme::abyssTint, 0xFF101C1F },
    { "steelTint", velk::theme::steelTint, 0xFF305355 },
    { "creamTint", velk::theme::creamTint, 0xFFEDF3EE },
    { "fogTint", velk::theme::fogTint, 0xFFAAC9C6 },
    { "duskTint", velk::theme::duskTint, 0xFF58918B },
    { "hazeTint", velk::theme::hazeTint, 0xFF7FAEA9 },
    { "pearlTint", velk::theme::pearlTint, 0xFFD0E1DF },
    { "snowTint", velk::theme::snowTint, 0xFFE8F0EF },
    { "shaleTint", velk::theme::shaleTint, 0xFF42706E },
};

TEST (Theme, EveryNamedColourHasItsExactValue)
{
    for (const auto& row : palette)
        EXPECT_EQ (row.colour.getARGB(), row.argb) << row.name;
}

TEST (Theme, TintMovesColoursTowardTheAccentAtTheirOwnLightnessAndAlpha)
{
    // Input first, expected result second. Mid grey 808080 becomes 639C8D: red falls while green
    // and blue rise, which shifts the hue without simply darkening it. The 0x80 rows keep their
    // alpha but lose a little precision, so white comes back as FDFDFD where opaque white is
    // unchanged.
    const std::pair<juce::uint32, juce::uint32> cases[] {
        { 0xFF4E9A86, 0xFF4E9A86 }, // the accent itself
        { 0xFFFFFFFF, 0xFFFFFFFF },
        { 0xFF000000, 0xFF000000 },
        { 0xFFE4A43C, 0xFF92AE80 }, // far from the accent: moves strongly
        { 0xFF808080, 0xFF639C8D },
        { 0x00FFFFFF, 0x00000000 }, // fully transparent, whatever its bytes
        { 0x00172036, 0x00000000 },
        { 0x80FFFFFF, 0x80FDFDFD }, // half transparent: the premultiplied path
        { 0x80172036, 0x80172B2D },
    };

    // std::hex prints a failing input the way the table writes it.
    for (auto [input, expected] : cases)
        EXPECT_EQ (velk::theme::tint (juce::Colour (input)).getARGB(), expected) << std::hex << input;
}
} // namespace
