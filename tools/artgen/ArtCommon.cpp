/*
 * Shared groundwork for drawing and saving artwork: typefaces, layout geometry, noise,
 * supersampled rendering and image or path output. loadFonts fills the one ArtFonts object that
 * fonts() hands out, so it has to succeed before a font is asked for. The part and screen
 * functions read their numbers from a single JSON document, parsed on first use and kept until
 * exit. renderVector draws in layout units onto an enlarged image and lets downsample average it
 * to the final size. The PNG and JPEG writers take a finished image and report failure by
 * returning false, while textPath and svgPathData turn text into outlines and outlines into SVG
 * path data.
 */
#include "ArtCommon.h"

#include "ui/look/BuiltInLayout.h"
#include "ui/look/FontFile.h"

#include <png.h>

#include <cstdio> // before jpeglib.h, which needs FILE
#include <jpeglib.h>

#include <cmath>
#include <cstdio>

namespace artgen
{
namespace
{
ArtFonts& mutableFonts()
{
    static ArtFonts instance;
    return instance;
}

const std::array<const char*, 7> faceFiles {
    "BarlowCondensed-Regular.ttf", "BarlowCondensed-SemiBold.ttf", "BarlowCondensed-Bold.ttf",
    "BarlowCondensed-Black.ttf", "Barlow-Regular.ttf", "Barlow-SemiBold.ttf", "Barlow-Bold.ttf"
};

const juce::var& part (const juce::String& name)
{
    // The reference stays valid because it points into the static document held by layout().
    return layout()["parts"][juce::Identifier (name)];
}

juce::Rectangle<float> toBox (const juce::var& v)
{
    // The array holds two corners, not a corner and a size: [10, 20, 110, 70] becomes x 10, y 20,
    // width 100, height 50. It must have four entries, as var's index operator expects an index
    // within the array.
    const auto x1 = (float) v[0], y1 = (float) v[1];
    return { x1, y1, (float) v[2] - x1, (float) v[3] - y1 };
}

// Each step can be undone (a shift-xor, or a multiplication by an odd number modulo 2^32), so
// different inputs never share a result. Zero maps to zero.
juce::uint32 hash (juce::uint32 x) noexcept
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
} // namespace

//==============================================================================
juce::Font ArtFonts::font (int face, float size, float tracking) const
{
    const auto i = (size_t) juce::jlimit (0, 6, face);
    // The size is given in ems, while JUCE sets fonts by total height. With emPerHeight 0.8, size
    // 12 needs a height of 15.
    auto f = juce::Font (faces[i]).withHeight (size / emPerHeight[i]);

    // Tracking is a fraction of the em, but JUCE's kerning factor is a fraction of the height.
    // Size 12, height 15 and tracking 0.1 give a factor of 0.08, which is 1.2 units per character.
    if (tracking != 0.0f)
        f = f.withExtraKerningFactor (size * tracking / f.getHeight());

    return f;
}

bool loadFonts (const juce::File& fontFolder)
{
    auto& f = mutableFonts();

    // Loading stops at the first file that cannot be read or parsed. Faces stored before that stay
    // set, so after false the set may be only partly filled.
    for (size_t i = 0; i < faceFiles.size(); ++i)
    {
        juce::MemoryBlock data;

        if (! fontFolder.getChildFile (faceFiles[i]).loadFileAsData (data))
            return false;

        const auto info = velk::fonts::parseFontFile (data.getData(), data.getSize());

        if (! info)
            return false;

        f.faces[i] = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        f.emPerHeight[i] = info->emPerHeight();
    }

    return true;
}

const ArtFonts& fonts() { return mutableFonts(); }

//==============================================================================
const juce::var& layout()
{
    static const juce::var parsed = juce::JSON::parse (juce::String::fromUTF8 (vindral::ui::builtInLayoutText));
    return parsed;
}

juce::Rectangle<float> partBox (const juce::String& name) { return toBox (part (name)["box"]); }
juce::Rectangle<float> partShadowBox (const juce::String& name) { return toBox (part (name)["shadowBox"]); }
juce::Point<float> partCentre (const juce::String& name) { return { (float) part (name)["centre"][0], (float) part (name)["centre"][1] }; }
float partRadius (const juce::String& name) { return (float) part (name)["radius"]; }
int partFrames (const juce::String& name) { return (int) part (name)["frames"]; }

Screen screen()
{
    const auto& s = layout()["screen"];
    // The values are matched to Screen's members by position, so this order must follow their
    // declaration.
    return { toBox (s["rect"]), (float) s["plot"][0], (float) s["plot"][1], (float) s["f"][0], (float) s["f"][1],
             (float) s["db"], (float) s["dbPx"], (float) s["mid"] };
}

float Screen::frequencyToX (float hz) const
{
    // Equal frequency ratios take equal widths. With f0 20, f1 20000, x0 0 and x1 300, 200 Hz
    // lands at 100. The frequency must be above zero for the logarithm.
    return x0 + std::log (hz / f0) / std::log (f1 / f0) * (x1 - x0);
}

float Screen::levelToY (float decibels) const
{
    // Pixel rows grow downwards, so louder levels are subtracted from mid, the row of 0 dB. With
    // mid 100 and 40 pixels per 12 dB, +6 dB lands at 80.
    return mid - dbPx * decibels / db;
}

//==============================================================================
float hashNoise (int x, int y, int seed) noexcept
{
    // Unsigned arithmetic makes overflow wrap in a defined way, also for negative coordinates. Row
    // and seed are hashed before the column is mixed in, so the same inputs give the same noise on
    // every run.
    const auto h = hash ((juce::uint32) x * 0x9E3779B1U ^ hash ((juce::uint32) y + 0x632BE5ABU * (juce::uint32) seed));
    // The low 24 bits fit a float exactly and are spread over about -1 to 1: 0 gives -1 and
    // 0x7FFFFF gives 0.
    return (float) (h & 0xFFFFFF) / (float) 0x7FFFFF - 1.0f;
}

float smoothNoise (float x, float y, float cell, int seed) noexcept
{
    const auto fx = x / cell, fy = y / cell;
    // floor rather than a plain cast, which would round towards zero and merge the cells on either
    // side of it: -0.5 belongs to cell -1 with an offset of 0.5.
    const auto ix = (int) std::floor (fx), iy = (int) std::floor (fy);
    const auto tx = fx - (float) ix, ty = fy - (float) iy;
    // These weights have zero slope at both ends of a cell, so no creases show where cells meet.
    // An offset of 0.25 becomes 0.15625.
    const auto sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    const auto a = hashNoise (ix, iy, seed), b = hashNoise (ix + 1, iy, seed);
    const auto c = hashNoise (ix, iy + 1, seed), d = hashNoise (ix + 1, iy + 1, seed);
    return juce::jmap (sy, juce::jmap (sx, a, b), juce::jmap (sx, c, d));
}

float smoothstep (float edge0, float edge1, float x) noexcept
{
    // The edges must differ, or this divides by zero. They may be given in reverse for a falling
    // ramp: edges 1 and 0 with x 0.25 give t 0.75 and a result of 0.84375.
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

juce::Image downsample (const juce::Image& source, int factor)
{
    if (factor <= 1)
        return source;

    // Whole division drops leftover pixels at the right and bottom: a width of 103 with factor 4
    // gives 25, and the last three columns are not used.
    const auto w = source.getWidth() / factor, h = source.getHeight() / factor;
    juce::Image result (juce::Image::ARGB, w, h, true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const auto n = (float) (factor * factor);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            float a = 0, r = 0, g = 0, b = 0;

            for (int j = 0; j < factor; ++j)
            {
                for (int i = 0; i < factor; ++i)
                {
                    // The cast requires an ARGB source. Its channels are premultiplied, so clear
                    // pixels add no colour: one opaque red and three clear pixels average to alpha
                    // 64 and red 64, still pure red at a quarter strength.
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (x * factor + i, y * factor + j));
                    a += p->getAlpha();
                    r += p->getRed();
                    g += p->getGreen();
                    b += p->getBlue();
                }
            }

            auto* d = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            d->setARGB ((juce::uint8) juce::roundToInt (a / n), (juce::uint8) juce::roundToInt (r / n),
                        (juce::uint8) juce::roundToInt (g / n), (juce::uint8) juce::roundToInt (b / n));
        }
    }

