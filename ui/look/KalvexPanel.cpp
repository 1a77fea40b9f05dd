#include "KalvexPanel.h"

#include "Fonts.h"
#include "ImageCache.h"
#include "PanelLayout.h"
#include "Theme.h"

#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"

#include <cmath>

namespace vindral::ui
{
namespace
{
// A part that is not in the layout comes back as JUCE's void var, which the number casts below
// read as 0.
const juce::var& part (const juce::String& name)
{
    return layout()["parts"][juce::Identifier (name)];
}

/** The square of side 2.6 r around a knob's centre: the knob's hit area. */
juce::Rectangle<float> knobSquare (const juce::String& name)
{
    // With a radius of 20 the square is 52 wide and starts 26 left of and 26 above the centre.
    const auto centre = layoutPoint (part (name)["centre"]);
    const auto r = (float) part (name)["radius"];
    return { centre.x - 1.3f * r, centre.y - 1.3f * r, 2.6f * r, 2.6f * r };
}

/** One control of the panel as the constructor makes it. */
struct ControlSpec
{
    // Both the key under "parts" in the layout and the stem of the image file names.
    juce::String partName;
    // The identifier used while the first gain set is edited; secondSetId derives the other one
    // from it.
    const char* parameterId;
    int kind;
    // The choice that lights this lamp, counted from 0; -1 for knobs and toggles.
    int lampIndex;
};

// Row order becomes the order of the controls, and with it the child order, the paint order and
// the index refresh hands to the repaint tracker.
std::vector<ControlSpec> controlTable()
{
    using Kind = KalvexPanel::Control::Kind;
    std::vector<ControlSpec> table;

    table.push_back ({ "input", kalvex::ids::inTrim, Kind::knob, -1 });

    for (int band = 0; band < kalvex::ids::numBands; ++band)
        table.push_back ({ "band" + juce::String (band), kalvex::ids::gainA[(size_t) band], Kind::knob, -1 });

    table.push_back ({ "output", kalvex::ids::outTrim, Kind::knob, -1 });

    // Makes one row per lamp, and all rows of a group share one parameter: "hpf" with 5 gives hpf0
    // to hpf4, lit by choices 0 to 4.
    const auto lampGroup = [&table] (const char* prefix, const char* parameterId, int count)
    {
        for (int i = 0; i < count; ++i)
            table.push_back ({ prefix + juce::String (i), parameterId, Kind::lamp, i });
    };

    lampGroup ("preamp", kalvex::ids::preamp, 3);
    lampGroup ("stereo", kalvex::ids::stereo, 3);
    lampGroup ("hpf", kalvex::ids::hpf, 5);
    lampGroup ("range", kalvex::ids::range, 2);
    lampGroup ("lpf", kalvex::ids::lpf, 5);

    table.push_back ({ "eqin", kalvex::ids::eqIn, Kind::toggle, -1 });
    table.push_back ({ "autogain", kalvex::ids::autoGain, Kind::toggle, -1 });
    table.push_back ({ "step", kalvex::ids::step, Kind::toggle, -1 });
    table.push_back ({ "delta", kalvex::ids::delta, Kind::toggle, -1 });
    table.push_back ({ "drive", kalvex::ids::drive, Kind::knob, -1 });
    table.push_back ({ "focus", kalvex::ids::focus, Kind::knob, -1 });
    return table;
}

/** The "b" gain of an "a" gain identifier, or the identifier itself. */
juce::String secondSetId (const juce::String& id)
{
    // Parameters outside the band gains have no twin and fall through to the end, so they stay on
    // the same parameter whichever set is edited.
    for (int band = 0; band < kalvex::ids::numBands; ++band)
        if (id == kalvex::ids::gainA[(size_t) band])
            return kalvex::ids::gainB[(size_t) band];

    return id;
}

juce::Colour withAlphaLimited (juce::Colour colour, float alpha)
{
    // JUCE asserts on a float alpha outside 0 to 1, so computed levels are clamped first.
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

/** The filmstrip box of a part as `drawFilmstrip` rounds it. */
juce::Rectangle<int> filmstripBox (const juce::String& name)
{
    // Position and size are rounded separately, just as drawFilmstrip does it: x 10.4 and width
    // 20.3 give 10 and 20. If the two roundings drift apart, refresh may leave old edge pixels
    // behind.
    const auto box = layoutBox (part (name)["box"]);
    return { juce::roundToInt (box.getX()), juce::roundToInt (box.getY()),
             juce::roundToInt (box.getWidth()), juce::roundToInt (box.getHeight()) };
}

/** Where the shape mark of a band is written. */
juce::Rectangle<float> shapeMarkBox (int band)
{
    const auto& bandPart = part ("band" + juce::String (band));
    const auto centre = layoutPoint (bandPart["centre"]);
    const auto r = (float) bandPart["radius"];
    // For a centre at y 100 and a radius of 20 the box runs from 127 to 136. Its middle, 131.5, is
    // the radius plus the 11.5 that paintShapeMarks uses, so both places must change together.
    return { centre.x - 20.0f, centre.y + r + 7.0f, 40.0f, 9.0f };
}

/** Everything a change of a band's shape can repaint: its shape mark wherever it is
    drawn (moved apart from a controller mark, or enlarged in a window under 100 %) and
    the controller mark under the knob, which moves apart from a shape mark. */
juce::Rectangle<float> shapeMarkMovesWithin (int band)
{
    const auto& bandPart = part ("band" + juce::String (band));
    const auto centre = layoutPoint (bandPart["centre"]);
    const auto r = (float) bandPart["radius"];
    // Centred on the bottom edge of the knob's hit square, 1.3 radii under the centre, which is
    // where paintLearnMarks writes the controller number.
    const auto controllerMarks = juce::Rectangle<float> (2.6f * r + 20.0f, 28.0f).withCentre ({ centre.x, centre.y + 1.3f * r });
    return shapeMarkBox (band).expanded (10.0f, 8.0f).getUnion (controllerMarks);
}

/** The value bubble's font. */
juce::Font bubbleFont()
{
    return velk::fonts::font (1, 11.0f, 0.04f);
}

/** The bubble over a knob's bounds for a text. */
juce::Rectangle<float> bubbleBox (juce::Rectangle<float> b, const juce::String& text)
{
    // Measured with the font that paintValueBubbles draws with, plus 6 units of room on each side.
    // Text 30 wide gives a bubble of 42, centred over the knob, with its top 4 above the knob's
    // bounds.
    const auto width = bubbleFont().getStringWidthFloat (text) + 12.0f;
    return { b.getX() + b.getWidth() / 2.0f - width / 2.0f, b.getY() - 4.0f, width, 15.0f };
}

/** Everything a repaint of a floating-point area must cover, with a pixel to spare
    for anti-aliasing. */
juce::Rectangle<int> around (juce::Rectangle<float> area)
{
    return area.getSmallestIntegerContainer().expanded (1);
}
} // namespace

//==============================================================================
KalvexPanel::KalvexPanel (KalvexProcessor& processorToUse, const TooltipSource& tooltipFor, const vindral::Clock& clockToUse)
    : processor (processorToUse), clock (clockToUse)
{
    // JUCE does not draw what lies behind an opaque component, so paint has to cover the whole
    // bounds.
    setOpaque (true);

    auto& tree = processor.getParameterTree();

    for (const auto& row : controlTable())
    {
        auto* parameter = tree.getParameter (row.parameterId);
        jassert (parameter != nullptr); // every panel parameter is in the layout

        auto control = std::make_unique<Control> (*this, *parameter, row.kind, row.partName, row.lampIndex);

        // The tooltip is looked up by the first set's identifier and stays the same when the
        // control is bound to the second set.
        if (tooltipFor)
            control->setTooltip (tooltipFor (row.parameterId));

        // Knobs take mouse input in a square around their centre, lamps and toggles in their drawn
        // box. The integer container rounds outwards, so no edge of the area is lost.
        const auto area = row.kind == Control::knob ? knobSquare (row.partName) : layoutBox (part (row.partName)["box"]);
        control->setBounds (area.getSmallestIntegerContainer());
        addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    }

    // Added after the controls, so it lies in front of them. It starts hidden, and syncControls
    // shows it when the channel mode is not 0.
    editKey = std::make_unique<EditKey> (*this);
    editKey->setBounds (editKeyBounds());
    addChildComponent (*editKey);

    // Bind first, then take the first look, then start the timer at about 30 ticks a second: a
    // tick relies on the controls and the edit key being in place.
    syncControls();
    refresh();
    startTimer (33);
}

KalvexPanel::~KalvexPanel()
{
    // No tick may run once the children start to go. They were made with a reference to this
    // panel, so they are destroyed here, while its members still exist.
    stopTimer();
    valueEditor.reset();
    editKey.reset();
    controls.clear();
}

//==============================================================================
float KalvexPanel::rawValue (const char* parameterId) const
{
    // The raw value is in the parameter's own units, not 0 to 1, so a choice reads as its index.
    // An unknown identifier reads as 0.
    if (const auto* value = processor.getParameterTree().getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

int KalvexPanel::channelMode() const
{
    // Mode 0 has one gain set; any other mode shows two curves and lets the second set be edited.
    return juce::roundToInt (rawValue (kalvex::ids::stereo));
}

void KalvexPanel::timerCallback()
{
    const auto now = clock.nowMs() * 0.001;
    auto dt = 1.0 / 30.0;

    // The first tick has no predecessor and counts as 1/30 s. Later steps are held to 0 to 0.1 s,
    // so a clock that steps back cannot reverse the fade and a stall of 2 s moves it no further
    // than 0.1 s would.
    if (lastTickSeconds > 0.0)
        dt = juce::jlimit (0.0, 0.1, now - lastTickSeconds);

    lastTickSeconds = now;
    tick (dt);
}

void KalvexPanel::tick (double elapsedSeconds)
{
    // Bypass dims the lit lamps and switches to 15 % instead of putting them out.
    const auto target = rawValue (kalvex::ids::bypass) >= 0.5f ? 0.15f : 1.0f;
    // An exponential approach with a time constant of 60 ms, so its speed does not depend on the
    // tick rate. A step of 1/30 s covers about 43 % of the way: from 1.0 towards 0.15 the level
    // falls to about 0.64.
    dimLevel += (float) (1.0 - std::exp (-elapsedSeconds / 0.06)) * (target - dimLevel);

    // Rebinding comes before refresh, because refresh reads the parameters the controls are bound
    // to. The tick count between them moves the learn pulse on.
    syncControls();
    ++tickCount;
    refresh();
}

//==============================================================================
PanelRepaintTracker::ControlLook KalvexPanel::lookOf (const Control& control, bool artPresent) const
{
    // Reduces a control to the values its drawing depends on. The frame choices here must match
    // those in paint, or a visible change would go without a repaint.
    PanelRepaintTracker::ControlLook look;
    auto& parameter = control.getParameter();
    const auto value = parameter.getValue();

    if (control.getKind() == Control::lamp)
    {
        const auto& range = parameter.getNormalisableRange();
        // Turns the normalised value into a choice index: on a range of 0 to 4 in whole steps, 0.5
        // becomes 2, and the lamp with index 2 is the lit one.
        const auto choice = juce::roundToInt (
            range.snapToLegalValue (parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value))));
        look.frame = choice == control.getLampIndex() ? 1 : 0;
        return look;
    }

    if (control.getKind() == Control::toggle)
    {
        look.frame = value >= 0.5f ? 1 : 0;
        return look;
    }

    const auto frames = (int) part (control.getPartName())["frames"];
    // Value 0 is the first frame and 1 the last. With 128 frames, 0.5 gives 63.5, which lrint
    // takes to 64 in the default rounding mode. Changes too small to reach another frame cause no
    // repaint while the art is there.
    look.frame = (int) std::lrint ((double) value * (frames - 1));

    // The art shows whole frames only; the vector stand-in turns with the value itself.
    if (! artPresent)
        look.value = value;

    // The bubble's text and area belong to the look, so hovering, leaving and a new text each
    // count as a change.
    if (control.isDragged() || control.isHovered())
    {
        look.bubbleText = parameter.getCurrentValueAsText();
        look.bubbleArea = around (bubbleBox (control.getBounds().toFloat(), look.bubbleText));
    }

    return look;
}

std::vector<float> KalvexPanel::shownCurvePoints()
{
    std::vector<float> points;
    // Matches the number of curves to the channel mode; the heights of set 0 come first in the
    // list.
    const auto sets = channelMode() != 0 ? 2 : 1;

    for (int set = 0; set < sets; ++set)
    {
        const auto path = buildCurvePath (set);
        juce::Path::Iterator it (path);

        while (it.next())
            points.push_back (it.y1);
    }

    return points;
}

void KalvexPanel::refresh()
{
    // The cache remembers a failed decode as well, so asking on every tick costs a lookup and not
    // another decode.
    const auto artPresent = panelImage ("bg", "jpg", false).isValid();

    repaints.begin (dimLevel, editingSecondSet, channelMode(), controls.size());

    // Each control is recognised by its index, so the list must keep its order after construction.
    // The repaint joins the hit area with the filmstrip box, since either may reach beyond the
    // other.
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& control = *controls[i];

        if (repaints.control (i, lookOf (control, artPresent)))
            repaints.add (control.getBounds().getUnion (filmstripBox (control.getPartName())).expanded (1));
    }

