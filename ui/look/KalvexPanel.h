#pragma once

#include "core/midi/MidiLearn.h"
#include "core/params/ParameterGesture.h"
#include "core/platform/Clock.h"
#include "PanelRepaintTracker.h"
#include "ScaledArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class KalvexProcessor;

namespace vindral::ui
{
/** The bitmap front panel: 1000 x 500 units of embedded art with the current knob
    frames, lit lamps, the response curve, shape marks, MIDI-learn marks and value
    bubbles painted over it. 33 invisible controls laid over the printed knobs, lamps
    and switches turn the mouse into parameter changes (always inside a change
    gesture the host sees); a small two-segment switch picks the band set the knobs
    edit in the L/R and M/S modes.

    It owns no audio state: everything it shows is read back from the processor's
    parameter tree on its 33 ms tick. It remembers what it last asked to be painted
    and repaints only what changed since (a knob's frame, a lamp, a value bubble, a
    shape mark, the curve, the learn pulse; all of it while the bypass dimming
    moves), and nothing that an opaque cover laid over it hides. Every position
    comes from the panel layout, every image from the decoded-image cache (resampled
    once per display scale where the scale is not the art's own); without the
    background bitmap it draws a vector stand-in.

    Message thread only.
*/
class KalvexPanel : public juce::Component,
                    public juce::Timer
{
public:
    class Control;
    class EditKey;

    /** Gives a control's tooltip text for its parameter identifier. */
    using TooltipSource = std::function<juce::String (const juce::String& parameterId)>;

    static constexpr int panelWidth = 1000;
    static constexpr int panelHeight = 500;

    /** The printed logo; a left click in it runs `onLogoClick`. */
    static juce::Rectangle<int> logoArea() noexcept { return { 100, 12, 196, 54 }; }

    /** Where the band-set switch sits. */
    static juce::Rectangle<int> editKeyBounds() noexcept { return { 579, 50, 52, 15 }; }

    /** Builds the 33 controls and the band-set switch from the layout and starts the
        33 ms tick. The tooltip source is asked once per control and not kept. The tick
        measures its elapsed time on the clock, which must outlive the panel. */
    KalvexPanel (KalvexProcessor& processor, const TooltipSource& tooltipFor,
                 const vindral::Clock& clock = vindral::steadyClock());
    ~KalvexPanel() override;

    /** Run on a right-click on a control, with the identifier of the parameter the
        control is bound to now ("b50" for the first band knob while set B is edited). */
    std::function<void (const juce::String& parameterId)> onControlMenu;

    /** Run on a left click in the logo area. */
    std::function<void()> onLogoClick;

    /** Opens the one-line value editor over the control bound to that parameter
        (replacing any open one). Return commits the typed value inside a change
        gesture; Escape or a loss of focus closes it. Does nothing for an identifier
        no control shows. */
    void showValueEditor (const juce::String& parameterId);

    /** The parameter being MIDI-learned (empty when none) and the current controller
        bindings; the panel shows a pulsing ring and "CC n" marks from them. */
    void setMidiLearnState (juce::String learningParameterId, std::vector<vindral::MidiLearn::Mapping> mappings);

    /** Shows the band-set switch only in the L/R and M/S modes and binds the band
        knobs to the "a" or "b" gains; repaints when the binding changed. Run on every
        tick. */
    void syncControls();

    /** 1 makes the band knobs edit the second set (only in the L/R and M/S modes);
        anything else the first. */
    void setEditSet (int set);

    /** The control bound to that parameter now, or null. */
    Control* findControl (const juce::String& parameterId) const;

    /** Draws frame `frame` of the part's filmstrip into its layout box at the given
        opacity; false when there is no image or the opacity is 0.002 or less. */
    bool drawFilmstrip (juce::Graphics& g, const juce::String& partName, int frame, float opacity);

    /** The vector plate (titles, captions, knob scales) used without the background art. */
    void paintFallbackPanel (juce::Graphics& g);

    /** The vector knobs, lamps and switches used without the background art. */
    void paintFallbackControls (juce::Graphics& g);

    /** One step of the tick with the given elapsed time: bypass dimming, control
        binding, the learn pulse, then `refresh`. */
    void tick (double elapsedSeconds);

    /** Compares what the panel shows with the parameters, the pointer, the learn
        state and the dimming, and repaints exactly the areas whose pixels change
        (less what an opaque cover hides). Run by every tick and after every edit
        the panel's own controls make. */
    void refresh();

    //==============================================================================
    // The response curve on the screen of the lower plate.

    /** Draws the curves (and, without the background art, the screen's frame, grid,
        labels and title). */
    void paintCurveScreen (juce::Graphics& g, bool backgroundPresent);

    /** The 241-point response path of band set 0 or 1 in panel units. */
    juce::Path buildCurvePath (int bandSet);

    /** The screen y of the response of a band set at a frequency (`levelToY` of the
        processor's response). */
    float curveY (double hz, int bandSet);

    /** The screen y of a response level in dB, kept within the screen; a level that is
        not a finite number lands on the screen's edge (+inf at the top, the rest at
        the bottom). */
    float levelToY (double decibels) const;

    /** The screen x of a frequency (logarithmic). */
    float frequencyToX (double hz) const;

    //==============================================================================
    /** Lamp brightness: 1 normal, towards 0.15 while bypassed. */
    float getDimLevel() const noexcept { return dimLevel; }

    /** Whether the band knobs edit the second band set. */
    bool isEditingSecondSet() const noexcept { return editingSecondSet; }

    /** Ticks so far (drives the learn pulse). */
    int getTickCount() const noexcept { return tickCount; }

    /** The 33 controls in painting order. */
    const std::vector<std::unique_ptr<Control>>& getControls() const noexcept { return controls; }

    /** The band-set switch. */
    EditKey& getEditKey() const noexcept { return *editKey; }

    /** The open value editor, or null. */
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }

