#include "Ink.h"

#include "ui/look/DrawingParts.h"
#include "ui/look/FallbackTypeface.h"
#include "ui/look/Fonts.h"
#include "ui/look/SystemFaces.h"

#include <gtest/gtest.h>

namespace
{
using kalvex::test::inkBounds;
using kalvex::test::inkCount;
using kalvex::test::render;

TEST (Fonts, AllSevenFacesAreMadeOnceAndOutOfRangeIndicesGiveNone)
{
    const char* families[] = { "Barlow Condensed", "Barlow Condensed", "Barlow Condensed", "Barlow Condensed",
                               "Barlow", "Barlow", "Barlow" };

    for (int i = 0; i < velk::fonts::numFaces; ++i)
    {
        const auto face = velk::fonts::typeface (i);
        ASSERT_NE (face, nullptr) << i;
        EXPECT_TRUE (face->getName().startsWith (families[i])) << face->getName();
        EXPECT_EQ (face.get(), velk::fonts::typeface (i).get()) << "made again for face " << i;
    }

    for (int index : { -1, 7, 1000, std::numeric_limits<int>::min() })
    {
        EXPECT_EQ (velk::fonts::typeface (index), nullptr) << index;
        EXPECT_STREQ (velk::fonts::faceFileName (index), "");

        const auto fallback = velk::fonts::font (index, 12.0f, 0.1f); // never reads outside the table
        EXPECT_GT (fallback.getHeight(), 0.0f);
    }
}

TEST (Fonts, LoadTypefaceMatchesTheWholeFileNameExactly)
{
    for (int i = 0; i < velk::fonts::numFaces; ++i)
        EXPECT_NE (velk::fonts::loadTypeface (velk::fonts::faceFileName (i)), nullptr) << i;

    EXPECT_EQ (velk::fonts::loadTypeface ("barlow-bold.ttf"), nullptr);
    EXPECT_EQ (velk::fonts::loadTypeface ("Barlow-Bold"), nullptr);
    EXPECT_EQ (velk::fonts::loadTypeface (""), nullptr);
}

TEST (Fonts, SizeIsTheEmSizeInPixels)
{
    // Barlow's line (ascent + descent) is 1.2 em; its capitals are 0.7 em high.
    const auto font = velk::fonts::font (4, 100.0f, 0.0f);
    EXPECT_NEAR (font.getHeight(), 120.0f, 0.01f);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    EXPECT_NEAR (outline.getBounds().getHeight(), 70.0f, 0.5f);
}

TEST (Fonts, TrackingAddsSizeTimesTrackingAfterEveryGlyph)
{
    const struct { int face; float size, tracking, extraPerGlyph; } cases[] {
        { 2, 11.5f, 0.12f, 1.38f }, // the popup-menu font
        { 1, 11.0f, 0.08f, 0.88f }, // the tool-key font
        { 5, 20.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto tracked = velk::fonts::font (c.face, c.size, c.tracking);
        const auto plain = velk::fonts::font (c.face, c.size, 0.0f);
        const juce::String text ("PRESET");
        EXPECT_NEAR (tracked.getStringWidthFloat (text) - plain.getStringWidthFloat (text),
                     c.extraPerGlyph * (float) text.length(), 1.0e-3f)
            << c.face;
    }
}

TEST (Fonts, LettersAreBarlowsOwn)
{
    // The symbol fallback leaves every character Barlow has to Barlow.
    const auto plain = velk::fonts::loadTypeface ("BarlowCondensed-Bold.ttf");
    const auto ours = velk::fonts::typeface (2);
    ASSERT_NE (plain, nullptr);
    const juce::String text = juce::String::fromUTF8 ("KALVEX EQ \xc2\xb1" "8 dB \xc2\xb7 12.5K\xe2\x80\xa6");
    EXPECT_FLOAT_EQ (ours->getStringWidth (text), plain->getStringWidth (text));
}

// Every symbol the interface draws, in every face and in the tool keys' symbol font.
TEST (Fonts, EverySymbolTheInterfaceDrawsHasInk)
{
    const char* symbols[] = { "\xe2\x80\xb9", "\xe2\x80\xba", "\xe2\x9f\xb2", "\xe2\x86\xb6", "\xe2\x86\xb7", "\xe2\x98\xb0",
                              "\xe2\x96\xb8", "\xe2\x98\x85", "\xe2\x98\x86", "\xe2\x87\xa5", "\xe2\x96\xbe", "\xe2\x86\x92",
                              "\xc2\xb1", "\xc2\xb7", "\xe2\x80\xa6" };

    for (const auto* utf8 : symbols)
    {
        const auto symbol = juce::String::fromUTF8 (utf8);

        for (int face = 0; face < velk::fonts::numFaces; ++face)
        {
            const auto image = render (48, 48, [&] (juce::Graphics& g)
            {
                g.setColour (juce::Colours::black);
                g.setFont (velk::fonts::font (face, 30.0f, 0.0f));
                g.drawText (symbol, 0, 0, 48, 48, juce::Justification::centred, false);
            });
            EXPECT_GT (inkCount (image), 6) << utf8 << " in face " << face;
        }

        const auto key = render (48, 48, [&] (juce::Graphics& g)
        {
            velk::parts::drawSymbol (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::Colours::black, symbol, 30.0f);
        });
        EXPECT_GT (inkCount (key), 6) << utf8 << " as a key symbol";
    }
}

TEST (Fonts, BorrowedSymbolsSitInTheLineLikeLetters)
{
    // "A → B": the arrow is drawn between the letters, at their size, not as a box.
    const auto font = velk::fonts::font (1, 40.0f, 0.0f);
    const auto text = juce::String::fromUTF8 ("A \xe2\x86\x92 B");
    const auto image = render (200, 60, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawSingleLineText (text, 0, 45);
    });

    const auto a = font.getStringWidthFloat ("A "), arrow = font.getStringWidthFloat (juce::String::fromUTF8 ("\xe2\x86\x92"));
    const auto middle = inkBounds (image.getClippedImage (juce::Rectangle<float> (a, 0, arrow, 60).toNearestInt()));
    EXPECT_GT (middle.getWidth(), arrow * 0.5f);
    EXPECT_GT (middle.getHeight(), 6);
    EXPECT_LT (middle.getHeight(), 30); // an arrow, not a missing-glyph box
}
TEST (Fonts, NamesInOtherScriptsDrawFromASystemFace)
{
    // A preset named "低音" (bass): Barlow has neither character.
    const auto low = juce::String::fromUTF8 ("\xe4\xbd\x8e"), sound = juce::String::fromUTF8 ("\xe9\x9f\xb3");
    const auto lowFace = velk::fonts::systemFaceFor (low[0]);

    if (! lowFace || ! velk::fonts::systemFaceFor (sound[0]))
        GTEST_SKIP() << "no system face has a glyph for these characters (fonts-noto-cjk or fonts-wqy-zenhei has)";

    const auto draw = [] (const juce::Font& font, const juce::String& text)
    {
        return render (200, 64, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawSingleLineText (text, 10, 46);
        });
    };