    // Follows the edited set, as paintShapeMarks does; a band's mark may differ between the two
    // sets.
    const auto& shapeIds = kalvex::ids::shapes (editingSecondSet ? 1 : 0);

    for (int band = 0; band < kalvex::ids::numBands; ++band)
        if (repaints.shapeMark (band, juce::roundToInt (rawValue (shapeIds[(size_t) band]))))
            repaints.add (around (shapeMarkMovesWithin (band)));

    // The learn pulse changes its alpha on every tick, on every control of the
    // parameter (each lamp of a group).
    if (learningId.isNotEmpty())
        for (const auto& control : controls)
            if (control->getParameter().getParameterID() == learningId)
                repaints.add (control->getBounds().expanded (4));

    // Any moved parameter may move the curves: look at them only then.
    if (repaints.curvesMayHaveMoved (processor.getParameters(), processor.getSampleRate()))
        repaints.curves (shownCurvePoints(), around (layoutBox (layout()["screen"]["rect"])));

    // The areas gathered above are handed over together at the end, limited by the panel's bounds.
    repaintVisible (repaints.finish (getLocalBounds()));
}

void KalvexPanel::repaintVisible (juce::RectangleList<int> areas)
{
    if (areas.isEmpty())
        return;

    // The list is taken by value because it is cut down here: what areaHiddenByCovers reports gets
    // no repaint from a change underneath it.
    areas.subtract (areaHiddenByCovers (*this));

    for (const auto& area : areas)
        repaint (area);
}

void KalvexPanel::syncControls()
{
    const auto stereo = channelMode();
    editKey->setVisible (stereo != 0);

    // Leaving the two-set modes drops back to the first set, as the second one can no longer be
    // chosen.
    const auto second = editingSecondSet && stereo != 0;

    // The usual way out on a tick. The flag lets the first call through, when the set has not
    // changed but nothing has been bound yet.
    if (second == editingSecondSet && controlsBound)
        return;

    editingSecondSet = second;
    controlsBound = true;

    auto& tree = processor.getParameterTree();

    for (auto& control : controls)
    {
        // Starts from the identifier the control was made with, not the one it is bound to now:
        // secondSetId maps from the first set to the second and not back.
        const auto& id = control->getCreationId();

        if (auto* parameter = tree.getParameter (second ? secondSetId (id) : id))
            control->bind (*parameter);
    }

    // Knobs, shape marks and controller marks may all change with the set, so the whole panel is
    // drawn again.
    repaint();
}

void KalvexPanel::setEditSet (int set)
{
    // Set 1 is refused in channel mode 0, and any value other than 1 means the first set.
    const auto second = set == 1 && channelMode() != 0;

    if (second == editingSecondSet)
        return;

    // The new set is stored before syncControls compares it, so without clearing the flag that
    // call would see no difference and leave the controls bound to the old set.
    controlsBound = false;
    editingSecondSet = second;
    syncControls();
}

KalvexPanel::Control* KalvexPanel::findControl (const juce::String& parameterId) const
{
    // Compares with the parameter bound now: a first-set gain is not found while the second set is
    // edited. For a lamp group the result is its first lamp.
    for (const auto& control : controls)
        if (control->getParameter().getParameterID() == parameterId)
            return control.get();

    return nullptr;
}

void KalvexPanel::setMidiLearnState (juce::String learningParameterId, std::vector<vindral::MidiLearn::Mapping> mappings)
{
    learningId = std::move (learningParameterId);
    learnMappings = std::move (mappings);
    // Marks that have just gone must be wiped too, and refresh looks only at the parameter being
    // learned, so everything is repainted.
    repaint();
}

//==============================================================================
void KalvexPanel::paint (juce::Graphics& g)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The small margin over 1 keeps a scale that is 1 but for rounding on the 1x art.
    const auto hiRes = physicalScale > 1.01f;
    const auto density = hiRes ? 2 : 1;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto background = panelBackground (physicalScale);

