// Knob filmstrips and their drop shadows, shaded per pixel.
//
// Each knob is a small height field seen from straight above and lit from the upper
// right: a black anodised machined knob with a knurled skirt, a diamond-cut chamfer
// and a spun top (bands, drive, focus), or a glossy cream phenolic knob with fluted
// rim and a spun aluminium cap (input, output). Only the knurling, the flutes and the
// pointers turn with the value; the highlights stay where the light is.

#include "ArtCommon.h"

#include <cmath>
#include <thread>

namespace artgen
{
namespace
{
struct V3
{
    float x = 0, y = 0, z = 0;

    V3 operator+ (V3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    V3 operator- (V3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    V3 operator* (float s) const { return { x * s, y * s, z * s }; }
    float dot (V3 o) const { return x * o.x + y * o.y + z * o.z; }
    V3 normalised() const
    {
        const auto l = std::sqrt (dot (*this));
        return l > 0 ? *this * (1.0f / l) : *this;
    }
};

struct RGB
{
    float r = 0, g = 0, b = 0;

    RGB operator+ (RGB o) const { return { r + o.r, g + o.g, b + o.b }; }
    RGB operator* (float s) const { return { r * s, g * s, b * s }; }
    RGB operator* (RGB o) const { return { r * o.r, g * o.g, b * o.b }; }
};

RGB rgb (juce::uint32 argb)
{
    return { (float) ((argb >> 16) & 0xff) / 255.0f, (float) ((argb >> 8) & 0xff) / 255.0f, (float) (argb & 0xff) / 255.0f };
}

RGB mix (RGB a, RGB b, float t) { return a * (1.0f - t) + b * t; }

const V3 viewer { 0, 0, 1 };
const V3 keyLight = V3 { lightX, lightY, lightZ }.normalised();
const V3 fillLight = V3 { -0.55f, -0.35f, 0.76f }.normalised();
const V3 keyHalf = (keyLight + viewer).normalised();
const V3 fillHalf = (fillLight + viewer).normalised();

constexpr float pi = juce::MathConstants<float>::pi;

struct Sample
{
    RGB colour;
    float alpha = 0;
};

/** A surface normal tilted by `tilt` radians toward the outside (radial unit vector
    ux, uy), plus a tangential lean (ridges, flutes). */
V3 tiltedNormal (float ux, float uy, float tilt, float lean)
{
    const V3 radial { ux * std::sin (tilt), uy * std::sin (tilt), std::cos (tilt) };
    const V3 tangent { -uy, ux, 0 };
    return (radial + tangent * lean).normalised();
}

float phong (V3 n, V3 half, float power) { return std::pow (juce::jmax (0.0f, n.dot (half)), power); }

/** Spun (concentric) brushing: a bright bar through the centre toward the light. */
float spun (float ux, float uy, V3 n, V3 half, float power)
{
    const V3 tangent { -uy, ux, 0 };
    const auto th = tangent.dot (half);
    const auto s = std::sqrt (juce::jmax (0.0f, 1.0f - th * th));
    return std::pow (s, power) * juce::jmax (0.0f, n.dot (half) * 1.4f - 0.2f);
}

float diffuse (V3 n) { return juce::jmax (0.0f, n.dot (keyLight)) + 0.35f * juce::jmax (0.0f, n.dot (fillLight)); }

/** Distance from (x, y) to the segment from the centre outwards at `angle`
    between radii a and b; and the position along it. */
float pointerDistance (float x, float y, float angle, float a, float b)
{
    const auto dx = std::sin (angle), dy = -std::cos (angle);
    const auto along = juce::jlimit (a, b, x * dx + y * dy);
    const auto px = x - along * dx, py = y - along * dy;
    return std::sqrt (px * px + py * py);
}

//==============================================================================
struct KnobStyle
{
    bool ivory = false;
    int ridges = 48;          ///< knurl ridges (machined) or flutes (ivory)
    float outer = 1.16f;      ///< outer radius, in units of the layout radius
    RGB pointer;
};

Sample shadeMachined (const KnobStyle& s, float x, float y, float angle, float pixelsPerRadius)
{
    const auto rho = std::sqrt (x * x + y * y);

    if (rho > s.outer)
        return {};

    const auto ux = rho > 1e-5f ? x / rho : 0.0f, uy = rho > 1e-5f ? y / rho : -1.0f;
    const auto theta = std::atan2 (x, -y) - angle; // clockwise from the knob's own "up"
    const auto metal = rgb (0xFFC9CDD2), anodised = rgb (0xFF1A1C1F);
    Sample out;
    out.alpha = 1.0f;

    // Index line on the skirt and pointer on the top turn with the knob.
    const auto pointerHalfWidth = 0.06f;
    const auto dPointer = pointerDistance (x, y, angle, 0.2f, 0.78f);
    const auto dIndex = pointerDistance (x, y, angle, 1.025f, s.outer - 0.045f);
    const auto aa = 1.0f / pixelsPerRadius;

    if (rho > 0.995f)
    {
        // Skirt: a low cone, knurled, with a rounded rim.
        const auto t = (rho - 0.995f) / (s.outer - 0.995f);
        const auto tilt = 0.38f + 0.9f * std::pow (t, 3.0f);
        const auto ridge = std::sin (theta * (float) s.ridges);
        auto n = tiltedNormal (ux, uy, tilt, 0.55f * ridge * smoothstep (0.05f, 0.3f, t));
        auto base = anodised * (0.55f + 0.9f * diffuse (n)) * (0.72f + 0.28f * smoothstep (0.0f, 0.35f, t));
        base = base + rgb (0xFFE8EEF4) * (0.55f * phong (n, keyHalf, 28.0f) + 0.12f * phong (n, fillHalf, 20.0f));
        // the step under the cap's edge is in shadow
        base = base * (0.55f + 0.45f * smoothstep (0.0f, 0.22f, t));

        const auto index = 1.0f - smoothstep (pointerHalfWidth * 0.8f - aa, pointerHalfWidth * 0.8f + aa, dIndex);
        const auto paint = s.pointer * (0.55f + 0.55f * diffuse (n));
        out.colour = mix (base, paint, index * 0.95f);
        return out;
    }

    if (rho > 0.965f)
    {
        // The cap's wall seen from above: a dark groove.
        const auto t = (rho - 0.965f) / 0.03f;
        out.colour = anodised * (0.25f + 0.2f * t);
        return out;
    }

    if (rho > 0.83f)
    {
        // Diamond-cut chamfer: bright bare metal with fine tool marks.
        const auto t = (rho - 0.83f) / 0.135f;
        const auto tilt = 0.5f + 0.55f * t;
        const auto n = tiltedNormal (ux, uy, tilt, 0.0f);
        const auto rings = 0.06f * smoothNoise (rho * pixelsPerRadius * 3.0f, 0.5f, 1.0f, 11);
        const auto light = 0.16f + 0.55f * diffuse (n) + 0.9f * phong (n, keyHalf, 18.0f)
                         + 0.25f * phong (n, fillHalf, 12.0f) + 0.35f * spun (ux, uy, n, keyHalf, 30.0f);
        out.colour = metal * (light * (1.0f + rings));
        // a hairline shadow where the chamfer meets the top
        out.colour = out.colour * (0.65f + 0.35f * smoothstep (0.0f, 0.12f, t));
        return out;
    }

    // The top: black anodised, spun, slightly dished.
    const auto n = tiltedNormal (ux, uy, -0.06f * rho, 0.0f);
    const auto rings = 0.5f + 0.5f * smoothNoise (rho * pixelsPerRadius * 1.7f, 3.5f, 1.0f, 7);
    auto top = anodised * (0.7f + 0.55f * diffuse (n));
    top = top + rgb (0xFFD6DDE6) * ((0.22f + 0.06f * rings) * spun (ux, uy, n, keyHalf, 90.0f)
                                   + 0.05f * spun (ux, uy, n, fillHalf, 40.0f));
    top = top + rgb (0xFFFFFFFF) * (0.04f * rings * phong (n, keyHalf, 4.0f));

    // Cream pointer, inlaid: a fine dark edge, then the paint.
    const auto edge = 1.0f - smoothstep (pointerHalfWidth + 0.02f - aa, pointerHalfWidth + 0.02f + aa, dPointer);
    const auto fill = 1.0f - smoothstep (pointerHalfWidth - aa, pointerHalfWidth + aa, dPointer);
    const auto paint = s.pointer * (0.78f + 0.3f * diffuse (n)) + RGB { 1, 1, 1 } * (0.06f * phong (n, keyHalf, 6.0f));
    out.colour = mix (mix (top, top * 0.45f, edge), paint, fill);
    return out;
}

Sample shadeIvory (const KnobStyle& s, float x, float y, float angle, float pixelsPerRadius)
{
    const auto rho = std::sqrt (x * x + y * y);
    const auto theta = std::atan2 (x, -y) - angle;
    const auto flute = std::cos (theta * (float) s.ridges);
    const auto edgeRadius = s.outer - 0.008f * (1.0f - flute);

    if (rho > edgeRadius + 1.5f / pixelsPerRadius)
        return {};

    const auto aa = 1.0f / pixelsPerRadius;
    const auto ux = rho > 1e-5f ? x / rho : 0.0f, uy = rho > 1e-5f ? y / rho : -1.0f;
    Sample out;
    out.alpha = 1.0f - smoothstep (edgeRadius - aa, edgeRadius + aa, rho);

    const auto bone = rgb (velk::theme::bone.getARGB()), metal = rgb (0xFFC9CDD2);
    const auto capRadius = 0.47f;

    if (rho < capRadius)
    {
        // Spun aluminium cap with a chamfered edge.
        const auto t = rho / capRadius;
        const auto tilt = t > 0.88f ? 0.25f + 1.6f * (t - 0.88f) : -0.03f * t;
        const auto n = tiltedNormal (ux, uy, tilt, 0.0f);
        const auto rings = 0.5f + 0.5f * smoothNoise (rho * pixelsPerRadius * 1.7f, 1.5f, 1.0f, 5);
        const auto light = 0.3f + 0.4f * diffuse (n) + (0.75f + 0.15f * rings) * spun (ux, uy, n, keyHalf, 70.0f)
                         + 0.2f * spun (ux, uy, n, fillHalf, 40.0f) + 0.5f * phong (n, keyHalf, 30.0f);
        out.colour = metal * light;
        out.colour = out.colour * (0.8f + 0.2f * (1.0f - smoothstep (0.9f, 1.0f, t)));
        return out;
    }

    if (rho < capRadius + 0.035f)
    {
        out.colour = bone * 0.22f; // the seam around the cap
        return out;
    }

    // Glossy phenolic body: a flat top rolling over into the fluted rim.
    const auto t = juce::jlimit (0.0f, 1.0f, (rho - capRadius) / (edgeRadius - capRadius));
    const auto tilt = 0.05f + 1.25f * std::pow (smoothstep (0.25f, 1.0f, t), 1.4f);
    const auto lean = -0.12f * std::sin (theta * (float) s.ridges) * smoothstep (0.6f, 0.97f, t);
    const auto n = tiltedNormal (ux, uy, tilt, lean);
    const auto towardLight = (x * lightX - y * -lightY) / std::hypot (lightX, lightY); // -1..1 across the knob
    auto body = bone * (0.42f + 0.62f * diffuse (n)) * (1.0f - 0.1f * t * t * t) * (0.97f + 0.05f * towardLight);
    body = body + RGB { 1.0f, 0.99f, 0.96f } * (0.45f * phong (n, keyHalf, 70.0f) + 0.35f * phong (n, keyHalf, 260.0f)
                                                + 0.1f * phong (n, keyHalf, 10.0f) + 0.12f * phong (n, fillHalf, 40.0f));
    // a touch of shadow in the seam next to the cap, and where the rim meets the panel
    body = body * (0.7f + 0.3f * smoothstep (0.0f, 0.12f, t)) * (1.0f - 0.35f * smoothstep (0.93f, 1.0f, rho / edgeRadius));

    const auto halfWidth = 0.05f;
    const auto d = pointerDistance (x, y, angle, capRadius + 0.1f, edgeRadius - 0.12f);
    const auto fill = 1.0f - smoothstep (halfWidth - aa, halfWidth + aa, d);
    const auto paint = s.pointer * (0.9f + 0.2f * diffuse (n));
    out.colour = mix (body, paint, fill);
    return out;
}

//==============================================================================
struct KnobPart
{
    const char* name;
    KnobStyle style;
};

std::vector<KnobPart> knobParts()
{
    const auto cream = rgb (velk::theme::bone.getARGB()), inkColour = rgb (velk::theme::pine.getARGB());
    std::vector<KnobPart> parts;
    parts.push_back ({ "input", { true, 36, 1.07f, inkColour } });
    parts.push_back ({ "output", { true, 36, 1.07f, inkColour } });

    for (int i = 0; i < 7; ++i)
    {
        static const char* names[] = { "band0", "band1", "band2", "band3", "band4", "band5", "band6" };
        parts.push_back ({ names[i], { false, 44, 1.15f, cream } });
    }

    parts.push_back ({ "drive", { false, 56, 1.14f, cream } });
    parts.push_back ({ "focus", { false, 56, 1.14f, cream } });
    return parts;
}

juce::uint8 toByte (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v * 255.0f)); }

/** Renders frames [first, last) of a strip into the bitmap data. */
void renderFrames (const KnobStyle& style, const juce::Image::BitmapData& data, int frameWidth, int frameHeight,
                   juce::Point<float> centreInFrame, float radius, int scale, int frames, int first, int last)
{
    const int oversample = scale == 1 ? 6 : 4;
    const auto pixelsPerRadius = radius * (float) scale;

    for (int k = first; k < last; ++k)
    {
        const auto value = (float) k / (float) (frames - 1);
        const auto angle = juce::degreesToRadians (-135.0f + 270.0f * value);

        for (int py = 0; py < frameHeight; ++py)
        {
            for (int px = 0; px < frameWidth; ++px)
            {
                float r = 0, g = 0, b = 0, a = 0;

                for (int j = 0; j < oversample; ++j)
                {
                    for (int i = 0; i < oversample; ++i)
                    {
                        const auto ux = ((float) px + ((float) i + 0.5f) / (float) oversample) / (float) scale - centreInFrame.x;
                        const auto uy = ((float) py + ((float) j + 0.5f) / (float) oversample) / (float) scale - centreInFrame.y;
                        const auto sample = style.ivory ? shadeIvory (style, ux / radius, uy / radius, angle, pixelsPerRadius)
                                                        : shadeMachined (style, ux / radius, uy / radius, angle, pixelsPerRadius);
                        r += sample.colour.r * sample.alpha;
                        g += sample.colour.g * sample.alpha;
                        b += sample.colour.b * sample.alpha;
                        a += sample.alpha;
                    }
                }

                const auto n = (float) (oversample * oversample);
                a /= n;
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (px, k * frameHeight + py));
                // premultiplied, and never brighter than the coverage allows
                pixel->setARGB (toByte (a), toByte (juce::jmin (a, r / n)), toByte (juce::jmin (a, g / n)), toByte (juce::jmin (a, b / n)));
            }
        }
    }
}

juce::Image renderStrip (const KnobPart& part, int scale)
{
    const auto box = partBox (part.name);
    const auto frames = partFrames (part.name);
    const auto w = juce::roundToInt (box.getWidth()) * scale, h = juce::roundToInt (box.getHeight()) * scale;
    const auto centre = partCentre (part.name) - box.getPosition();
    juce::Image strip (juce::Image::ARGB, w, h * frames, true);
    const juce::Image::BitmapData data (strip, juce::Image::BitmapData::readWrite);

    const auto threads = (int) juce::jmax (1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            renderFrames (part.style, data, w, h, centre, partRadius (part.name), scale, frames,
                          frames * t / threads, frames * (t + 1) / threads);
        });

