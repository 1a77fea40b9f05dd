#include "Theme.h"

namespace velk::theme
{
juce::Colour tint (juce::Colour base) noexcept
{
    // The accent is read from its raw value, not from `accent`, so that the tinted
    // constants never depend on another variable having been initialised first.
    const juce::Colour accentColour { 0xFF4E9A86u };

    const auto target = juce::Colour::fromHSL (accentColour.getHue(),
                                               accentColour.getSaturationHSL(),
                                               base.getLightness(),
                                               base.getFloatAlpha());
    return base.interpolatedWith (target, 0.68f);
}
} // namespace velk::theme
