/*
 * Turns mouse input on knobs, toggles and lamps into parameter changes, and handles and draws the
 * two-way key that picks the edited band set. A press opens a host gesture, a drag writes values
 * measured from that press, and the release closes the gesture; the wheel and a reset wrap their
 * single change in a gesture of their own. All these paths end in setValue, which rounds stepped
 * band gains, tells the host and refreshes the panel. bind can swap the parameter beneath a
 * control, even during a drag.
 */
#include "KalvexPanel.h"

#include "Fonts.h"
#include "HelpTexts.h"
#include "ImageCache.h"
#include "Theme.h"

#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"

#include <cmath>

namespace vindral::ui
{
namespace
{
bool isBandGainId (const juce::String& id)
{
    for (int band = 0; band < kalvex::ids::numBands; ++band)
        if (id == kalvex::ids::gainA[(size_t) band] || id == kalvex::ids::gainB[(size_t) band])
            return true;

    return false;
}
} // namespace

//==============================================================================
KalvexPanel::Control::Control (KalvexPanel& owner, juce::RangedAudioParameter& parameterToUse, int kindToUse,
                               const juce::String& partNameToUse, int lampIndexToUse)
    : panel (owner),
      parameter (&parameterToUse),
      parameterId (parameterToUse.getParameterID()),
      kind (kindToUse),
      partName (partNameToUse),
      lampIndex (lampIndexToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

KalvexPanel::Control::~Control() = default; // the gesture member ends a gesture still open

// After a swap in mid-drag the rest of that drag does nothing, because mouseDrag needs an active
// gesture; the next press starts afresh on the new parameter.
void KalvexPanel::Control::bind (juce::RangedAudioParameter& newParameter)
{
    if (&newParameter == parameter)
        return;

    // A gesture the press began on the old parameter must end there, or the host
    // would keep it open for ever.
    if (gesture.isActive())
    {
        gesture.end();
        dragged = false;
    }

    parameter = &newParameter;
}

// parameterId stays the one given at construction, even after bind. As isBandGainId accepts the
// gains of both sets, the answer still holds when a control moves from one set's gain to the
// other's.
bool KalvexPanel::Control::isSteppedBandGain() const
{
    return isBandGainId (parameterId) && panel.rawValue (kalvex::ids::step) >= 0.5f;
}

void KalvexPanel::Control::setValue (float normalisedValue)
{
    auto v = normalisedValue;

    if (isSteppedBandGain())
    {
        // Rounding happens in decibels, not in normalised units, so a gain that snaps to 2.4 dB is
        // stored as 2, and 2.5 as 3 (halves go away from zero).
        const auto& range = parameter->getNormalisableRange();
        const auto decibels = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v)));
        v = parameter->convertTo0to1 (std::round (decibels));
    }

    // A difference this small is conversion noise, so the host gets no notification for a value
    // already set.
    if (std::abs (v - parameter->getValue()) > 1.0e-7f)
        parameter->setValueNotifyingHost (v);

    panel.refresh();
}

void KalvexPanel::Control::setToDefault()
{
    const kalvex::ParameterGesture scoped (*parameter);
    setValue (parameter->getDefaultValue());
}

//==============================================================================
bool KalvexPanel::Control::hitTest (int x, int y)
{
    if (kind != knob)
        return true;

    // A knob reacts only within the circle as wide as the component: at 40 x 40 the radius is 20,
    // and the corner, about 28 from the centre, is missed.
    const auto dx = (float) x - (float) getWidth() / 2.0f;
    const auto dy = (float) y - (float) getHeight() / 2.0f;
    return std::sqrt (dx * dx + dy * dy) <= (float) getWidth() / 2.0f;
}

void KalvexPanel::Control::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    panel.refresh();
}

void KalvexPanel::Control::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    panel.refresh();
}

void KalvexPanel::Control::mouseDown (const juce::MouseEvent& e)
{
    // The menu, the value editor and the reset return before the gesture begins, so the drag and
    // release that follow find none active and are ignored.
    if (e.mods.isRightButtonDown())
    {
        if (panel.onControlMenu)
            panel.onControlMenu (parameter->getParameterID());

        return;
    }

    if (kind == knob && e.mods.isCtrlDown())
    {
        panel.showValueEditor (parameter->getParameterID());
        return;
    }

    if (kind == knob && e.mods.isAltDown())
    {
        setToDefault();
        return;
    }

    // The gesture must be open before a toggle or lamp writes its value, and it stays open until
    // mouseUp.
    gesture.begin (*parameter);
    dragStartValue = parameter->getValue();

    if (kind == toggle)
        setValue (dragStartValue >= 0.5f ? 0.0f : 1.0f);
    else if (kind == lamp)
        setValue (parameter->convertTo0to1 ((float) lampIndex));
}

