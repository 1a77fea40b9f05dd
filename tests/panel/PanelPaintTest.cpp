// The panel painted headless with JUCE's software renderer: pixel probes where a
// fault would show, and reference pictures in the tests' output folder.

#include "PanelFixture.h"

#include "ui/look/ImageCache.h"
#include "ui/look/PanelLayout.h"
#include "ui/look/Theme.h"

#include <cmath>
#include <map>

namespace
{
using kalvex::test::Mouse;

class PanelPaint : public kalvex::test::PanelFixture
{
protected:
    static juce::Rectangle<int> box (const juce::String& part)
    {
        return vindral::ui::layoutBox (vindral::ui::layout()["parts"][juce::Identifier (part)]["box"]).toNearestInt();
    }

    static float brightness (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getBrightness(); }

    /** Pixels in the area that differ between two pictures by more than a small amount. */
    static int changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                count += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                                 + std::abs (p.getBlue() - q.getBlue()) > 24 ? 1 : 0;
            }
        return count;
    }

    /** Pixels in the area whose colour is close to the given one. */
    static int pixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 40)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                count += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                                 + std::abs (p.getBlue() - colour.getBlue()) < tolerance ? 1 : 0;
            }
        return count;
    }

    /** The background with only the knob's shadow and filmstrip frame drawn, as the panel should. */
    static juce::Image knobReference (const juce::String& part, int frame)
    {
        const auto& p = vindral::ui::layout()["parts"][juce::Identifier (part)];
        juce::Image image (juce::Image::ARGB, 1000, 500, true);
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (vindral::ui::panelImage ("bg", "jpg", false), { 0, 0, 1000, 500 }, juce::RectanglePlacement::stretchToFit);
        g.drawImage (vindral::ui::panelImage (part + "_shadow", "png", false), vindral::ui::layoutBox (p["shadowBox"]),
                     juce::RectanglePlacement::stretchToFit);
        const auto strip = vindral::ui::panelImage (part, "png", false);
        const auto fh = strip.getHeight() / (int) p["frames"];
        const auto b = vindral::ui::layoutBox (p["box"]).toNearestInt();
        g.drawImage (strip, b.getX(), b.getY(), b.getWidth(), b.getHeight(), 0, fh * frame, strip.getWidth(), fh);
        return image;
    }
};

TEST_F (PanelPaint, ReferencePicturesAt1xAnd2x)
{
    setPlain ("a130", 4.0f);
    setPlain ("a2k", -3.0f);
    setPlain ("a12k", 6.0f);
    setPlain ("sa2k", 2.0f);
    setPlain ("hpf", 1.0f);
    panel->tick (1.0 / 30.0);

    const auto small = render (1.0f), large = render (2.0f);
    save (small, "panel_1x.png");
    save (large, "panel_2x.png");

    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (0, 0, 1000, 500));
    EXPECT_EQ (large.getBounds(), juce::Rectangle<int> (0, 0, 2000, 1000));

    // the 2x paint drew the 2x art
    auto& cache = vindral::ui::imageCache();
    const auto background = cache.find ("bg_2x.jpg");
    EXPECT_TRUE (background.has_value() && background->getWidth() == 2000);
    EXPECT_TRUE (cache.find ("band3_2x.png").has_value());
}

TEST_F (PanelPaint, TheLampOfTheCurrentChoiceIsLit)
{
    const auto lit = [&] (const juce::Image& image, const char* part)
    {
        // the lamp's face just inside its edge, clear of the caption
        const auto b = box (part);
        return brightness (image, { b.getX() + 4, b.getY() + 4 }) > 0.6f;
    };

    auto image = render();
    EXPECT_TRUE (lit (image, "preamp1")) << "the default preamp is Clean";
    EXPECT_FALSE (lit (image, "preamp0"));
    EXPECT_FALSE (lit (image, "preamp2"));
    EXPECT_TRUE (lit (image, "hpf0"));
    EXPECT_TRUE (lit (image, "eqin") || brightness (image, box ("eqin").getCentre()) > 0.6f);
    EXPECT_FALSE (lit (image, "step"));

    setPlain ("preamp", 2.0f);
    setPlain ("hpf", 3.0f);
    parameter ("step").setValueNotifyingHost (1.0f);
    image = render();
    EXPECT_TRUE (lit (image, "preamp2"));
    EXPECT_FALSE (lit (image, "preamp1"));
    EXPECT_TRUE (lit (image, "hpf3"));
    EXPECT_FALSE (lit (image, "hpf0"));
    EXPECT_TRUE (lit (image, "step"));
}

