// The preset browser with a large library: 2,000 user preset files beside the
// factory presets. Measures reading the whole list (`collectPresets`, and the rows
// the browser's `items` callback makes), one filter pass of the visible list for a
// typed letter and for two terms, and one paint of the browser at the editor's
// size: each under 50 ms. The first read of a session, which parses every file,
// is measured apart.

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"
#include "core/params/ParameterIds.h"
#include "core/presets/Presets.h"
#include "ui/presets/PresetAdapter.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/PresetMetaPlate.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int userPresetCount = 2000;

/** A processor and a presets folder holding 2,000 user presets, made once. */
struct Library
{
    Library()
    {
        velk::presets::presetsFolder().deleteRecursively();
        velk::presets::presetsFolder().createDirectory();

        const auto& table = kalvex::factoryTable();
        const char* words[] = { "Warm", "Bright", "Air", "Punch", "Glue", "Tape", "Velvet", "Crisp", "Deep", "Silk" };
        juce::Random random (1234);

        for (int i = 0; i < userPresetCount; ++i)
        {
            const auto& row = table[(size_t) i % table.size()];

            velk::presets::Preset preset;
            preset.name = juce::String (words[i % 10]) + " " + words[(i / 10) % 10] + " " + juce::String (i);
            preset.meta.category = row.category;
            preset.meta.tags = row.tags;
            preset.meta.description = row.description;
            preset.values = velk::presets::completeValues (processor->getParameterTree(),
                                                           velk::presets::valuesFromFactoryRow (row));
            preset.values.set (kalvex::ids::gainA[3], random.nextFloat() * 8.0 - 4.0);

            velk::presets::writePresetFile (velk::presets::presetsFolder().getChildFile (preset.name + ".kalvex"), preset);
        }

        // A user's presets were written long before the list is opened; files changed
        // within the last two seconds are always read again.
        juce::Thread::sleep (2100);

        // Opening the browser once in the session has read every file.
        vindral::ui::collectPresets (processor->getParameterTree());
    }

    std::unique_ptr<KalvexProcessor> processor = std::make_unique<KalvexProcessor>();
};

Library& library()
{
    static Library instance;
    return instance;
}

void BM_CollectPresets (benchmark::State& state)
{
    auto& lib = library();
    size_t rows = 0;

    for (auto _ : state)
    {
        const auto entries = vindral::ui::collectPresets (lib.processor->getParameterTree());
        rows = entries.size();
        benchmark::DoNotOptimize (entries.data());
    }

    state.SetLabel (std::to_string (rows) + " presets");
}

BENCHMARK (BM_CollectPresets)->Unit (benchmark::kMillisecond);


/** The rows as the browser's `items` callback makes them (what opening the browser
    and every refresh read). */
void BM_BrowserItems (benchmark::State& state)
{
    auto callbacks = vindral::ui::presetCallbacks (*library().processor);

    for (auto _ : state)
        benchmark::DoNotOptimize (callbacks.items().size());
}

BENCHMARK (BM_BrowserItems)->Unit (benchmark::kMillisecond);

/** The first read of the session: every file changed since it was last read, so
    every file is parsed again. */
void BM_CollectPresetsFirstRead (benchmark::State& state)
{
    auto& lib = library();
    const auto files = velk::presets::listUserPresetFiles();

    for (auto _ : state)
    {
        state.PauseTiming();
        for (const auto& file : files)
            file.setLastModificationTime (juce::Time::getCurrentTime());
        state.ResumeTiming();

        benchmark::DoNotOptimize (vindral::ui::collectPresets (lib.processor->getParameterTree()).size());
    }
}

BENCHMARK (BM_CollectPresetsFirstRead)->Unit (benchmark::kMillisecond)->Iterations (5);

/** A browser over the library, as the editor shows it. */
struct BrowserRig
{
    BrowserRig()
    {
        auto callbacks = vindral::ui::presetCallbacks (*library().processor);
        browser = std::make_unique<velk::PresetBrowser> (std::move (callbacks));
        browser->setBounds (0, 0, 1180, 560);
    }

    std::unique_ptr<velk::PresetBrowser> browser;
};

void BM_FilterPassOneLetter (benchmark::State& state)
{
    BrowserRig rig;
    rig.browser->getSearchBox().setText ("a", false);
    size_t shown = 0;

    for (auto _ : state)
    {
        const auto visible = rig.browser->visibleItems();
        shown = visible.size();
        benchmark::DoNotOptimize (visible.data());
    }

    state.SetLabel (std::to_string (shown) + " of " + std::to_string (rig.browser->getList().getAllItems().size()) + " shown");
}

BENCHMARK (BM_FilterPassOneLetter)->Unit (benchmark::kMillisecond);

void BM_FilterPassTwoTerms (benchmark::State& state)
{
    BrowserRig rig;
    rig.browser->getSearchBox().setText ("#warm velvet", false);

    for (auto _ : state)
        benchmark::DoNotOptimize (rig.browser->visibleItems().size());
}

BENCHMARK (BM_FilterPassTwoTerms)->Unit (benchmark::kMillisecond);

void BM_BrowserPaint (benchmark::State& state)
{
    BrowserRig rig;
    rig.browser->getSearchBox().setText ("a", false);
    juce::Image image (juce::Image::ARGB, 1180, 560, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        rig.browser->paintEntireComponent (g, true);
    }
}

BENCHMARK (BM_BrowserPaint)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
/** Opening the metadata card over the editor's 1000 by 540 view: the half-size
    snapshot and its 13 by 13 Gaussian blur. */
void BM_MetaCardOpen (benchmark::State& state)
{
    struct View : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkslategrey);
            g.setColour (juce::Colours::orange);
            g.fillEllipse (100.0f, 100.0f, 300.0f, 300.0f);
        }
    } view;
    view.setBounds (0, 0, 1000, 540);

    for (auto _ : state)
    {
        auto* card = velk::showPresetMetaPlate (view, "Save preset", true, { "Pad", "User", {}, "" }, {}, {}, 10.0f / 9.0f);
        benchmark::DoNotOptimize (card);
        delete card;
    }
}

BENCHMARK (BM_MetaCardOpen)->Unit (benchmark::kMillisecond);
} // namespace
