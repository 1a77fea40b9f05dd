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
const juce::var& part (const juce::String& name)
{
    return layout()["parts"][juce::Identifier (name)];
}

/** The square of side 2.6 r around a knob's centre: the knob's hit area. */
juce::Rectangle<float> knobSquare (const juce::String& name)
{
    const auto centre = layoutPoint (part (name)["centre"]);
    const auto r = (float) part (name)["radius"];
    return { centre.x - 1.3f * r, centre.y - 1.3f * r, 2.6f * r, 2.6f * r };
}

/** One control of the panel as the constructor makes it. */
struct ControlSpec
{
    juce::String partName;
    const char* parameterId;
    int kind;
    int lampIndex;
};

std::vector<ControlSpec> controlTable()
{
    using Kind = KalvexPanel::Control::Kind;
    std::vector<ControlSpec> table;

    table.push_back ({ "input", kalvex::ids::inTrim, Kind::knob, -1 });

    for (int band = 0; band < kalvex::ids::numBands; ++band)
        table.push_back ({ "band" + juce::String (band), kalvex::ids::gainA[(size_t) band], Kind::knob, -1 });

    table.push_back ({ "output", kalvex::ids::outTrim, Kind::knob, -1 });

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
    for (int band = 0; band < kalvex::ids::numBands; ++band)
        if (id == kalvex::ids::gainA[(size_t) band])
            return kalvex::ids::gainB[(size_t) band];

    return id;
}

juce::Colour withAlphaLimited (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}
} // namespace

//==============================================================================
KalvexPanel::KalvexPanel (KalvexProcessor& processorToUse, const TooltipSource& tooltipFor)
    : processor (processorToUse)
{
    setOpaque (true);

    auto& tree = processor.getParameterTree();

    for (const auto& row : controlTable())
    {
        auto* parameter = tree.getParameter (row.parameterId);
        jassert (parameter != nullptr); // every panel parameter is in the layout

        auto control = std::make_unique<Control> (*this, *parameter, row.kind, row.partName, row.lampIndex);

        if (tooltipFor)
            control->setTooltip (tooltipFor (row.parameterId));

        const auto area = row.kind == Control::knob ? knobSquare (row.partName) : layoutBox (part (row.partName)["box"]);
        control->setBounds (area.getSmallestIntegerContainer());
        addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    }

    editKey = std::make_unique<EditKey> (*this);
    editKey->setBounds (editKeyBounds());
    addChildComponent (*editKey);

    syncControls();
    startTimer (33);
}

KalvexPanel::~KalvexPanel()
{
    stopTimer();
    valueEditor.reset();
    editKey.reset();
    controls.clear();
}

//==============================================================================
float KalvexPanel::rawValue (const char* parameterId) const
{
    if (const auto* value = processor.getParameterTree().getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

int KalvexPanel::channelMode() const
{
    return juce::roundToInt (rawValue (kalvex::ids::stereo));
}

void KalvexPanel::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    auto dt = 1.0 / 30.0;

    if (lastTickSeconds > 0.0)
        dt = juce::jlimit (0.0, 0.1, now - lastTickSeconds);

    lastTickSeconds = now;
    tick (dt);
}

void KalvexPanel::tick (double elapsedSeconds)
{
    const auto target = rawValue (kalvex::ids::bypass) >= 0.5f ? 0.15f : 1.0f;
    dimLevel += (float) (1.0 - std::exp (-elapsedSeconds / 0.06)) * (target - dimLevel);

    syncControls();
    ++tickCount;
    repaint();
}

void KalvexPanel::syncControls()
{
    const auto stereo = channelMode();
    editKey->setVisible (stereo != 0);

    const auto second = editingSecondSet && stereo != 0;

    if (second == editingSecondSet && controlsBound)
        return;

    editingSecondSet = second;
    controlsBound = true;

    auto& tree = processor.getParameterTree();

    for (auto& control : controls)
    {
        const auto& id = control->getCreationId();

        if (auto* parameter = tree.getParameter (second ? secondSetId (id) : id))
            control->bind (*parameter);
    }

    repaint();
}

void KalvexPanel::setEditSet (int set)
{
    const auto second = set == 1 && channelMode() != 0;

    if (second == editingSecondSet)
        return;

    controlsBound = false;
    editingSecondSet = second;
    syncControls();
}

KalvexPanel::Control* KalvexPanel::findControl (const juce::String& parameterId) const
{
    for (const auto& control : controls)
        if (control->getParameter().getParameterID() == parameterId)
            return control.get();

    return nullptr;
}

void KalvexPanel::setMidiLearnState (juce::String learningParameterId, std::vector<vindral::MidiLearn::Mapping> mappings)
{
    learningId = std::move (learningParameterId);
    learnMappings = std::move (mappings);
    repaint();
}

//==============================================================================
void KalvexPanel::paint (juce::Graphics& g)
{
    const auto hiRes = g.getInternalContext().getPhysicalPixelScaleFactor() > 1.01f;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto background = panelImage ("bg", "jpg", hiRes);

    if (background.isValid())
    {
        g.drawImage (background, { 0.0f, 0.0f, (float) getWidth(), (float) panelHeight },
                     juce::RectanglePlacement::stretchToFit);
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
                const auto shadow = panelImage (name + "_shadow", "png", hiRes);

                if (shadow.isValid())
                    g.drawImage (shadow, layoutBox (part (name)["shadowBox"]), juce::RectanglePlacement::stretchToFit);

                const auto frames = (int) part (name)["frames"];
                drawFilmstrip (g, name, (int) std::lrint ((double) value * (frames - 1)), 1.0f);
            }
        }
    }
    else
    {
        paintFallbackPanel (g);
        paintCurveScreen (g, false);
        paintFallbackControls (g);
    }

    paintShapeMarks (g);
    paintLearnMarks (g);
    paintValueBubbles (g);
}