TEST_F (PanelPaint, AKnobShowsTheFrameOfItsValue)
{
    // 0 dB is 0.5 on 128 frames: round(63.5) = 64
    const auto knob = box ("band3");
    const auto image = render();
    EXPECT_LT (changedPixels (image, knobReference ("band3", 64), knob), 5);
    EXPECT_GT (changedPixels (image, knobReference ("band3", 60), knob), 20);

    setPlain ("a800", 8.0f);
    EXPECT_LT (changedPixels (render(), knobReference ("band3", 127), knob), 5);
}

TEST_F (PanelPaint, BypassDimsTheLampsOverAFewTicks)
{
    const auto lamp = box ("preamp1");
    const juce::Point<int> face (lamp.getX() + 4, lamp.getY() + 4);
    const auto bright = brightness (render(), face);

    parameter ("bypass").setValueNotifyingHost (1.0f);
    panel->tick (0.06);
    EXPECT_NEAR (panel->getDimLevel(), 1.0f + (1.0f - std::exp (-1.0f)) * (0.15f - 1.0f), 1.0e-5f);

    for (int i = 0; i < 8; ++i)
        panel->tick (1.0 / 30.0);

    EXPECT_NEAR (panel->getDimLevel(), 0.15f, 0.01f);
    const auto image = render();
    EXPECT_LT (brightness (image, face), bright - 0.2f);

    // knobs stay at full opacity
    EXPECT_LT (changedPixels (image, knobReference ("band3", 64), box ("band3")), 5);

    parameter ("bypass").setValueNotifyingHost (0.0f);
    for (int i = 0; i < 10; ++i)
        panel->tick (1.0 / 30.0);
    EXPECT_NEAR (panel->getDimLevel(), 1.0f, 0.01f);
}

TEST_F (PanelPaint, LearnRingAndControllerMarks)
{
    for (int i = 0; i < 5; ++i) // the pulse near its brightest: 0.45 + 0.35 sin(1.5)
        panel->tick (1.0 / 30.0);

    const auto before = render();
    const auto knob = control ("band0").getBounds();

    panel->setMidiLearnState ("a50", { { 74, "a50" }, { 20, "preamp" } });
    const auto after = render();
    save (after, "panel_learn.png");

    // the gold ring inside the knob's square
    const juce::Rectangle<int> ringLeft (knob.getX() + 3, knob.getCentreY() - 6, 4, 12);
    EXPECT_GT (changedPixels (before, after, ringLeft), 6);
    EXPECT_GT (pixelsLike (after, ringLeft, velk::theme::gold, 120), 3);

    // "CC 74" in brick under the knob
    const juce::Rectangle<int> mark (knob.getX(), knob.getBottom() - 6, knob.getWidth(), 11);
    EXPECT_GT (pixelsLike (after, mark, velk::theme::brick, 60), 8);
    EXPECT_LT (pixelsLike (before, mark, velk::theme::brick, 60), 3);

    // a lamp gets the ring when learned but no controller text
    panel->setMidiLearnState ("preamp", { { 20, "preamp" } });
    const auto lamps = render();
    const auto tray = box ("preamp0");
    EXPECT_GT (changedPixels (before, lamps, { tray.getX() - 3, tray.getY() - 3, tray.getWidth() + 6, 2 }), 10);
    EXPECT_EQ (changedPixels (before, lamps, { tray.getX(), tray.getBottom() + 4, 110, 12 }), 0);
    EXPECT_EQ (changedPixels (before, lamps, mark), 0);
}

