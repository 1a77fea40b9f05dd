#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace vindral::ui
{
/** Front-panel art resampled once for the display scale it is shown at.

    The panel's bitmaps come at two densities (1x and 2x). At 100 % and 200 % a
    bitmap lands pixel for pixel on the screen; at every other scale each paint
    would resample it again. This cache keeps, per piece of art (a background, one
    filmstrip frame, a shadow), a copy already resampled (with high quality) to the
    device pixels it covers at the current scale, so a paint only copies pixels.
    Copies are made on first use and dropped when the scale changes (the copies of
    the previous scale are kept too, so a one-off paint at another scale, such as a
    snapshot for an overlay's backdrop, does not throw the working set away).

    Message thread only (painting).
*/
class ScaledArt
{
public:
    /** Whether art of that density (1 or 2) drawn at that device scale lands on the
        pixels 1:1, so it is drawn as it is. */
    static bool isNative (float deviceScale, int density) noexcept;

    /** Draws the source rectangle of the image stretched into `destination` (in the
        graphics context's units) at the context's current opacity, from a copy made
        for `deviceScale` under `key` (the same key must always name the same pixels).
        Keys holding `frameMark` name one frame of many (a filmstrip's): when more
        than `maxCopies` copies pile up, those go first. */
    void draw (juce::Graphics& g, const juce::String& key, const juce::Image& image,
               juce::Rectangle<int> source, juce::Rectangle<float> destination, float deviceScale);

    /** The number of copies kept, for tests. */
    int size() const noexcept;

    /** Marks the key of one frame of a filmstrip. */
    static constexpr char frameMark = '#';

    /** Copies kept per scale before the filmstrip frames are dropped (a knob swept
        through all its frames would otherwise keep them all). */
    static constexpr size_t maxCopies = 256;

private:
    struct Copy
    {
        juce::Image image;          ///< the art resampled to device pixels
        juce::Rectangle<int> pixels; ///< the device pixels it covers (units times scale, rounded outwards)
    };

    struct Generation
    {
        float scale = 0.0f;
        std::map<juce::String, Copy> copies;
    };

    Generation& generationFor (float deviceScale);

    Generation current, previous;
};
} // namespace vindral::ui
