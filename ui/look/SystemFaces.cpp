#include "SystemFaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <optional>
#include <tuple>

namespace velk::fonts
{
namespace
{
/** Where fontconfig found a face: the file, the face's index in it, its family and style. */
struct FaceFile
{
    juce::String path;
    int index = 0;
    juce::String family, style;

    bool operator< (const FaceFile& other) const
    {
        return std::tie (path, index) < std::tie (other.path, other.index);
    }
};

/** The face fontconfig prefers for the character among those that have it. */
std::optional<FaceFile> findFaceFile (juce::juce_wchar c)
{
    auto* pattern = FcPatternCreate();
    auto* chars = FcCharSetCreate();

    if (pattern == nullptr || chars == nullptr)
    {
        if (pattern != nullptr) FcPatternDestroy (pattern);
        if (chars != nullptr) FcCharSetDestroy (chars);
        return {};
    }

    FcCharSetAddChar (chars, (FcChar32) c);
    FcPatternAddCharSet (pattern, FC_CHARSET, chars);
    FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    std::optional<FaceFile> found;
    FcResult result = FcResultNoMatch;

    if (auto* match = FcFontMatch (nullptr, pattern, &result))
    {
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        FcChar8* style = nullptr;
        int index = 0;

        if (FcPatternGetCharSet (match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar (has, (FcChar32) c)
            && FcPatternGetString (match, FC_FILE, 0, &file) == FcResultMatch)
        {
            FaceFile face;
            face.path = juce::String::fromUTF8 ((const char*) file);
            face.index = FcPatternGetInteger (match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
            if (FcPatternGetString (match, FC_FAMILY, 0, &family) == FcResultMatch)
                face.family = juce::String::fromUTF8 ((const char*) family);
            if (FcPatternGetString (match, FC_STYLE, 0, &style) == FcResultMatch)
                face.style = juce::String::fromUTF8 ((const char*) style);
            found = face;
        }

        FcPatternDestroy (match);
    }

    FcPatternDestroy (pattern);
    FcCharSetDestroy (chars);
    return found;
}

/** The em size of a face as a fraction of its ascender-to-descender height, which is
    the unit JUCE's FreeType typefaces give glyph outlines in. 0 when unreadable. */
float emPerHeightOf (const FaceFile& file)
{
    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return 0.0f;

    float result = 0.0f;
    FT_Face face = nullptr;

    if (FT_New_Face (library, file.path.toRawUTF8(), file.index, &face) == 0)
    {
        if ((face->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && face->ascender - face->descender > 0)
            result = (float) face->units_per_EM / (float) (face->ascender - face->descender);

        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return result;
}

bool draws (juce::Typeface& typeface, juce::juce_wchar c)
{
    juce::Path outline;
    return typeface.getOutlineForGlyph ((int) c, outline) && ! outline.isEmpty();
}

/** The face of a file as a JUCE typeface: JUCE finds it among the system's fonts by
    its family and style. Empty when JUCE does not know the family. */
SystemFace loadFace (const FaceFile& file)
{
    if (file.family.isEmpty())
        return {};

    SystemFace face;
    face.typeface = juce::Typeface::createSystemTypefaceFor (juce::Font (file.family, file.style, 12.0f));

    if (face.typeface == nullptr || face.typeface->getName() != file.family)
        return {};

    face.emPerHeight = emPerHeightOf (file);
    return face ? face : SystemFace();
}

struct Lookups
{
    std::mutex lock;
    std::map<juce::juce_wchar, SystemFace> byCharacter;
    std::map<FaceFile, SystemFace> byFile;
};

Lookups& lookups()
{
    static Lookups instance;
    return instance;
}
} // namespace

SystemFace systemFaceFor (juce::juce_wchar c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return {};

    auto& l = lookups();
    const std::lock_guard<std::mutex> guard (l.lock);

    if (const auto known = l.byCharacter.find (c); known != l.byCharacter.end())
        return known->second;

    SystemFace face;

    if (const auto file = findFaceFile (c))
    {
        auto loaded = l.byFile.find (*file);

        if (loaded == l.byFile.end())
            loaded = l.byFile.emplace (*file, loadFace (*file)).first;

        if (loaded->second && draws (*loaded->second.typeface, c))
            face = loaded->second;
    }

    l.byCharacter[c] = face;
    return face;
}
} // namespace velk::fonts