    if (background.isValid())
    {
        // The background is stretched to the panel's current width and the fixed panel height,
        // whatever the size of the image.
        drawArt (g, "bg", background, background.getBounds(), { 0.0f, 0.0f, (float) getWidth(), (float) panelHeight },
                 density);
        paintCurveScreen (g, true);

        for (const auto& control : controls)
        {
            auto& parameter = control->getParameter();
            const auto& name = control->getPartName();
            const auto value = parameter.getValue();

            if (control->getKind() == Control::lamp)
            {
                const auto& range = parameter.getNormalisableRange();
                const auto choice = juce::roundToInt (
                    range.snapToLegalValue (parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value))));

                // The other lamps of the group draw nothing, so the background shows through at
                // their places.
                if (choice == control->getLampIndex())
                    drawFilmstrip (g, name, 1, dimLevel);
            }
            else if (control->getKind() == Control::toggle)
            {
                if (value >= 0.5f)
                    drawFilmstrip (g, name, 1, dimLevel);
            }
            else
            {
                // Drawn before the knob so that it lies beneath. A part without a shadow image
                // goes without one.
                const auto shadow = panelImage (name + "_shadow", "png", hiRes);

                if (shadow.isValid())
                    drawArt (g, name + "_shadow", shadow, shadow.getBounds(), layoutBox (part (name)["shadowBox"]), density);

                const auto frames = (int) part (name)["frames"];
                drawFilmstrip (g, name, (int) std::lrint ((double) value * (frames - 1)), 1.0f);
            }
        }
    }
    else
    {
        // Without a background image the whole panel is drawn as vectors, even if art for single
        // parts exists.
        paintFallbackPanel (g);
        paintCurveScreen (g, false);
        paintFallbackControls (g);
    }

    // The marks go over the controls, and the value bubbles come last so that nothing painted here
    // covers their text.
    paintShapeMarks (g);
    paintLearnMarks (g);
    paintValueBubbles (g);
}

