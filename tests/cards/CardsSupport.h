#pragma once

#include "core/KalvexProcessor.h"
#include "ui/editor/GlassOverlay.h"
#include "ui/editor/Launcher.h"
#include "ui/look/KalvexPanel.h"
#include "ui/look/Theme.h"
#include "tests/support/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace kalvex::test
{
/** Records what would have been opened instead of opening it. */
struct RecordingLauncher
{
    explicit RecordingLauncher (bool succeed = true)
        : scoped ([this, succeed] (const juce::String& target) {
              opened.add (target);
              return succeed;
          })
    {
    }

    juce::StringArray opened;
    velk::ScopedLauncher scoped;
};

/** Puts a stand-in "xdg-open" first on PATH that writes its argument count and
    arguments, one per line, so the real opening path can run without opening anything. */
class FakeOpener
{
public:
    FakeOpener()
    {
        folder = juce::File::createTempFile ("opener");
        folder.createDirectory();
        record = folder.getChildFile ("args.txt");

        const auto out = record.getFullPathName();
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" + out
                                    + ".tmp\"\nmv \"" + out + ".tmp\" \"" + out + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        if (const char* path = std::getenv ("PATH"))
            savedPath = path;
        setenv ("PATH", (folder.getFullPathName() + ":" + juce::String (savedPath)).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        setenv ("PATH", savedPath.c_str(), 1);
        folder.deleteRecursively();
    }

    /** The argument count and the arguments, once the opener has run (empty when it did not). */
    juce::StringArray arguments (int waitMs = 3000) const
    {
        waitFor ([this] { return record.existsAsFile(); }, waitMs);
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    juce::File folder, record;
    std::string savedPath;
};

/** Synthesised mouse events straight to a component's handlers. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> at, int clicks = 1)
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

/** Writes the picture into the tests' output folder, for people to look at. */
inline void savePicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (KALVEX_TEST_OUTPUT_DIR).getChildFile ("cards");
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (stream.openedOk() && png.writeImageToStream (image, stream)) << file.getFullPathName();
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
