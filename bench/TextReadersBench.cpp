// The readers of outside text at the worst shapes their limits let through: XML of
// 1 MiB whose elements all hold the most attributes one may hold (the reader keeps the
// first of a repeated name, which costs a look along the element's attributes), XML of
// the most elements, and an update answer of 64 KiB that is one object of thousands
// of members or one array of thousands of numbers. Each read must stay well below a
// second: linear in the text, but for the walk along an element's attributes (JUCE's
// list), at most 1,024 long, that the widest elements make (about 0.3 s per MiB).

#include "core/text/JsonReader.h"
#include "core/text/XmlReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr size_t xmlBytes = 1024 * 1024 - 64;
constexpr int jsonBytes = 64 * 1024 - 16;

std::string widestElements()
{
    std::string text = "<K>";
    while (text.size() < xmlBytes - 8 * 1024)
    {
        text += "<P";
        for (int i = 0; i < velk::text::maxXmlAttributesPerElement; ++i)
            text += " a" + std::to_string (i) + "=''";
        text += "/>";
    }
    return text + "</K>";
}

std::string mostElements()
{
    std::string text = "<K>";
    for (int i = 0; i < velk::text::maxXmlElements - 1; ++i)
        text += "<PARAM id=\"p" + std::to_string (i) + "\" value=\"0.5\"/>";
    return text + "</K>";
}

void readXml (benchmark::State& state, const std::string& text)
{
    state.SetLabel (std::to_string (text.size() / 1024) + " KiB");

    for (auto _ : state)
    {
        const auto xml = velk::text::readXml (text.data(), text.size());

        if (xml == nullptr)
            state.SkipWithError ("refused");

        benchmark::DoNotOptimize (xml.get());
    }
}

void readJson (benchmark::State& state, const juce::String& text)
{
    state.SetLabel (std::to_string (text.length() / 1024) + " KiB");

    for (auto _ : state)
    {
        const auto json = velk::text::readJson (text);

        if (json.isVoid())
            state.SkipWithError ("refused");

        benchmark::DoNotOptimize (json);
    }
}

juce::String manyMembers()
{
    juce::String text ("{");
    for (int i = 0; text.length() < jsonBytes; ++i)
        text << (i > 0 ? "," : "") << "\"m" << i << "\":0";
    return text + "}";
}

juce::String manyNumbers()
{
    juce::String text ("[");
    for (int i = 0; text.length() < jsonBytes; ++i)
        text << (i > 0 ? "," : "") << "1.5e3";
    return text + "]";
}

void BM_ReadXmlWidestElements (benchmark::State& state) { readXml (state, widestElements()); }
void BM_ReadXmlMostElements (benchmark::State& state)   { readXml (state, mostElements()); }
void BM_ReadJsonManyMembers (benchmark::State& state)   { readJson (state, manyMembers()); }
void BM_ReadJsonManyNumbers (benchmark::State& state)   { readJson (state, manyNumbers()); }
} // namespace

BENCHMARK (BM_ReadXmlWidestElements)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadXmlMostElements)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadJsonManyMembers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadJsonManyNumbers)->Unit (benchmark::kMillisecond);