TEST_F (PanelPaint, ShapeMarksUnderTheBandKnobs)
{
    const juce::Rectangle<int> under (236 - 20, 142 + 20 + 7, 40, 9); // band0's mark
    const auto normal = render();

    setPlain ("sa50", 0.0f);
    const auto wide = render();
    setPlain ("sa50", 2.0f);
    const auto tight = render();

    const auto redWidth = [&] (const juce::Image& image)
    {
        int left = 1000, right = -1;
        for (int y = under.getY(); y < under.getBottom(); ++y)
            for (int x = under.getX(); x < under.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getRed() > p.getGreen() + 40)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
            }
        return right - left + 1;
    };

    EXPECT_LE (redWidth (normal), 0);
    EXPECT_GT (redWidth (wide), 10);
    EXPECT_GT (redWidth (tight), redWidth (wide)) << "TIGHT is the longer word";

    // the second set's shapes show while it is edited
    setPlain ("sa50", 1.0f);
    setPlain ("sb50", 0.0f);
    setPlain ("stereo", 1.0f);
    panel->tick (1.0 / 30.0);
    EXPECT_LE (redWidth (render()), 0);
    panel->setEditSet (1);
    EXPECT_GT (redWidth (render()), 10);
}

TEST_F (PanelPaint, ControllerMarkAndShapeMarkUnderOneKnobBothRead)
{
    // The runs of rows, in the area under a band knob, that hold ink of a mark (pixels
    // that differ from the plain panel), top to bottom.
    const auto inkRuns = [] (const juce::Image& plainPanel, const juce::Image& marked, juce::Rectangle<int> area)
    {
        std::vector<juce::Range<int>> runs;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            bool ink = false;
            for (int x = area.getX(); x < area.getRight() && ! ink; ++x)
            {
                const auto p = plainPanel.getPixelAt (x, y), q = marked.getPixelAt (x, y);
                ink = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) > 60;
            }

            if (ink && ! runs.empty() && runs.back().getEnd() == y)
                runs.back().setEnd (y + 1);
            else if (ink)
                runs.push_back ({ y, y + 1 });
        }
        return runs;
    };

    std::map<float, std::pair<int, int>> heights; // scale -> heights of CC 74 and TIGHT

    for (const auto scale : { 1.0f, 2.0f, 0.75f })
    {
        SCOPED_TRACE (scale);
        const auto s = scale;
        const auto under = (juce::Rectangle<float> (236 - 20, 142 + 18, 40, 24) * s).toNearestInt(); // under band0's knob

        panel->setMidiLearnState ({}, {});
        setPlain ("sa50", 1.0f);
        const auto plainPanel = render (scale);

        setPlain ("sa50", 2.0f);
        const auto shapeOnly = render (scale);

        setPlain ("sa50", 1.0f);
        panel->setMidiLearnState ({}, { { 74, "a50" } });
        const auto controllerOnly = render (scale);

        setPlain ("sa50", 2.0f);
        const auto both = render (scale);
        save (both.getClippedImage (under.expanded (juce::roundToInt (30 * s))), "panel_cc_and_shape_" + juce::String (juce::roundToInt (s * 100)) + ".png");

        const auto cc = inkRuns (plainPanel, controllerOnly, under);
        const auto tight = inkRuns (plainPanel, shapeOnly, under);
        ASSERT_EQ (cc.size(), 1u);
        ASSERT_EQ (tight.size(), 1u);

        // Together: "CC 74" above, a clear row, then "TIGHT", each as tall as alone.
        const auto runs = inkRuns (plainPanel, both, under);
        std::string seen;
        for (const auto& r : runs)
            seen += std::to_string (r.getStart()) + ".." + std::to_string (r.getEnd()) + " ";
        ASSERT_EQ (runs.size(), 2u) << "ink rows " << seen << "(CC alone " << cc[0].getStart() << ".." << cc[0].getEnd()
                                    << ", TIGHT alone " << tight[0].getStart() << ".." << tight[0].getEnd() << ")";
        EXPECT_NEAR (runs[0].getLength(), cc[0].getLength(), juce::jmax (1.0f, s));
        EXPECT_NEAR (runs[1].getLength(), tight[0].getLength(), juce::jmax (1.0f, s));
        EXPECT_LE (runs[1].getEnd(), (142 + 20 + 18) * s + 2 * s) << "clear of the knob's name below";
        heights[scale] = { cc[0].getLength(), tight[0].getLength() };
    }

    // In a 75 % window the marks keep the pixel size they have at 100 %.
    EXPECT_GE (heights[0.75f].first, heights[1.0f].first);
    EXPECT_GE (heights[0.75f].second, heights[1.0f].second);
}