    for (auto& worker : workers)
        worker.join();

    return strip;
}

/** The soft shadow the knob casts down and to the left, and a tight contact shadow. */
juce::Image renderShadow (const KnobPart& part, int scale)
{
    const auto box = partShadowBox (part.name);
    const auto w = juce::roundToInt (box.getWidth()) * scale, h = juce::roundToInt (box.getHeight()) * scale;
    const auto centre = partCentre (part.name) - box.getPosition();
    const auto r = partRadius (part.name) * part.style.outer;
    juce::Image image (juce::Image::ARGB, w, h, true);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    const auto disc = [] (float d, float radius, float sigma)
    {
        return 0.5f * std::erfc ((d - radius) / (sigma * std::sqrt (2.0f)));
    };

    for (int py = 0; py < h; ++py)
    {
        for (int px = 0; px < w; ++px)
        {
            const auto x = ((float) px + 0.5f) / (float) scale - centre.x;
            const auto y = ((float) py + 0.5f) / (float) scale - centre.y;
            const auto soft = 0.5f * disc (std::hypot (x + 0.3f * r, y - 0.36f * r), r * 0.98f, r * 0.34f);
            const auto near = 0.45f * disc (std::hypot (x + 0.07f * r, y - 0.1f * r), r * 0.99f, r * 0.09f);
            const auto alpha = 1.0f - (1.0f - soft) * (1.0f - near);
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (px, py));
            pixel->setARGB (toByte (alpha), 0, 0, 0);
        }
    }

    return image;
}
} // namespace

void writeKnobs (const juce::File& folder)
{
    for (const auto& part : knobParts())
    {
        for (int scale = 1; scale <= 2; ++scale)
        {
            const auto suffix = juce::String (scale == 1 ? "_1x.png" : "_2x.png");
            writePng (renderStrip (part, scale), folder.getChildFile (juce::String (part.name) + suffix));
            writePng (renderShadow (part, scale), folder.getChildFile (juce::String (part.name) + "_shadow" + suffix));
        }
    }
}
} // namespace artgen