void KalvexPanel::Control::mouseDrag (const juce::MouseEvent& e)
{
    if (! gesture.isActive() || kind != knob)
        return;

    dragged = true;
    // Up is negative, so dragging up raises the value. From 0.5, 50 pixels up give 0.5 + 50 / 200
    // = 0.75, or 0.55 with Shift. Measuring from the press keeps small moves from being lost to
    // the rounding of stepped gains.
    const auto dy = e.getDistanceFromDragStartY();
    const auto travel = 200.0f * (e.mods.isShiftDown() ? 5.0f : 1.0f);
    setValue (juce::jlimit (0.0f, 1.0f, dragStartValue - (float) dy / travel));
}

void KalvexPanel::Control::mouseUp (const juce::MouseEvent&)
{
    if (! gesture.isActive())
        return;

    gesture.end();
    dragged = false;
    panel.refresh();
}

void KalvexPanel::Control::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (kind != knob || e.mods.isRightButtonDown())
        return;

    setToDefault();
}

void KalvexPanel::Control::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (kind != knob)
        return;

    // Only the direction counts, not the amount; horizontal movement is used when there is no
    // vertical one.
    auto d = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;

    if (wheel.isReversed)
        d = -d;

    if (d == 0.0f)
        return;

    auto step = e.mods.isShiftDown() ? 0.004f : 0.02f;

    // One notch must move a stepped gain by a whole dB. On a linear range of -12 to 12 the usual
    // 0.02 is 0.48 dB, which setValue would round back to the old value; this gives 1 / 24
    // instead.
    if (isSteppedBandGain())
        step = parameter->convertTo0to1 (1.0f) - parameter->convertTo0to1 (0.0f);

    const kalvex::ParameterGesture scoped (*parameter);
    setValue (juce::jlimit (0.0f, 1.0f, parameter->getValue() + (d > 0.0f ? step : -step)));
}

//==============================================================================
KalvexPanel::EditKey::EditKey (KalvexPanel& owner)
    : panel (owner)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (helpText ("editset"));
}

void KalvexPanel::EditKey::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // The left half picks the first set, the right half the second.
    panel.setEditSet (e.getMouseDownX() >= getWidth() / 2 ? 1 : 0);
}

void KalvexPanel::EditKey::paint (juce::Graphics& g)
{
    // One pixel less than the component, so that the one-pixel outline, drawn from 0.5, stays
    // inside it.
    const auto w = (float) juce::jmax (getWidth() - 1, 0);
    const auto h = (float) juce::jmax (getHeight() - 1, 0);
    const auto half = w / 2.0f;
    const auto second = panel.editingSecondSet;
    const auto mode = panel.channelMode();

    g.setColour (velk::theme::graphite);
    g.fillRoundedRectangle (0.5f, 0.5f, w, h, 3.0f);

    g.setColour (velk::theme::brick);
    g.fillRoundedRectangle (1.5f + (second ? half : 0.0f), 1.5f, juce::jmax (juce::jmax (half, 0.0f) - 2.0f, 0.0f),
                            juce::jmax (h - 2.0f, 0.0f), 2.5f);

    // Where the panel shows its art for 75 %, the letters keep that art's smallest print.
    const auto threeQuarters = usesThreeQuarterArt (g.getInternalContext().getPhysicalPixelScaleFactor());
    g.setFont (velk::fonts::font (2, threeQuarters ? threeQuarterTextFloor : 9.5f, 0.08f));

    for (int i = 0; i < 2; ++i)
    {
        const auto active = i == (second ? 1 : 0);
        g.setColour (active ? velk::theme::bone : velk::theme::frost);
        g.drawText (mode == 2 ? (i == 0 ? "M" : "S") : (i == 0 ? "L" : "R"),
                    juce::Rectangle<float> (0.5f + (float) i * half, 0.5f, juce::jmax (half, 0.0f), h),
                    juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (0x66000000));
    g.drawRoundedRectangle (0.5f, 0.5f, w, h, 3.0f, 1.0f);
}
} // namespace vindral::ui