TEST_F (PanelPaint, ScaleNumeralsAt75PercentAreAsTallAsAt100)
{
    // The "0" at the top of band3's scale (its box is centred 39 units above the knob's
    // centre, 500/142): the rows holding its dark ink, at a display scale.
    const auto numeralHeight = [this] (float scale)
    {
        const auto picture = render (scale);
        save (picture, "panel_at_" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");

        const auto area = juce::Rectangle<float> (486.0f, 94.0f, 28.0f, 15.0f) * scale;
        int top = -1, bottom = -1;
        for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
            for (int x = (int) area.getX(); x < (int) area.getRight(); ++x)
            {
                const auto p = picture.getPixelAt (x, y);
                if (p.getBrightness() < 0.35f && std::abs (p.getRed() - p.getGreen()) < 40)
                {
                    top = top < 0 ? y : top;
                    bottom = y + 1;
                    break;
                }
            }
        return bottom - top;
    };

    const auto atFull = numeralHeight (1.0f);
    const auto atThreeQuarters = numeralHeight (0.75f);
    ASSERT_GE (atFull, 6);
    EXPECT_GE (atThreeQuarters, atFull) << "numerals at 75 % are " << atThreeQuarters << " pixels high, at 100 % " << atFull;
    EXPECT_LE (atThreeQuarters, atFull + 2);

    // Between 75 % and 90 % the same art; from 90 % on the 1x art, above 101 % the 2x art.
    EXPECT_TRUE (vindral::ui::panelBackground (0.75f) == vindral::ui::panelImageFile ("bg_075x.jpg"));
    EXPECT_TRUE (vindral::ui::panelBackground (0.85f) == vindral::ui::panelImageFile ("bg_075x.jpg"));
    EXPECT_TRUE (vindral::ui::panelBackground (0.9f) == vindral::ui::panelImage ("bg", "jpg", false));
    EXPECT_TRUE (vindral::ui::panelBackground (1.0f) == vindral::ui::panelImage ("bg", "jpg", false));
    EXPECT_TRUE (vindral::ui::panelBackground (1.25f) == vindral::ui::panelImage ("bg", "jpg", true));
    EXPECT_EQ (vindral::ui::panelImageFile ("bg_075x.jpg").getBounds(), juce::Rectangle<int> (0, 0, 750, 375));
}

/** Where a caption's ink lies in an area of a picture: light ink on a dark cap or key
    (`lightInk`), dark ink on a lit one. Rows and columns holding ink, in pixels. */
struct Ink
{
    int top = -1, bottom = -1, left = -1, right = -1;

    int height() const { return bottom - top; }
    int width() const { return right - left; }
};

Ink inkIn (const juce::Image& picture, juce::Rectangle<int> area, bool lightInk)
{
    Ink ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto b = picture.getPixelAt (x, y).getBrightness();
            if (lightInk ? b > 0.6f : b < 0.45f)
            {
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y + 1;
                ink.left = ink.left < 0 ? x : juce::jmin (ink.left, x);
                ink.right = juce::jmax (ink.right, x + 1);
            }
        }
    return ink;
}

