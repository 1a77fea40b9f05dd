/*
 * Extracts em size, line metrics and covered characters from the raw bytes of a font file.
 * parseFontFile locates three tables, reads the metrics, picks one character map and hands it to
 * the reader for its format, which appends ranges of code points. The ranges are then sorted,
 * which the binary search in covers depends on. All file access goes through Reader, whose number
 * reads give 0 when they would leave the data.
 */
#include "FontFile.h"

#include <algorithm>

namespace velk::fonts
{
namespace
{
struct Reader
{
    const juce::uint8* data;
    size_t size;

    // Subtracting after the first test avoids the overflow that offset + bytes could cause. With
    // size 100, offset 98 and 4 bytes, 4 <= 2 fails.
    bool has (size_t offset, size_t bytes) const noexcept { return offset <= size && bytes <= size - offset; }

    // Font files are big-endian: bytes 0x01 0xF4 read as 500.
    juce::uint16 u16 (size_t at) const noexcept { return has (at, 2) ? (juce::uint16) ((data[at] << 8) | data[at + 1]) : 0; }
    juce::int16 s16 (size_t at) const noexcept { return (juce::int16) u16 (at); }

    juce::uint32 u32 (size_t at) const noexcept
    {
        return has (at, 4) ? ((juce::uint32) data[at] << 24) | ((juce::uint32) data[at + 1] << 16)
                                 | ((juce::uint32) data[at + 2] << 8) | (juce::uint32) data[at + 3]
                           : 0;
    }
};

struct Table
{
    size_t offset = 0, length = 0;
    bool found = false;
};

// Records of 16 bytes start at byte 12, with the table's offset at +8 and its length at +12. A
// table that reaches past the end of the data counts as not found. The tag must have at least four
// characters.
Table findTable (const Reader& r, const char* tag)
{
    const auto numTables = r.u16 (4);

    for (size_t i = 0; i < numTables; ++i)
    {
        const auto record = 12 + 16 * i;

        if (! r.has (record, 16))
            break;

        if (std::equal (tag, tag + 4, r.data + record))
        {
            Table t { r.u32 (record + 8), r.u32 (record + 12), true };

            if (! r.has (t.offset, t.length))
                return {};

            return t;
        }
    }

    return {};
}

using Ranges = std::vector<std::pair<juce::uint32, juce::uint32>>;

void readFormat4 (const Reader& r, size_t at, Ranges& out)
{
    const auto length = r.u16 (at + 2);

    if (! r.has (at, length))
        return;

    // The file stores twice the segment count. Four parallel arrays follow, with 2 spare bytes
    // after the first: for 3 segments they start at +14, +22, +28 and +34.
    const auto segCount = (size_t) (r.u16 (at + 6) / 2);
    const auto ends = at + 14;
    const auto starts = ends + 2 * segCount + 2;
    const auto deltas = starts + 2 * segCount;
    const auto rangeOffsets = deltas + 2 * segCount;

    if (! r.has (at, (rangeOffsets - at) + 2 * segCount))
        return;

    for (size_t s = 0; s < segCount; ++s)
    {
        const juce::uint32 first = r.u16 (starts + 2 * s), last = r.u16 (ends + 2 * s);
        const auto delta = r.u16 (deltas + 2 * s);
        const auto rangeOffset = r.u16 (rangeOffsets + 2 * s);

        if (first > last || first == 0xFFFF)
            continue;

        // The counter is 32 bits wide, so the loop still ends when last is 0xFFFF; a 16-bit one
        // would wrap to 0.
        for (auto c = first; c <= last; ++c)
        {
            juce::uint32 glyph;

            if (rangeOffset == 0)
            {
                // The sum wraps at 65536, which lets delta act as a negative number: 65 + 65472 =
                // 65537 becomes glyph 1.
                glyph = (c + delta) & 0xFFFF;
            }
            else
            {
                // The range offset counts from the position of its own entry in the file, hence
                // the 2 * s.
                const auto glyphAt = rangeOffsets + 2 * s + rangeOffset + 2 * (c - first);

                if (! r.has (glyphAt, 2))
                    break;

                glyph = r.u16 (glyphAt);

                if (glyph != 0)
                    glyph = (glyph + delta) & 0xFFFF;
            }

            if (glyph != 0)
            {
                // Neighbours merge, even across segments: 65, 66 and 67 become the one range 65 to
                // 67.
                if (! out.empty() && out.back().second + 1 == c)
                    out.back().second = c;
                else
                    out.emplace_back (c, c);
            }
        }
    }
}

void readFormat12 (const Reader& r, size_t at, Ranges& out)
{
    const auto groups = (size_t) r.u32 (at + 12);

    if (! r.has (at + 16, groups * 12))
        return;

    for (size_t g = 0; g < groups; ++g)
    {
        const auto first = r.u32 (at + 16 + 12 * g), last = r.u32 (at + 20 + 12 * g);
        const auto startGlyph = r.u32 (at + 24 + 12 * g);

        if (first > last)
            continue;

        // A group that starts at glyph 0 maps its first code point to the missing glyph.
        out.emplace_back (startGlyph == 0 ? first + 1 : first, last);

        // Skipping the first code point can empty the group: 32 to 32 would become 33 to 32.
        if (out.back().first > out.back().second)
            out.pop_back();
    }
}
} // namespace

bool FontFileInfo::covers (juce::juce_wchar c) const noexcept
{
    const auto code = (juce::uint32) c;
    // Finds the first range starting after the code, so only the one before it can match. With
    // 32-126 and 160-255, code 130 is checked against 126 and fails. No ranges means nothing is
    // covered.
    auto it = std::upper_bound (ranges.begin(), ranges.end(), code,
                                [] (juce::uint32 v, const auto& range) { return v < range.first; });

    return it != ranges.begin() && code <= std::prev (it)->second;
}

float FontFileInfo::emPerHeight() const noexcept
{
    // The descender is normally negative, so this adds: 1000 units with 1000 and -200 gives 1000 /
    // 1200, about 0.83.
    const auto height = ascender - descender;
    return height > 0 && unitsPerEm > 0 ? (float) unitsPerEm / (float) height : 1.0f;
}

std::optional<FontFileInfo> parseFontFile (const void* data, size_t size)
{
    if (data == nullptr || size < 12)
        return std::nullopt;

    const Reader r { static_cast<const juce::uint8*> (data), size };
    const auto head = findTable (r, "head");
    const auto hhea = findTable (r, "hhea");
    const auto cmap = findTable (r, "cmap");

    if (! head.found || ! hhea.found || ! cmap.found || head.length < 54 || hhea.length < 36)
        return std::nullopt;

    FontFileInfo info;
    info.unitsPerEm = r.u16 (head.offset + 18);
    info.ascender = r.s16 (hhea.offset + 4);
    info.descender = r.s16 (hhea.offset + 6);

    // Prefer the full-repertoire Unicode map (format 12), else the BMP one (format 4).
    size_t best = 0;
    int bestScore = 0;
    const auto numSubtables = (size_t) r.u16 (cmap.offset + 2);

    for (size_t i = 0; i < numSubtables; ++i)
    {
        const auto record = cmap.offset + 4 + 8 * i;
        const auto platform = r.u16 (record), encoding = r.u16 (record + 2);
        const auto at = cmap.offset + r.u32 (record + 4);
        const auto format = r.u16 (at);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const int score = ! unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;

        // Strictly greater keeps the first of equal maps and rejects score 0. If none qualifies,
        // the ranges stay empty but the metrics are still returned.
        if (score > bestScore && r.has (at, 8))
        {
            best = at;
            bestScore = score;
        }
    }

    if (bestScore == 2)
        readFormat12 (r, best, info.ranges);
    else if (bestScore == 1)
        readFormat4 (r, best, info.ranges);

    std::sort (info.ranges.begin(), info.ranges.end());

    if (info.unitsPerEm <= 0 || info.ascender - info.descender <= 0)
        return std::nullopt;

    return info;
}
} // namespace velk::fonts
