#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/look/Theme.h"

#include <array>

/** Shared pieces of the front-panel art generator. Everything is drawn in panel
    units (the panel is 1000 x 500) and rendered at 1 or 2 pixels per unit. */
namespace artgen
{
//==============================================================================
/** The Barlow faces, loaded from resources/fonts. Face indices as the plug-in's:
    0-3 Barlow Condensed Regular, SemiBold, Bold, Black; 4-6 Barlow Regular, SemiBold, Bold. */
struct ArtFonts
{
    std::array<juce::Typeface::Ptr, 7> faces;
    std::array<float, 7> emPerHeight {};

    /** A font whose em is `size` units, with extra tracking as a fraction of the size. */
    juce::Font font (int face, float size, float tracking = 0.0f) const;
};

/** Loads the seven faces; false when one is missing. */
bool loadFonts (const juce::File& fontFolder);
const ArtFonts& fonts();

//==============================================================================
/** The layout the art is drawn for (the plug-in's built-in copy). */
const juce::var& layout();
juce::Rectangle<float> partBox (const juce::String& part);
juce::Rectangle<float> partShadowBox (const juce::String& part);
juce::Point<float> partCentre (const juce::String& part);
float partRadius (const juce::String& part);
int partFrames (const juce::String& part);

/** The curve screen's geometry. */
struct Screen
{
    juce::Rectangle<float> rect;
    float x0, x1, f0, f1, db, dbPx, mid;

    float frequencyToX (float hz) const;
    float levelToY (float decibels) const;
};
Screen screen();

//==============================================================================
// The panel's own ink and metal colours, by their palette names (velk::theme).
namespace ink
{
inline const juce::Colour text { velk::theme::pine };   ///< printed ink
inline const juce::Colour captionOn { velk::theme::coal };
inline const juce::Colour captionOff { velk::theme::frost };
inline const juce::Colour brass { velk::theme::brass };
} // namespace ink

/** The light comes from the upper right: highlights on upper-right edges,
    shadows fall to the lower left. */
inline constexpr float lightX = 0.46f, lightY = -0.56f, lightZ = 0.69f;

//==============================================================================
/** Deterministic value noise in -1..1 (same result on every run). */
float hashNoise (int x, int y, int seed) noexcept;

/** Smooth (bilinear) value noise at a feature size in pixels, -1..1. */
float smoothNoise (float x, float y, float cell, int seed) noexcept;

float smoothstep (float edge0, float edge1, float x) noexcept;

/** Averages factor x factor pixel blocks (premultiplied, so edges stay clean). */
juce::Image downsample (const juce::Image& source, int factor);

/** Runs the drawing at `scale` pixels per unit into a w x h (units) ARGB image,
    supersampled by `oversample` in each direction. */
juce::Image renderVector (float widthUnits, float heightUnits, int scale, int oversample,
                          const std::function<void (juce::Graphics&)>& draw);

/** PNG (maximum compression, RGBA or RGB) and JPEG writers. */
bool writePng (const juce::Image& image, const juce::File& file);
bool writeJpeg (const juce::Image& image, const juce::File& file, float quality);

/** Path data of an SVG <path>, two decimals. */
juce::String svgPathData (const juce::Path& path);

/** Text as outlines, left edge at x, baseline at y. */
juce::Path textPath (const juce::Font& font, const juce::String& text, float x, float baseline);

//==============================================================================
// The pieces.
void writeKnobs (const juce::File& folder);
void writeLamps (const juce::File& folder);
void writeBackgrounds (const juce::File& folder);
void writeLogos (const juce::File& folder);
bool writeLayoutFile (const juce::File& folder);
void writePreview (const juce::File& panelFolder, const juce::File& outFolder);

/** Paints a lamp or switch cap in panel units (shared by the background and the frames),
    its caption raised to at least `captionFloor` units where the cap is wide enough. */
void paintLamp (juce::Graphics& g, const juce::String& part, bool lit, float captionFloor = 0.0f);

/** The art for 75 % is drawn at this many pixels per unit, and the smallest text in it
    is at least this many units high: the 9 pixels of the 1x art's smallest text. */
inline constexpr float threeQuarterScale = 0.75f;
inline constexpr float threeQuarterCaptionFloor = 9.0f / threeQuarterScale;

/** The maker's emblem in a unit square (0..1). */
juce::Path makerEmblem();

/** The product monogram in a 256-unit square. */
juce::Path monogramMark();
} // namespace artgen