    for (const int face : { 1, 2, 4 })
    {
        SCOPED_TRACE (face);
        const auto font = velk::fonts::font (face, 40.0f, 0.0f);
        const auto ours = draw (font, low);
        const auto oursSound = draw (font, sound);
        const auto both = draw (font, "A" + low + sound);
        kalvex::test::saveForViewing (both, "system_face_" + juce::String (face), 2);

        // Real glyphs: each character has ink of its own (a missing glyph draws the same
        // box for both), the size and place of the system face's own glyph at this em size.
        ASSERT_GT (inkCount (ours), 60);
        int differing = 0;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                differing += (ours.getPixelAt (x, y).getAlpha() > 64) != (oursSound.getPixelAt (x, y).getAlpha() > 64) ? 1 : 0;
        EXPECT_GT (differing, inkCount (ours) / 3) << "two different characters, two different glyphs";

        const auto direct = draw (juce::Font (lowFace.typeface).withHeight (40.0f / lowFace.emPerHeight), low);
        const auto ink = inkBounds (ours), expected = inkBounds (direct);
        EXPECT_NEAR (ink.getX(), expected.getX(), 1);
        EXPECT_NEAR (ink.getY(), expected.getY(), 1);
        EXPECT_NEAR (ink.getWidth(), expected.getWidth(), 1);
        EXPECT_NEAR (ink.getHeight(), expected.getHeight(), 1);

        // In a line with Barlow's letters, laid out one after the other.
        const auto a = font.getStringWidthFloat ("A");
        EXPECT_NEAR (font.getStringWidthFloat ("A" + low + sound), a + 2.0f * (float) ink.getWidth(), 12.0f);
        EXPECT_GT (inkBounds (both).getRight(), 10 + (int) a + ink.getWidth() + 10);

        // Barlow's own characters stay Barlow's.
        auto* ourFace = dynamic_cast<velk::fonts::FallbackTypeface*> (velk::fonts::typeface (face).get());
        ASSERT_NE (ourFace, nullptr);
        EXPECT_TRUE (ourFace->borrowsFromSystem (low[0]));
        EXPECT_FALSE (ourFace->borrowsFromSystem ('A'));
    }
}
} // namespace

TEST (Fonts, GlyphCacheNeverMixesOurFacesWithThePlainOnes)
{
    // JUCE's glyph cache tells fonts apart by name, style and size. A plain Barlow face
    // drawn first at some size must not hand its glyph for a symbol it lacks to our
    // face at that size, nor take ours.
    const auto arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
    const auto inkOf = [&] (const juce::Font& font)
    {
        return inkBounds (render (80, 80, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawSingleLineText (arrow, 10, 55);
        }));
    };

    for (int face = 0; face < velk::fonts::numFaces; ++face)
    {
        const auto height = 37.0f + (float) face; // a size nothing else in this process draws
        const auto plain = juce::Font (velk::fonts::loadTypeface (velk::fonts::faceFileName (face))).withHeight (height);
        const auto ours = juce::Font (velk::fonts::typeface (face)).withHeight (height);

        const auto plainFirst = inkOf (plain);
        const auto oursAfter = inkOf (ours);

        // The arrow is wide and low (about 25 by 15 pixels here), the plain face's
        // missing-glyph box narrow and tall (about 15 by 24).
        EXPECT_GT (oursAfter.getWidth(), 20) << "an arrow in face " << face;
        EXPECT_GT (oursAfter.getHeight(), 6) << face;
        EXPECT_LT (oursAfter.getHeight(), 20) << "an arrow, not the plain face's missing-glyph box, in face " << face;
        EXPECT_NE (plainFirst, oursAfter) << face;
        EXPECT_EQ (inkOf (plain), plainFirst) << "the plain face keeps its own glyph in face " << face;
    }
}
