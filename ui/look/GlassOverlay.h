#pragma once

#include "ui/look/OpaqueCover.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** The frosted-glass look of the editor's modal panels: the overlay frame that
    hosts one panel over a blurred copy of the view, a glass push button, and free
    painters for glass fields, buttons and text fields.

    Everything here is message-thread only, including the two process-wide glass
    settings (accent colour and strength), which the editor sets once when it is
    constructed. */
namespace velk
{
/** The process-wide glass accent colour (gold until the editor sets its own). */
juce::Colour& glassAccentColour();
juce::Colour getGlassAccentColour();
void setGlassAccentColour (juce::Colour colour);

/** The process-wide glass strength, 0..1 (0.55 until the editor sets its own): the
    opacity of the tint laid over the blurred backdrop. */
float getGlassStrength();
/** Stores the strength clamped to 0..1. */
void setGlassStrength (float strength);

/** The text colour that reads on the accent colour: the dark tint on a bright
    accent (perceived brightness above 0.55), white otherwise. */
juce::Colour contrastTextColour();
/** The same for any fill colour. */
juce::Colour contrastTextColour (juce::Colour fill);

/** Black, respectively mist, with the alpha clamped to 0..1. */
juce::Colour shadeColour (float alpha);
juce::Colour mistColour (float alpha);

/** A glass field or box: a translucent dark rounded rectangle with a faint rim. */
void paintGlassPanel (juce::Graphics& g, juce::Rectangle<float> r);

/** A glass push button into r. `accent` fills it with the accent colour, `lit`
    draws it in its on state; a disabled button is drawn at 40 % of its alpha. */
void paintGlassButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                       bool highlighted, bool down, bool enabled, bool accent, bool lit, float fontHeight);

/** The accent glass button filled with a colour of its own instead of the
    process-wide accent colour. */
void paintAccentGlassButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                             bool highlighted, bool down, bool enabled, juce::Colour accent, float fontHeight);

/** Styles a text field that sits on a glass panel (the owner paints the panel).
    `withIcon` leaves room at the left for a search glyph drawn by the owner. */
void glassLabelStyle (juce::TextEditor& editor, const juce::String& placeholder, bool withIcon);

/** Running sums for one blurred line: one entry of four channel sums per pixel. */
using BlurScratch = std::vector<std::array<std::uint32_t, 4>>;

/** Box blur (nine pixels, edges repeated) of one row or one column of an ARGB
    bitmap, in place. The scratch holds at least as many entries as the line. */
void boxBlurRow (juce::Image::BitmapData& pixels, int y, BlurScratch& scratch);
void boxBlurColumn (juce::Image::BitmapData& pixels, int x, BlurScratch& scratch);

/** A glass push button: paints itself with `paintGlassButton`. */
class GlassButton : public juce::Button
{
public:
    /** A button showing `buttonText` (also its name). */
    explicit GlassButton (const juce::String& buttonText) : juce::Button (buttonText) {}

    bool accent = false; ///< filled with the glass accent colour
    bool lit = false;    ///< drawn in its on state

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassButton)
};

/** The frame of a modal panel: a darkened veil over the whole overlay and, centred
    on it at a fixed size, a glass card showing a blurred copy of the parent as it
    looked when the overlay was made, with the content on top and a round close
    button at its top right.

    The overlay asks its owner to close it (`onClose`) on the close button, on
    Escape without modifiers and on a press outside the card; it never deletes
    itself. The owner sizes it to cover the parent.

    Painting costs little and is done only when something changes: the backdrop is
    blurred once; the veil, the card's shadow and the card itself, which never
    change while the overlay lives, are painted once per size and display scale
    into an image of device pixels that later paints only copy; and the card
    (opaque over its blurred backdrop) is reported as an opaque cover, so the
    components beneath do not repaint under it. */
class GlassOverlay : public juce::Component,
                     public OpaqueCover
{
public:
    /** Takes the content over. The parent is snapshotted once, here, for the
        backdrop; an empty parent leaves the backdrop invalid. */
    GlassOverlay (juce::Component& parent, std::unique_ptr<juce::Component> content,
                  juce::Point<int> contentSize, std::function<void()> onClose);
    ~GlassOverlay() override;

    juce::Component* getContent() const noexcept { return content.get(); }
    juce::Rectangle<int> getContentBounds() const noexcept { return contentBounds; }
    const juce::Image& getBackdrop() const noexcept { return backdrop; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The card without its rounded corners and rim, when it has a backdrop (the
        backdrop is opaque); nothing otherwise. */
    juce::RectangleList<float> getOpaqueArea() const override;

    /** The blurred quarter-size backdrop of a snapshot (invalid in, invalid out). */
    static juce::Image makeBackdrop (const juce::Image& snapshot);
    /** Halves the image by 2x2 averaging while that stays at or above the target,
        then resamples the rest of the way. */
    static juce::Image downscale (const juce::Image& source, int targetWidth, int targetHeight);
    /** One blur pass: every row, then every column. */
    static void blurPass (juce::Image& image);

    /** The round close button. */
    class CloseButton : public juce::Button
    {
    public:
        CloseButton();

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

private:
    /** The veil, the shadow and the card (everything `paint` draws). */
    void paintFrame (juce::Graphics& g);

    juce::Image backdrop;
    juce::Image frame;          ///< `paintFrame` in device pixels, made on first paint
    float frameScale = 0.0f;    ///< the device scale it was made for
    juce::Point<int> frameSize; ///< the overlay size it was made for
    float frameStrength = -1.0f; ///< the glass strength it was made with
    std::unique_ptr<juce::Component> content;
    juce::Point<int> contentSize;
    juce::Rectangle<int> contentBounds;
    CloseButton closeButton;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassOverlay)
};
} // namespace velk