    return result;
}

juce::Image renderVector (float widthUnits, float heightUnits, int scale, int oversample,
                          const std::function<void (juce::Graphics&)>& draw)
{
    // A 60 by 20 drawing at scale 2 and oversample 4 is drawn at 480 by 160 and returned at 120 by
    // 40.
    const auto factor = scale * oversample;
    juce::Image big (juce::Image::ARGB, juce::roundToInt (widthUnits * (float) factor),
                     juce::roundToInt (heightUnits * (float) factor), true);
    {
        // The inner block ends the Graphics object, and with it any drawing still pending, before
        // downsample reads the pixels.
        juce::Graphics g (big);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.addTransform (juce::AffineTransform::scale ((float) factor));
        draw (g);
    }
    return downsample (big, oversample);
}

//==============================================================================
bool writePng (const juce::Image& image, const juce::File& file)
{
    const auto w = image.getWidth(), h = image.getHeight();
    const bool alpha = image.hasAlphaChannel();

    std::vector<juce::uint8> rows ((size_t) (w * h * (alpha ? 4 : 3)));
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
    {
        auto* row = rows.data() + (size_t) (y * w * (alpha ? 4 : 3));

        for (int x = 0; x < w; ++x)
        {
            const auto c = data.getPixelColour (x, y); // un-premultiplied
            *row++ = c.getRed();
            *row++ = c.getGreen();
            *row++ = c.getBlue();

            if (alpha)
                *row++ = c.getAlpha();
        }
    }

    file.deleteFile();
    auto* fp = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

    if (fp == nullptr)
        return false;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);

    // libpng reports errors by jumping back here, so a failure in any call below closes the file
    // and returns false. Objects with destructors, such as rows, must be created above this line,
    // because the jump would skip their clean-up.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (fp);
        return false;
    }

    png_init_io (png, fp);
    png_set_compression_level (png, 9);
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);

    for (int y = 0; y < h; ++y)
        png_write_row (png, rows.data() + (size_t) (y * w * (alpha ? 4 : 3)));

    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may only show up here.
    return std::fclose (fp) == 0;
}