    /** The art copies resampled for the scales the panel was painted at. */
    const ScaledArt& getScaledArt() const noexcept { return scaledArt; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;

private:
    friend class Control;
    friend class EditKey;

    /** The raw (plain) value of a parameter, 0 when there is none. */
    float rawValue (const char* parameterId) const;

    /** The rounded raw value of "stereo": 0 Stereo, 1 L/R, 2 M/S. */
    int channelMode() const;

    /** What the control shows now; the art shows whole knob frames only, the
        vector stand-in the value itself. */
    PanelRepaintTracker::ControlLook lookOf (const Control& control, bool artPresent) const;
    /** The response curves as they would be painted now (y of every point). */
    std::vector<float> shownCurvePoints();
    /** Repaints the areas, less what covers laid over the panel hide. */
    void repaintVisible (juce::RectangleList<int> areas);
    void drawArt (juce::Graphics& g, const juce::String& key, const juce::Image& image, juce::Rectangle<int> source,
                  juce::Rectangle<float> destination, int density);

    void paintShapeMarks (juce::Graphics& g);
    void paintLearnMarks (juce::Graphics& g);

    /** Whether band knob 0..6 shows a shape mark ("WIDE" or "TIGHT") now. */
    bool showsShapeMark (int band) const;

    /** Whether band knob 0..6 shows a controller mark ("CC n") now. */
    bool showsControllerMark (int band) const;

    /** How much the shape and controller marks grow while the panel is painted at
        fewer physical pixels than units (a 75 % window): enough to keep their size in
        pixels, so they stay as legible as at 100 %. 1 at 100 % and above. */
    static float markEnlargement (juce::Graphics& g);

    /** How much lower enlarged marks sit (0 when not enlarged). */
    static float enlargedMarkDrop (float enlargement);

    /** How far the two marks under a band knob move apart, each way, when the knob shows
        both: the controller mark moves up and the shape mark down, so neither covers the other. */
    static constexpr float markSpreadWhenBoth = 2.0f;
    void paintValueBubbles (juce::Graphics& g);

    void commitValueEditor (juce::TextEditor* editor);
    void dismissValueEditor (juce::TextEditor* editor);

    KalvexProcessor& processor;
    const vindral::Clock& clock;
    std::vector<std::unique_ptr<Control>> controls;
    std::unique_ptr<EditKey> editKey;
    std::unique_ptr<juce::TextEditor> valueEditor;
    juce::String valueEditorParameterId;
    juce::String learningId;
    std::vector<vindral::MidiLearn::Mapping> learnMappings;
    float dimLevel = 1.0f;
    double lastTickSeconds = 0.0;
    int tickCount = 0;
    bool editingSecondSet = false;
    bool controlsBound = false;

    PanelRepaintTracker repaints; // what the panel last asked to be painted (see `refresh`)

    ScaledArt scaledArt;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KalvexPanel)
};

//==============================================================================
/** One invisible hit area over a printed knob, lamp or switch, bound to one
    parameter. A press begins a change gesture that its release ends; a knob follows
    vertical drags (200 units for the whole range, 1000 with Shift), Alt-press and
    double-click restore the default, the wheel moves one step per event; a lamp
    selects its choice and a toggle flips. Right-click goes to the panel's control
    menu, Ctrl-click on a knob to the value editor. Message thread only. */
class KalvexPanel::Control : public juce::Component,
                             public juce::SettableTooltipClient
{
public:
    enum Kind
    {
        knob = 0,
        toggle = 1,
        lamp = 2
    };

    Control (KalvexPanel& panel, juce::RangedAudioParameter& parameter, int kind,
             const juce::String& partName, int lampIndex);

    /** Ends a gesture still open, so the host never keeps one. */
    ~Control() override;

    /** Binds the control to another parameter (the band knobs switch between their
        "a" and "b" gains). A gesture still open is ended on the parameter it began on. */
    void bind (juce::RangedAudioParameter& newParameter);

    /** Whether this is a band gain knob and "step" is on: it then holds whole dB only. */
    bool isSteppedBandGain() const;

    /** The one way the control changes its parameter: whole dB in step mode, sent
        only when it differs by more than 1e-7, and the panel repainted. */
    void setValue (float normalisedValue);

    juce::RangedAudioParameter& getParameter() const noexcept { return *parameter; }
    const juce::String& getCreationId() const noexcept { return parameterId; }
    int getKind() const noexcept { return kind; }
    const juce::String& getPartName() const noexcept { return partName; }
    int getLampIndex() const noexcept { return lampIndex; }
    bool isGestureActive() const noexcept { return gesture.isActive(); }
    bool isDragged() const noexcept { return dragged; }
    bool isHovered() const noexcept { return hovered; }

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void setToDefault();

    KalvexPanel& panel;
    juce::RangedAudioParameter* parameter;
    const juce::String parameterId;
    const int kind;
    const juce::String partName;
    const int lampIndex;
    kalvex::ParameterGesture gesture; // the press's gesture, open until the release
    bool dragged = false;
    bool hovered = false;
    float dragStartValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Control)
};

//==============================================================================
/** The two-segment switch that picks the band set the knobs edit: "L"/"R" in the
    L/R mode, "M"/"S" in the M/S mode; hidden in Stereo. Message thread only. */
class KalvexPanel::EditKey : public juce::Component,
                             public juce::SettableTooltipClient
{
public:
    explicit EditKey (KalvexPanel& panel);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    KalvexPanel& panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditKey)
};
} // namespace vindral::ui