// Returns false when there is no image or it would be as good as invisible. A part outside the
// clip region still returns true, though nothing is drawn.
bool KalvexPanel::drawFilmstrip (juce::Graphics& g, const juce::String& partName, int frame, float opacity)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto hiRes = physicalScale > 1.01f;

    // Lamps and switches have frames made for 75 %, with larger captions.
    const auto small = panelThreeQuarterFrames (partName, physicalScale);
    const auto image = small.isValid() ? small : panelImage (partName, "png", hiRes);

    if (image.isNull() || opacity <= 0.002f)
        return false;

    // At least one frame, so the division below cannot be by zero when the layout gives no count.
    const auto frames = juce::jmax (1, (int) part (partName)["frames"]);
    const auto frameHeight = image.getHeight() / frames;
    const auto box = layoutBox (part (partName)["box"]);
    const juce::Rectangle<int> target (juce::roundToInt (box.getX()), juce::roundToInt (box.getY()),
                                       juce::roundToInt (box.getWidth()), juce::roundToInt (box.getHeight()));

    // Frames are stacked from top to bottom and the index is clamped: in an image 640 high with 10
    // frames, frame 3 is the rows from 192 to 255, and 12 becomes the last frame, 9.
    const auto k = juce::jlimit (0, frames - 1, frame);
    const juce::Rectangle<int> source { 0, frameHeight * k, image.getWidth(), frameHeight };

    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacity));

    // Parts outside the region being painted skip the scaling work.
    if (g.clipRegionIntersects (target))
    {
        if (small.isValid())
        {
            // Such a frame covers the device pixels the box touches at 75 %.
            const auto pixels = threeQuarterArtPixels (box);
            // Dividing by 0.75 turns device pixels back into panel units. A box from 10 to 31
            // touches pixels 7 to 24, so a frame 17 wide goes to x 9.33 with width 22.67, and at a
            // scale of 0.75 each image pixel lands on one device pixel.
            drawArt (g, partName + "_075x" + ScaledArt::frameMark + juce::String (k), image, source,
                     juce::Rectangle<float> ((float) pixels.getX(), (float) pixels.getY(), (float) image.getWidth(),
                                             (float) frameHeight)
                         / threeQuarterArtScale,
                     1);
        }
        else
        {
            drawArt (g, partName + ScaledArt::frameMark + juce::String (k), image, source, target.toFloat(), hiRes ? 2 : 1);
        }
    }

    // The opacity stays in the graphics context, so it is set back for whatever is drawn next.
    g.setOpacity (1.0f);
    return true;
}

