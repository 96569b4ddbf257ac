// SPDX-License-Identifier: MIT
// The 30 classic recipes beside the current chain, at full size (a 12 MP photo)
// and at the 750 x 1000 preview size, in one run so the figures compare.
// BRIMLUX_BENCH_PHOTO names a JPEG (a 12 MP one for the reported figures);
// without it a generated 4032 x 3024 picture is used. Assets come from the
// source tree or $BRIMLUX_ASSETS.
//   brimlux-classic-bench --benchmark_filter='full|preview'
#include <benchmark/benchmark.h>
#include <string>

#include "bench/BenchPhoto.h"
#include "classic/filters/Filters.h"
#include "engine/FilterManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/Filter.h"

namespace {

using namespace brimlux;
using namespace brimlux::imaging;

const Image& fullPhoto() { return bench::benchPhoto(); }

/// The photo drawn into 750 x 1000, the size the classic browser shows on a phone.
const Image& previewPhoto() {
    static const Image image = [] {
        const IRect e = fullPhoto().extent();
        auto scaled = applyingFilter(fullPhoto(), "CILanczosScaleTransform",
                                     {{"inputScale", 1000.0 / e.h}, {"inputAspectRatio", (750.0 / e.w) / (1000.0 / e.h)}});
        if (!scaled) return Image();
        return Image::fromBitmap(Context().createBitmap(*scaled, IRect{0, 0, 750, 1000}));
    }();
    return image;
}

const Image& photoFor(int64_t size) { return size == 0 ? fullPhoto() : previewPhoto(); }

// Argument 0: the recipe's ordinal; argument 1: 0 full size, 1 preview.
void BM_Classic(benchmark::State& state) {
    const auto filter = classic::kAllFilterTypeO[size_t(state.range(0))];
    state.SetLabel(std::string(classic::nameOf(filter)) + (state.range(1) == 0 ? " full" : " preview"));
    const Image& source = photoFor(state.range(1));
    if (!source) return state.SkipWithError("no photo");
    const classic::FilterRecipe recipe = classic::Filters::recipe(filter);
    const Context context;  // the classic screens' context: linear light
    for (auto _ : state) {
        auto out = recipe(source, context);
        if (!out) return state.SkipWithError(out.error().c_str());
        benchmark::DoNotOptimize(out->get());
    }
}
BENCHMARK(BM_Classic)->ArgsProduct({benchmark::CreateDenseRange(0, 29, 1), {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The current chain beside them: a filter with the default dust at full
// intensity, the way the editor previews (1) and exports (0).
void BM_CurrentChain(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "current full" : "current preview");
    const Image& source = photoFor(state.range(0));
    if (!source) return state.SkipWithError("no photo");
    static auto cubes = [] {
        auto m = std::make_shared<engine::LutManager>();
        dispatch::waitForGlobalQueue();
        return m;
    }();
    engine::FilterManager manager(cubes);
    for (auto _ : state) {
        auto out = manager.applyFilter(engine::FilterType::L5, engine::Dust::D1, source, state.range(0) == 0, 1.0);
        if (!out) return state.SkipWithError("the current chain made no bitmap");
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_CurrentChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