bool writeJpeg (const juce::Image& image, const juce::File& file, float quality)
{
    // libjpeg directly rather than JUCE's writer: full-resolution colour (4:4:4, no
    // chroma subsampling), so thin red marks stay red at one pixel per unit.
    file.deleteFile();
    auto* fp = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

    if (fp == nullptr)
        return false;

    const auto w = image.getWidth(), h = image.getHeight();
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<JSAMPLE> row ((size_t) w * 3);

    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // The handler has to be in place before jpeg_create_compress, which may already report errors.
    // info keeps only a pointer to errors, so both must live equally long.
    info.err = jpeg_std_error (&errors);
    jpeg_create_compress (&info);
    jpeg_stdio_dest (&info, fp);

    info.image_width = (JDIMENSION) w;
    info.image_height = (JDIMENSION) h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above and overwrite quality and sampling,
    // so those are set afterwards.
    jpeg_set_defaults (&info);
    jpeg_set_quality (&info, juce::jlimit (1, 100, juce::roundToInt (quality * 100.0f)), TRUE);
    info.optimize_coding = TRUE;

    // The defaults sample brightness at 2 by 2 against 1 by 1 for colour; equal factors for all
    // components are what keep colour at full resolution.
    for (int c = 0; c < info.num_components; ++c)
    {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }

    jpeg_start_compress (&info, TRUE);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // Alpha is dropped without blending: a half-transparent red pixel is written as full
            // red.
            const auto colour = data.getPixelColour (x, y);
            row[(size_t) x * 3] = colour.getRed();
            row[(size_t) x * 3 + 1] = colour.getGreen();
            row[(size_t) x * 3 + 2] = colour.getBlue();
        }

        auto* rowPointer = row.data();
        jpeg_write_scanlines (&info, &rowPointer, 1);
    }

    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);
    return std::fclose (fp) == 0;
}

juce::String svgPathData (const juce::Path& path)
{
    juce::String d;
    const auto n = [] (float v)
    {
        auto s = juce::String (std::round (v * 100.0f) / 100.0f, 2);

        // Zeros are stripped only while a point remains, so "10.00" becomes "10" and not "1". A
        // tiny negative such as -0.001 ends as "-0", which the return below turns into "0".
        while (s.containsChar ('.') && (s.endsWithChar ('0') || s.endsWithChar ('.')))
            s = s.dropLastCharacters (1);

        return s == "-0" ? juce::String ("0") : s;
    };

    // Capital letters mean absolute coordinates, and each letter also separates the commands,
    // giving for example "M0 0L10 0L10 5Z".
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: d << "M" << n (it.x1) << " " << n (it.y1); break;
            case juce::Path::Iterator::lineTo: d << "L" << n (it.x1) << " " << n (it.y1); break;
            case juce::Path::Iterator::quadraticTo:
                d << "Q" << n (it.x1) << " " << n (it.y1) << " " << n (it.x2) << " " << n (it.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                d << "C" << n (it.x1) << " " << n (it.y1) << " " << n (it.x2) << " " << n (it.y2) << " "
                  << n (it.x3) << " " << n (it.y3);
                break;
            case juce::Path::Iterator::closePath: d << "Z"; break;
            default: break;
        }
    }

    return d;
}

juce::Path textPath (const juce::Font& font, const juce::String& text, float x, float baseline)
{
    // The text becomes plain outlines starting at x on the given baseline, so whatever uses the
    // path does not need the font.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);
    juce::Path p;
    glyphs.createPath (p);
    return p;
}
} // namespace artgen
