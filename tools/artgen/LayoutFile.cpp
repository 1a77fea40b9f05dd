/*
 * Writes the panel's layout description as JSON text in a fixed form. The built-in text is parsed
 * into a tree, one property is set on its root, and a recursive writer walks the tree, handing
 * numbers to a helper that keeps integers and doubles apart. The old file is removed only once the
 * whole text is ready, so a failed parse leaves it in place.
 */
#include "ArtCommon.h"

#include "ui/look/BuiltInLayout.h"

#include <cmath>

namespace artgen
{
namespace
{
// The stored form: pretty-printed with one space of indentation per level, every
// array element and member on its own line, CRLF line ends, no final line end.
const char* const newLine = "\r\n";

juce::String number (const juce::var& v)
{
    // The type decides the spelling, so a whole double keeps its decimal point: 956.0 prints as
    // "956.0", while the integer 44 prints as "44".
    if (v.isDouble())
    {
        const auto d = (double) v;

        if (std::floor (d) == d && std::abs (d) < 1.0e15)
            return juce::String ((juce::int64) d) + ".0";

        return juce::String (d);
    }

    return juce::String ((juce::int64) v);
}

void write (juce::String& out, const juce::var& v, int level)
{
    const auto indent = [] (int n) { return juce::String::repeatedString (" ", n); };

    if (auto* object = v.getDynamicObject())
    {
        const auto& properties = object->getProperties();

        if (properties.isEmpty())
        {
            out << "{}";
            return;
        }

        out << "{" << newLine;

        for (int i = 0; i < properties.size(); ++i)
        {
            // Keys go through the JSON writer too, which quotes and escapes them.
            out << indent (level + 1) << juce::JSON::toString (properties.getName (i).toString()) << ": ";
            write (out, properties.getValueAt (i), level + 1);
            out << (i + 1 < properties.size() ? "," : "") << newLine;
        }

        out << indent (level) << "}";
    }
    else if (auto* array = v.getArray())
    {
        if (array->isEmpty())
        {
            out << "[]";
            return;
        }

        out << "[" << newLine;

        for (int i = 0; i < array->size(); ++i)
        {
            out << indent (level + 1);
            write (out, array->getReference (i), level + 1);
            out << (i + 1 < array->size() ? "," : "") << newLine;
        }

        out << indent (level) << "]";
    }
    else if (v.isString())
    {
        out << juce::JSON::toString (v);
    }
    else
    {
        out << number (v);
    }
}
} // namespace

bool writeLayoutFile (const juce::File& folder)
{
    // The file is the built-in copy with the door plate between the rack ears.
    auto doc = juce::JSON::parse (juce::String::fromUTF8 (vindral::ui::builtInLayoutText));

    if (auto* object = doc.getDynamicObject())
        object->setProperty ("door", juce::Array<juce::var> { 44, 5, 956.0, 245.0 });
    else
        return false;

    juce::String text;
    write (text, doc, 0);

    const auto file = folder.getChildFile ("ui_layout.json");
    // appendText adds to whatever exists, so the old file must go first. The null line-end
    // argument leaves the CRLFs as written.
    file.deleteFile();
    return file.appendText (text, false, false, nullptr);
}
} // namespace artgen