TEST_F (PanelPaint, LampCaptionsAt75PercentKeepTheSmallestPrintOf100)
{
    // Lit and unlit lamps of both sizes (the 22-unit caps print 9.5 units at 100 %, the
    // 20-unit ones 9, the smallest print of the 1x art). At 75 % every caption should be
    // at least as many pixels high as that smallest print, whole and centred on its cap.
    struct Case
    {
        const char* part;
        bool lit;      // with the default settings
        int tolerance; // rows a 9.5-unit caption at 100 % may stand above one of 9 units
    };
    const Case cases[] = { { "preamp1", true, 1 },  { "preamp2", false, 1 }, { "stereo0", true, 1 },
                           { "stereo2", false, 1 }, { "hpf0", true, 0 },     { "hpf4", false, 0 },
                           { "lpf2", false, 0 },    { "range1", false, 0 } };

    std::map<float, juce::Image> pictures;
    for (const auto scale : { 1.0f, 0.75f })
        pictures[scale] = render (scale);
    save (pictures[0.75f], "panel_lamps_at_75.png");

    const auto caption = [&] (const Case& c, float scale)
    {
        // The cap's glass, inside its lit edges.
        const auto area = (vindral::ui::layoutBox (vindral::ui::layout()["parts"][juce::Identifier (c.part)]["box"]).reduced (2.5f, 3.0f)
                           * scale).toNearestInt();
        return std::pair { inkIn (pictures[scale], area, ! c.lit), area };
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.part);
        const auto [full, fullArea] = caption (c, 1.0f);
        const auto [small, smallArea] = caption (c, 0.75f);
        ASSERT_GE (full.height(), 6);
        ASSERT_GT (small.height(), 0);

        EXPECT_GE (small.height(), full.height() - c.tolerance)
            << "the caption at 75 % is " << small.height() << " pixels high, at 100 % " << full.height();
        EXPECT_GE ((float) small.width(), 0.8f * (float) full.width()) << "no letter lost";
        EXPECT_LE (std::abs ((small.left - smallArea.getX()) - (smallArea.getRight() - small.right)), 2) << "centred";
        EXPECT_GT (small.left, smallArea.getX());
        EXPECT_LT (small.right, smallArea.getRight());
    }

    // The lamps made for 75 % are used from below 90 %, like the background.
    EXPECT_TRUE (vindral::ui::panelThreeQuarterFrames ("preamp1", 0.75f).isValid());
    EXPECT_TRUE (vindral::ui::panelThreeQuarterFrames ("preamp1", 0.85f).isValid());
    EXPECT_TRUE (vindral::ui::panelThreeQuarterFrames ("preamp1", 0.9f).isNull());
    EXPECT_TRUE (vindral::ui::panelThreeQuarterFrames ("band3", 0.75f).isNull()) << "knobs have none";
}