void KalvexPanel::drawArt (juce::Graphics& g, const juce::String& key, const juce::Image& image,
                           juce::Rectangle<int> source, juce::Rectangle<float> destination, int density)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // At the art's own density every pixel lands on one pixel: draw it as it is.
    if (ScaledArt::isNative (scale, density))
    {
        // The clipped image refers to the original's pixels and copies none. It is scaled first
        // and moved afterwards; the other way round the offset would be scaled too.
        g.drawImageTransformed (image.getClippedImage (source),
                                juce::AffineTransform::scale (destination.getWidth() / (float) source.getWidth(),
                                                              destination.getHeight() / (float) source.getHeight())
                                    .translated (destination.getX(), destination.getY()));
        return;
    }

    // The suffix keeps the 1x and 2x art of one part under different keys.
    scaledArt.draw (g, key + (density == 2 ? "@2" : "@1"), image, source, destination, scale);
}

void KalvexPanel::paintShapeMarks (juce::Graphics& g)
{
    const auto& shapeIds = kalvex::ids::shapes (editingSecondSet ? 1 : 0);

    const auto k = markEnlargement (g);

    g.setFont (velk::fonts::font (2, 7.5f * k, 0.14f));
    // The floor of 0.3 keeps the marks readable in bypass, where the lamp level falls to 0.15.
    g.setColour (withAlphaLimited (velk::theme::brick, juce::jmax (0.3f, juce::jmin (1.0f, dimLevel))));

    for (int band = 0; band < kalvex::ids::numBands; ++band)
    {
        const auto shape = juce::roundToInt (rawValue (shapeIds[(size_t) band]));

        // Shape 1 is the one shown without a mark; 0 reads WIDE and the others TIGHT.
        if (shape == 1)
            continue;

        const auto& bandPart = part ("band" + juce::String (band));
        const auto centre = layoutPoint (bandPart["centre"]);
        const auto r = (float) bandPart["radius"];
        // When the band also has a controller mark, this one moves down and that one moves up by
        // the same spread, so the two do not overlap.
        const auto middle = centre.y + r + 11.5f + enlargedMarkDrop (k) + (showsControllerMark (band) ? markSpreadWhenBoth : 0.0f);

        g.drawText (shape == 0 ? "WIDE" : "TIGHT", juce::Rectangle<float> (40.0f * k, 9.0f * k).withCentre ({ centre.x, middle }),
                    juce::Justification::centred, true);
    }
}

