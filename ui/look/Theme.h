#pragma once

#include <juce_graphics/juce_graphics.h>

/** The interface's named colours.

    Base colours are plain constants. The tinted colours are the base colour pulled
    toward the teal accent by `tint`; they are inline variables initialised from this
    header, so every file that includes it sees them initialised before its own
    statics, whatever order the files are initialised in. Read-only after load.
*/
namespace velk::theme
{
/** The accent tint of a colour: the colour moved 173/256 of the way toward the
    accent's hue and saturation at the colour's own lightness and alpha. Pure; any thread. */
juce::Colour tint (juce::Colour base) noexcept;

inline const juce::Colour transparent { 0x00000000u };

// Base colours of the interface.
inline const juce::Colour night     { 0xFF172036u };
inline const juce::Colour slate     { 0xFF222D48u };
inline const juce::Colour abyss     { 0xFF0E1424u };
inline const juce::Colour steel     { 0xFF323E5Cu };
inline const juce::Colour cream     { 0xFFF4F1EAu };
inline const juce::Colour gold      { 0xFFE4A43Cu };
inline const juce::Colour fog       { 0xFFB3B9C6u };
inline const juce::Colour dusk      { 0xFF68728Au };
inline const juce::Colour haze      { 0xFF8C95A8u };
inline const juce::Colour pearl     { 0xFFD5D8DFu };
inline const juce::Colour snow      { 0xFFEBECEFu };
inline const juce::Colour shale     { 0xFF4A5672u };
inline const juce::Colour accent    { 0xFF4E9A86u };
inline const juce::Colour wheat     { 0xFFF5DEAEu };
inline const juce::Colour mist      { 0xFFDCEBE4u };
inline const juce::Colour parchment { 0xFFF3EAD3u };
inline const juce::Colour soot      { 0xFF1D1A10u };

// Warm colours of the front panel and the preset chips (never tinted).
inline const juce::Colour pine  { 0xFF10282Au };
inline const juce::Colour sage  { 0xFF8CBDAAu };
inline const juce::Colour bone  { 0xFFF2E8D5u };
inline const juce::Colour brick { 0xFFB23A2Eu };
inline const juce::Colour amber { 0xFFFFB04Au };
inline const juce::Colour moss  { 0xFF3D5C57u };
inline const juce::Colour foam  { 0xFFE9F2EEu };
inline const juce::Colour blush { 0xFFF7ECE6u };

// The front panel's own drawing: the vector fallback, the stereo-mode key and the
// curve screen (never tinted).
inline const juce::Colour lamplight { 0xFFFFF3A8u }; ///< a lit lamp
inline const juce::Colour graphite  { 0xFF263232u }; ///< an unlit lamp; the stereo-mode key's body
inline const juce::Colour ebony     { 0xFF1C1D1Eu }; ///< the dark knob bodies
inline const juce::Colour brass     { 0xFF8A6A3Au }; ///< the ring of the EQ-in lamp
inline const juce::Colour coal      { 0xFF1A1A12u }; ///< the caption on a lit lamp
inline const juce::Colour frost     { 0xFFD9E4DFu }; ///< the caption on an unlit lamp; the idle stereo-mode letter
inline const juce::Colour onyx      { 0xFF141616u }; ///< the curve screen's frame
inline const juce::Colour basalt    { 0xFF1B1F1Fu }; ///< the curve screen's face
inline const juce::Colour celadon   { 0xFF94C8B8u }; ///< the curve screen's grid and title (translucent)

// The quick-start tiles (translucent over the glass).
inline const juce::Colour indigo   { 0xFF263049u }; ///< the selected tile
inline const juce::Colour midnight { 0xFF0C1120u }; ///< the other tiles

// Accent-tinted colours.
inline const juce::Colour nightTint { tint (night) };
inline const juce::Colour slateTint { tint (slate) };
inline const juce::Colour abyssTint { tint (abyss) };
inline const juce::Colour steelTint { tint (steel) };
inline const juce::Colour creamTint { tint (cream) };
inline const juce::Colour fogTint   { tint (fog) };
inline const juce::Colour duskTint  { tint (dusk) };
inline const juce::Colour hazeTint  { tint (haze) };
inline const juce::Colour pearlTint { tint (pearl) };
inline const juce::Colour snowTint  { tint (snow) };
inline const juce::Colour shaleTint { tint (shale) };
} // namespace velk::theme