TEST_F (PanelPaint, BandSetSwitchLettersAt75PercentKeepTheSmallestPrintOf100)
{
    setPlain ("stereo", 1.0f); // L/R: the switch shows
    panel->tick (1.0 / 30.0);

    const auto letter = [&] (float scale)
    {
        // the idle "R": light on the dark body
        const auto key = vindral::ui::KalvexPanel::editKeyBounds().toFloat();
        const auto area = (key.withTrimmedLeft (key.getWidth() / 2.0f).reduced (2.0f) * scale).toNearestInt();
        const auto picture = render (scale);
        save (picture.getClippedImage (area.expanded (juce::roundToInt (20 * scale))),
              "band_set_switch_" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
        return inkIn (picture, area, true);
    };

    const auto full = letter (1.0f), small = letter (0.75f);
    ASSERT_GE (full.height(), 6);
    EXPECT_GE (small.height(), full.height() - 1) << "at 75 % " << small.height() << " pixels, at 100 % " << full.height();
}

TEST_F (PanelPaint, FallbackDrawingWhenTheBackgroundIsMissing)
{
    // The background decodes to nothing, and the cache remembers it as missing.
    vindral::ui::clearImageCache();
    vindral::ui::imageCache().get ("bg_1x.jpg", [] (const juce::String&) { return juce::Image(); });

    const auto image = render();
    save (image, "panel_fallback.png");

    // the sage plate reaches the corners (the art has dark rack ears there)
    const auto corner = image.getPixelAt (3, 3);
    EXPECT_GT (corner.getGreen(), 150);
    EXPECT_GT (corner.getGreen(), corner.getRed());

    // the self-drawn screen face, and a lit fallback lamp in its colour
    EXPECT_GT (pixelsLike (image, { 240, 300, 40, 40 }, juce::Colour (0xFF1B1F1Fu), 12), 1000);
    const auto lamp = box ("preamp1");
    EXPECT_GT (pixelsLike (image, { lamp.getX() + 2, lamp.getY() + 2, 4, 4 }, juce::Colour (0xFFFFF3A8u), 12), 12);
    const auto off = box ("preamp0");
    EXPECT_GT (pixelsLike (image, { off.getX() + 2, off.getY() + 2, 4, 4 }, juce::Colour (0xFF263232u), 12), 12);

    // a knob points straight up at 0.5: bone pointer above the centre of band3
    EXPECT_GT (brightness (image, { 500, 142 - 12 }), 0.8f);
    EXPECT_LT (brightness (image, { 500, 142 + 12 }), 0.3f);
}

TEST_F (PanelPaint, TheCurvePassesThroughTheBoostOfAFullyRaisedBand)
{
    setPlain ("a800", 8.0f);
    const auto x = juce::roundToInt (panel->frequencyToX (800.0));
    EXPECT_NEAR (panel->curveY (800.0, 0), 368.0f - 64.0f, 3.0f);

    const auto image = render();
    save (image, "panel_curve.png");

    // the brightest amber in the column at 800 Hz
    int bestY = -1, best = 0;
    for (int y = 275; y < 461; ++y)
    {
        const auto p = image.getPixelAt (x, y);
        const auto amber = p.getRed() + p.getGreen() / 2 - 2 * p.getBlue();
        if (amber > best)
        {
            best = amber;
            bestY = y;
        }
    }
    EXPECT_NEAR (bestY, panel->curveY (800.0, 0), 2.0f);
    EXPECT_NEAR (bestY, 304, 3);
}

TEST_F (PanelPaint, BothSetsAreDrawnInTheDualModes)
{
    setPlain ("b800", 8.0f);
    const auto x = juce::roundToInt (panel->frequencyToX (800.0));
    const juce::Rectangle<int> atBoost (x - 1, 300, 3, 8);
    const juce::Rectangle<int> caption (804 - 72, 273 + 8, 60, 10);

    const auto stereo = render();
    setPlain ("stereo", 1.0f);
    panel->tick (1.0 / 30.0);
    const auto dual = render();
    save (dual, "panel_lr.png");

    EXPECT_LT (pixelsLike (stereo, atBoost, velk::theme::amber, 200), 1) << "Stereo draws set A only";
    EXPECT_GT (changedPixels (stereo, dual, atBoost), 2) << "L/R draws set B faintly";
    EXPECT_GT (changedPixels (stereo, dual, caption), 5) << "and names the edited side";
}

TEST (PanelCurve, LevelsMapOntoTheScreen)
{
    KalvexProcessor processor;
    vindral::ui::KalvexPanel panel (processor, {});

    EXPECT_FLOAT_EQ (panel.frequencyToX (20.0), 210.0f);
    EXPECT_FLOAT_EQ (panel.frequencyToX (20000.0), 790.0f);
    EXPECT_NEAR (panel.frequencyToX (std::sqrt (20.0 * 20000.0)), 500.0f, 1.0e-3f);

    const std::pair<double, float> table[] {
        { 0.0, 368.0f }, { 10.0, 288.0f }, { -8.0, 432.0f }, { 20.0, 275.0f }, { -20.0, 461.0f },
        { std::numeric_limits<double>::infinity(), 275.0f }, { -std::numeric_limits<double>::infinity(), 461.0f },
        { std::numeric_limits<double>::quiet_NaN(), 461.0f }, { 1.0e300, 275.0f }, { -1.0e300, 461.0f },
    };

    for (const auto& [decibels, y] : table)
        EXPECT_FLOAT_EQ (panel.levelToY (decibels), y) << decibels;

    // the path runs from 20 Hz to 20 kHz in 241 finite points
    const auto path = panel.buildCurvePath (0);
    const auto bounds = path.getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 210.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 790.0f);
    EXPECT_TRUE (std::isfinite (bounds.getY()) && std::isfinite (bounds.getHeight()));
}
} // namespace