float KalvexPanel::markEnlargement (juce::Graphics& g)
{
    // Undoes the shrinking of small windows: at scale 0.75 the factor is 1.33, so a 7.5 font is
    // set at 10 units and still comes out 7.5 pixels high. It is 1 from full size upwards and
    // stops at 2 for a scale of 0.5 or less.
    return 1.0f / juce::jlimit (0.5f, 1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

float KalvexPanel::enlargedMarkDrop (float enlargement)
{
    // Enlarged marks sit a little lower, so they grow away from the knob above them.
    return (enlargement - 1.0f) * 4.5f;
}

bool KalvexPanel::showsShapeMark (int band) const
{
    const auto& shapeIds = kalvex::ids::shapes (editingSecondSet ? 1 : 0);
    // The range check comes first and keeps a bad band number from indexing the array.
    return juce::isPositiveAndBelow (band, kalvex::ids::numBands)
           && juce::roundToInt (rawValue (shapeIds[(size_t) band])) != 1;
}

bool KalvexPanel::showsControllerMark (int band) const
{
    // Goes by the parameter the knob is bound to now, so the answer can change with the edited
    // set.
    for (const auto& control : controls)
        if (control->getKind() == Control::knob && control->getPartName() == "band" + juce::String (band))
            for (const auto& mapping : learnMappings)
                if (mapping.parameterId == control->getParameter().getParameterID())
                    return true;

    return false;
}

void KalvexPanel::paintLearnMarks (juce::Graphics& g)
{
    for (const auto& control : controls)
    {
        const auto id = control->getParameter().getParameterID();
        const auto b = control->getBounds().toFloat();
        const auto isKnob = control->getKind() == Control::knob;

        if (id == learningId)
        {
            // The alpha swings between 0.10 and 0.80, one cycle in about 21 ticks, or 0.7 s at the
            // timer's rate.
            g.setColour (withAlphaLimited (velk::theme::gold, 0.45f + 0.35f * std::sin (0.3f * (float) tickCount)));

            // The ring lies inside a knob's square, but the frame of a lamp or switch reaches 3
            // units outside its bounds, half the line included. The 4 units refresh adds around it
            // must stay larger than that.
            if (isKnob)
                g.drawEllipse (b.getX() + 4.0f, b.getY() + 4.0f, juce::jmax (b.getWidth() - 8.0f, 0.0f),
                               juce::jmax (b.getHeight() - 8.0f, 0.0f), 2.0f);
            else
                g.drawRoundedRectangle (b.getX() - 2.0f, b.getY() - 2.0f, juce::jmax (b.getWidth() + 4.0f, 0.0f),
                                        juce::jmax (b.getHeight() + 4.0f, 0.0f), 3.0f, 2.0f);
        }

        if (! isKnob)
            continue;

        for (const auto& mapping : learnMappings)
        {
            if (mapping.parameterId != id)
                continue;

            const auto partName = control->getPartName();
            // "band3" gives 3; the other knobs get -1 and skip the shape mark test.
            const auto band = partName.startsWith ("band") ? partName.substring (4).getIntValue() : -1;
            const auto k = markEnlargement (g);
            const auto middle = b.getBottom() - 0.5f + enlargedMarkDrop (k) - (band >= 0 && showsShapeMark (band) ? markSpreadWhenBoth : 0.0f);

            g.setColour (velk::theme::brick);
            g.setFont (velk::fonts::font (1, 9.0f * k, 0.06f));
            g.drawText ("CC " + juce::String (mapping.cc),
                        juce::Rectangle<float> (b.getWidth(), 11.0f * k).withCentre ({ b.getCentreX(), middle }),
                        juce::Justification::centred, true);
        }
    }
}

void KalvexPanel::paintValueBubbles (juce::Graphics& g)
{
    const auto font = bubbleFont();
    // An alpha of 230 out of 255 lets a little of the panel show through.
    const auto fill = velk::theme::tint (velk::theme::abyss).withAlpha ((juce::uint8) 230);

    for (const auto& control : controls)
    {
        if (control->getKind() != Control::knob || ! (control->isDragged() || control->isHovered()))
            continue;

        const auto text = control->getParameter().getCurrentValueAsText();
        // The same box as in lookOf, which is what gets repainted when the text changes or the
        // bubble goes.
        const auto bubble = bubbleBox (control->getBounds().toFloat(), text);

        g.setColour (fill);
        g.fillRoundedRectangle (bubble, 3.0f);
        g.setColour (velk::theme::cream);
        g.setFont (font);
        g.drawText (text, bubble, juce::Justification::centred, true);
    }
}

//==============================================================================
void KalvexPanel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (logoArea().contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                          : juce::MouseCursor::NormalCursor);
}

void KalvexPanel::mouseDown (const juce::MouseEvent& e)
{
    // The callback may be unset, so it is tested before the call.
    if (logoArea().contains (e.getPosition()) && ! e.mods.isRightButtonDown() && onLogoClick)
        onLogoClick();
}

//==============================================================================
void KalvexPanel::showValueEditor (const juce::String& parameterId)
{
    auto* control = findControl (parameterId);
    auto* parameter = processor.getParameterTree().getParameter (parameterId);

    // Opens nothing unless a control is bound to the parameter at this moment.
    if (control == nullptr || parameter == nullptr)
        return;

    // Replaces an editor that is still open; its text is dropped without being applied.
    valueEditor = std::make_unique<juce::TextEditor>();
    valueEditorParameterId = parameterId;

    auto* editor = valueEditor.get();
    editor->setFont (velk::fonts::font (1, 14.0f, 0.04f));
    editor->setJustification (juce::Justification::centred);
    // The false keeps listeners from being told of this first text as if it had been typed.
    editor->setText (parameter->getCurrentValueAsText(), false);
    editor->selectAll();

    // The value opens selected: show the selection in the palette's highlight pair
    // (gold under the dark abyss text) so the selected value stays readable.
    editor->setColour (juce::TextEditor::highlightColourId, velk::theme::gold);
    editor->setColour (juce::TextEditor::highlightedTextColourId, velk::theme::abyss);

    const auto b = control->getBounds();
    const auto cx = b.getX() + b.getWidth() / 2;
    const auto cy = b.getY() + b.getHeight() / 2;
    editor->setBounds (cx - 40, cy - 11, 80, 22);

    // The callbacks hold a plain pointer to the editor that owns them, so they cannot outlive it.
    editor->onReturnKey = [this, editor] { commitValueEditor (editor); };
    editor->onEscapeKey = [this, editor] { dismissValueEditor (editor); };
    // The loss is reported later; a field that has the focus back by then (a host
    // taking the window's focus away and handing it back) stays open.
    editor->onFocusLost = [this, editor]
    {
        if (! editor->hasKeyboardFocus (false))
            dismissValueEditor (editor);
    };

    addAndMakeVisible (*editor);

    // JUCE expects a component to be on screen before it takes the keyboard focus.
    if (isShowing())
        editor->grabKeyboardFocus();
}

void KalvexPanel::commitValueEditor (juce::TextEditor* editor)
{
    const auto text = editor->getText();

    auto* parameter = processor.getParameterTree().getParameter (valueEditorParameterId);

    // A number that is no number ("nan", "inf") changes nothing, and the host never
    // hears of it.
    if (parameter != nullptr && text.trim().isNotEmpty() && std::isfinite (text.getDoubleValue()))
    {
        // The parameter's own parser gives a normalised value. It is checked again, because a
        // finite number in the text does not promise a finite result, and then clamped to 0 to 1.
        if (const auto normalised = parameter->getValueForText (text); std::isfinite (normalised))
        {
            kalvex::setAsGesture (*parameter, juce::jlimit (0.0f, 1.0f, normalised));
            refresh();
        }
    }

    // Return closes the editor whether or not the text was applied.
    dismissValueEditor (editor);
}

void KalvexPanel::dismissValueEditor (juce::TextEditor* editor)
{
    // Never delete the editor inside its own key or focus callback; and by the time
    // the message arrives, a newer editor may have taken its place: leave that one.
    juce::Component::SafePointer<KalvexPanel> self (this);
    juce::Component::SafePointer<juce::TextEditor> target (editor);

    juce::MessageManager::callAsync ([self, target]
    {
        // Return followed by a loss of focus can post two of these for one editor: the first
        // deletes it, and the second finds its target gone. The panel may also have been destroyed
        // before the message arrives.
        if (self == nullptr || target == nullptr || self->valueEditor.get() != target.getComponent())
            return;

        self->valueEditor.reset();
        self->valueEditorParameterId.clear();
    });
}
} // namespace vindral::ui
