#pragma once

#include "core/KalvexProcessor.h"
#include "ui/look/GlassOverlay.h"
#include "ui/look/KalvexPanel.h"
#include "ui/look/Theme.h"
#include "tests/cards/Launching.h"
#include "tests/support/HostedPlugin.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

#include <memory>

namespace kalvex::test
{
/** Synthesised mouse events straight to a component's handlers. */
inline juce::MouseEvent mouseOn (juce::Component& c, juce::Point<int> at, int clicks = 1)
{
    const auto p = at.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, p, now, clicks, false };
}

/** A button clicked the way JUCE delivers a click (asynchronously), then delivered. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessages (20);
}

/** Writes the picture into the tests' output folder ("cards"), for people to look at. */
inline void saveCardPicture (const juce::Image& image, const juce::String& name)
{
    writePicture (image, "cards", name);
}

/** The editor's canvas as a card sees it: the front panel under a 40-unit bar, and a
    glass overlay over it that shows the content the way the editor scales it. */
class OverlayStage
{
public:
    OverlayStage (std::unique_ptr<juce::Component> content, juce::Point<int> size)
    {
        velk::setGlassAccentColour (velk::theme::brick);
        velk::setGlassStrength (0.86f);

        canvas.setBounds (0, 0, 1000, 540);
        canvas.addAndMakeVisible (panel);
        panel.setBounds (0, 40, vindral::ui::KalvexPanel::panelWidth, vindral::ui::KalvexPanel::panelHeight);

        overlay = std::make_unique<velk::GlassOverlay> (canvas, std::move (content), size, [] {});
        canvas.addAndMakeVisible (*overlay);

        const auto e = juce::jmin (976.0f / (float) size.x, 528.0f / (float) size.y, 0.8228571f);
        overlay->setBounds (0, 0, juce::roundToInt (1000.0f / e), juce::roundToInt (540.0f / e));
        overlay->setTransform (juce::AffineTransform::scale (e));
    }

    ~OverlayStage()
    {
        overlay.reset();
    }

    /** The whole canvas at a display scale. */
    juce::Image render (float scale = 1.0f)
    {
        return canvas.createComponentSnapshot (canvas.getLocalBounds(), true, scale);
    }

    /** Dark where the editor's top bar would be. */
    struct Canvas : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (velk::theme::abyssTint); }
    };

    KalvexProcessor processor;
    Canvas canvas;
    vindral::ui::KalvexPanel panel { processor, [] (const juce::String&) { return juce::String(); } };
    std::unique_ptr<velk::GlassOverlay> overlay;
};
} // namespace kalvex::test
