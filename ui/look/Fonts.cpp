/*
 * Builds the interface's fonts from font files embedded in the program. On first use, allFaces
 * creates the whole table: each text face is wrapped with a symbol face to borrow from, and the
 * symbol face is wrapped the other way round. Later calls share those typefaces, and font and
 * symbolFont only add size and spacing. A face that can't be loaded stays null, and both functions
 * then return a default JUCE font.
 */
#include "Fonts.h"

#include "FallbackTypeface.h"

#include <FontData.h>
#include <SymbolData.h>

#include <array>

namespace velk::fonts
{
namespace
{
// The position is the face index callers pass, and boldSymbols follows the same order, so reorder
// both together. Index 4 also serves as the text face behind the symbols.
constexpr std::array<const char*, numFaces> fileNames {
    "BarlowCondensed-Regular.ttf", "BarlowCondensed-SemiBold.ttf", "BarlowCondensed-Bold.ttf",
    "BarlowCondensed-Black.ttf",   "Barlow-Regular.ttf",          "Barlow-SemiBold.ttf",
    "Barlow-Bold.ttf"
};

// The regular faces borrow the regular symbols, the heavier ones the bold symbols.
constexpr std::array<bool, numFaces> boldSymbols { false, true, true, true, false, true, true };

// Points at embedded data and owns nothing, so copying is cheap.
struct Blob
{
    const char* data = nullptr;
    int size = 0;
};

Blob findFontData (const juce::String& fileName)
{
    for (int i = 0; i < velk::FontData::namedResourceListSize; ++i)
    {
        const auto* resource = velk::FontData::namedResourceList[i];

        if (fileName == juce::String (velk::FontData::getNamedResourceOriginalFilename (resource)))
        {
            Blob blob;
            blob.data = velk::FontData::getNamedResource (resource, blob.size);
            return blob;
        }
    }

    return {};
}

Blob symbolData (bool bold)
{
    Blob blob;
    blob.data = bold ? velk::SymbolData::getNamedResource ("DejaVuSansBoldSymbols_ttf", blob.size)
                     : velk::SymbolData::getNamedResource ("DejaVuSansSymbols_ttf", blob.size);
    return blob;
}

juce::Typeface::Ptr makeTypeface (Blob blob)
{
    if (blob.data == nullptr || blob.size <= 0)
        return {};

    return juce::Typeface::createSystemTypefaceFor (blob.data, (size_t) blob.size);
}

FontFileInfo infoOf (Blob blob)
{
    // The clamp stops a negative size from turning into a huge size_t. Unreadable data gives an
    // info that covers no characters.
    if (auto info = parseFontFile (blob.data, (size_t) juce::jmax (0, blob.size)))
        return *info;

    return {};
}

struct Faces
{
    std::array<juce::Typeface::Ptr, numFaces> faces;
    juce::Typeface::Ptr symbols;

    Faces()
    {
        // Index 0 is regular and 1 bold; each symbol face is loaded once and shared by the text
        // faces that use it.
        const std::array<Blob, 2> symbolBlobs { symbolData (false), symbolData (true) };
        const std::array<juce::Typeface::Ptr, 2> symbolFaces { makeTypeface (symbolBlobs[0]), makeTypeface (symbolBlobs[1]) };
        const std::array<FontFileInfo, 2> symbolInfos { infoOf (symbolBlobs[0]), infoOf (symbolBlobs[1]) };

        for (size_t i = 0; i < faces.size(); ++i)
        {
            const auto* fileName = faceFileName ((int) i);
            auto plain = loadTypeface (fileName);

            if (plain == nullptr)
                continue;

            // A name of its own: JUCE's glyph cache tells fonts apart by name, style and
            // size, and must never hand this face a glyph of the plain one (which lacks
            // the symbols) or the other way round.
            const auto s = boldSymbols[i] ? 1u : 0u;
            faces[i] = new FallbackTypeface (plain->getName() + " + Symbols", plain->getStyle(),
                                             plain, infoOf (findFontData (fileName)), symbolFaces[s], symbolInfos[s]);
        }

        if (symbolFaces[0] != nullptr)
        {
            // Here the symbols are primary, so the line metrics are theirs and text characters are
            // the borrowed ones.
            symbols = new FallbackTypeface ("Kalvex Symbols", "Regular", symbolFaces[0], symbolInfos[0],
                                            loadTypeface (faceFileName (4)), infoOf (findFontData (faceFileName (4))));
        }
    }
};

const Faces& allFaces()
{
    static const Faces instance; // created once, even when two threads arrive together
    return instance;
}
} // namespace

const char* faceFileName (int faceIndex) noexcept
{
    return juce::isPositiveAndBelow (faceIndex, numFaces) ? fileNames[(size_t) faceIndex] : "";
}

juce::Typeface::Ptr typeface (int faceIndex)
{
    const auto& table = allFaces();
    return juce::isPositiveAndBelow (faceIndex, numFaces) ? table.faces[(size_t) faceIndex] : nullptr;
}

juce::Typeface::Ptr loadTypeface (const juce::String& fileName)
{
    return makeTypeface (findFontData (fileName));
}

juce::Font font (int faceIndex, float size, float tracking)
{
    auto face = typeface (faceIndex);

    if (face == nullptr)
        return juce::Font (size * 1.2f); // default sans-serif, roughly the same em size

    // The size is the em size, so the font's height comes out larger: size 12 with an em of 0.8333
    // of the height gives 14.4.
    auto f = juce::Font (face).withPointHeight (size);

    // Tracking is in ems, but JUCE multiplies the kerning factor by the font height. Size 24,
    // tracking 0.04 and height 28.8 give a factor of 0.0333, which is 0.96 pixels per character.
    // The height must therefore be read after the size is set.
    if (tracking != 0.0f && f.getHeight() > 0.0f)
        f = f.withExtraKerningFactor (size * tracking / f.getHeight());

    return f;
}

juce::Typeface::Ptr symbolTypeface()
{
    return allFaces().symbols;
}

juce::Font symbolFont (float height)
{
    // This height is the full ascent plus descent, unlike the em size that font takes.
    if (auto face = symbolTypeface())
        return juce::Font (face).withHeight (height);

    return juce::Font (height);
}
} // namespace velk::fonts