bool KalvexPanel::drawFilmstrip (juce::Graphics& g, const juce::String& partName, int frame, float opacity)
{
    const auto hiRes = g.getInternalContext().getPhysicalPixelScaleFactor() > 1.01f;
    const auto image = panelImage (partName, "png", hiRes);

    if (image.isNull() || opacity <= 0.002f)
        return false;

    const auto frames = juce::jmax (1, (int) part (partName)["frames"]);
    const auto frameHeight = image.getHeight() / frames;
    const auto box = layoutBox (part (partName)["box"]);
    const juce::Rectangle<int> target (juce::roundToInt (box.getX()), juce::roundToInt (box.getY()),
                                       juce::roundToInt (box.getWidth()), juce::roundToInt (box.getHeight()));

    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacity));

    if (g.clipRegionIntersects (target))
        g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                     0, frameHeight * juce::jlimit (0, frames - 1, frame), image.getWidth(), frameHeight);

    g.setOpacity (1.0f);
    return true;
}

void KalvexPanel::paintShapeMarks (juce::Graphics& g)
{
    const auto& shapeIds = kalvex::ids::shapes (editingSecondSet ? 1 : 0);

    g.setFont (velk::fonts::font (2, 7.5f, 0.14f));
    g.setColour (withAlphaLimited (velk::theme::brick, juce::jmax (0.3f, juce::jmin (1.0f, dimLevel))));

    for (int band = 0; band < kalvex::ids::numBands; ++band)
    {
        const auto shape = juce::roundToInt (rawValue (shapeIds[(size_t) band]));

        if (shape == 1)
            continue;

        const auto& bandPart = part ("band" + juce::String (band));
        const auto centre = layoutPoint (bandPart["centre"]);
        const auto r = (float) bandPart["radius"];

        g.drawText (shape == 0 ? "WIDE" : "TIGHT", juce::Rectangle<float> (centre.x - 20.0f, centre.y + r + 7.0f, 40.0f, 9.0f),
                    juce::Justification::centred, true);
    }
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
            g.setColour (withAlphaLimited (velk::theme::gold, 0.45f + 0.35f * std::sin (0.3f * (float) tickCount)));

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

            g.setColour (velk::theme::brick);
            g.setFont (velk::fonts::font (1, 9.0f, 0.06f));
            g.drawText ("CC " + juce::String (mapping.cc),
                        juce::Rectangle<float> (b.getX(), b.getBottom() - 6.0f, b.getWidth(), 11.0f),
                        juce::Justification::centred, true);
        }
    }
}

void KalvexPanel::paintValueBubbles (juce::Graphics& g)
{
    const auto font = velk::fonts::font (1, 11.0f, 0.04f);
    const auto fill = velk::theme::tint (velk::theme::abyss).withAlpha ((juce::uint8) 230);

    for (const auto& control : controls)
    {
        if (control->getKind() != Control::knob || ! (control->isDragged() || control->isHovered()))
            continue;

        const auto text = control->getParameter().getCurrentValueAsText();
        const auto b = control->getBounds().toFloat();
        const auto width = font.getStringWidthFloat (text) + 12.0f;
        const juce::Rectangle<float> bubble (b.getX() + b.getWidth() / 2.0f - width / 2.0f, b.getY() - 4.0f, width, 15.0f);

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
    if (logoArea().contains (e.getPosition()) && ! e.mods.isRightButtonDown() && onLogoClick)
        onLogoClick();
}

//==============================================================================
void KalvexPanel::showValueEditor (const juce::String& parameterId)
{
    auto* control = findControl (parameterId);
    auto* parameter = processor.getParameterTree().getParameter (parameterId);

    if (control == nullptr || parameter == nullptr)
        return;

    valueEditor = std::make_unique<juce::TextEditor>();
    valueEditorParameterId = parameterId;

    auto* editor = valueEditor.get();
    editor->setFont (velk::fonts::font (1, 14.0f, 0.04f));
    editor->setJustification (juce::Justification::centred);
    editor->setText (parameter->getCurrentValueAsText(), false);
    editor->selectAll();

    const auto b = control->getBounds();
    const auto cx = b.getX() + b.getWidth() / 2;
    const auto cy = b.getY() + b.getHeight() / 2;
    editor->setBounds (cx - 40, cy - 11, 80, 22);

    editor->onReturnKey = [this, editor] { commitValueEditor (editor); };
    editor->onEscapeKey = [this, editor] { dismissValueEditor (editor); };
    editor->onFocusLost = [this, editor] { dismissValueEditor (editor); };

    addAndMakeVisible (*editor);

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
        if (const auto normalised = parameter->getValueForText (text); std::isfinite (normalised))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
            parameter->endChangeGesture();
            repaint();
        }
    }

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
        if (self == nullptr || target == nullptr || self->valueEditor.get() != target.getComponent())
            return;

        self->valueEditor.reset();
        self->valueEditorParameterId.clear();
    });
}
} // namespace vindral::ui
