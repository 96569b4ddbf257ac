// SPDX-License-Identifier: MIT
// Engine benchmarks on a real photo: BRIMLUX_BENCH_PHOTO names a JPEG (a 12 MP one
// for the figures we report); without it a generated 4032 x 3024 picture is used.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <hwy/targets.h>

#include "bench/BenchPhoto.h"
#include "engine/FilterManager.h"
#include "engine/PreviewComposer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/AssetStore.h"
#include "platform/imaging/CubeData.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/Kernel.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/kernels/ChromaticAberration.h"
#include "platform/imaging/render/CubeLookup.h"
#include "tests/support/Fixtures.h"

namespace {

using namespace brimlux;
using namespace brimlux::imaging;
using engine::Dust;
using engine::FilterType;

const Image& photo() { return bench::benchPhoto(); }

// One manager shared by the benchmarks that need cubes. Waiting for the global queue inside the
// initialiser means a caller receives it with the loading finished, so no background loading runs
// into a timed loop.
std::shared_ptr<engine::LutManager> loadedCubes() {
    static auto manager = [] {
        auto m = std::make_shared<engine::LutManager>();
        dispatch::waitForGlobalQueue();
        return m;
    }();
    return manager;
}

// Unlike photo(), this renders anew on each call, so callers take it once before their loop.
Image previewPhoto() {
    auto scale = Filter::named("CILanczosScaleTransform");
    scale->setValue(kInputImageKey, photo());
    // The longer side becomes 1000 pixels: for 4032 x 3024 the scale is 1000 / 4032, about 0.248,
    // giving about 1000 x 750. The 1000.0 keeps the division in floating point; in integers it
    // would be 0.
    scale->setValue("inputScale", 1000.0 / std::max(photo().extent().w, photo().extent().h));
    const Image scaled = scale->outputImage();
    // Rendered to a bitmap here, so that the scaling is not repeated as part of each render that
    // reads the preview.
    return Image::fromBitmap(Context().createBitmap(scaled, scaled.extent()));
}

// Each iteration builds a fresh manager, because a reused one would already hold its cubes. The
// wait belongs to the timed part: construction alone does not show that the loading is done.
void BM_CubePreload(benchmark::State& state) {
    size_t cubeBytes = 0;
    for (auto _ : state) {
        engine::LutManager manager;
        dispatch::waitForGlobalQueue();
        benchmark::DoNotOptimize(manager.cachedCount());
        // Adding up the sizes is bookkeeping, so it is kept off the clock.
        state.PauseTiming();
        // Starting from zero each time makes the counter report one load instead of the sum over
        // all iterations.
        cubeBytes = 0;
        for (FilterType f : engine::allFilters())
            if (auto cube = manager.cachedFilter(f)) cubeBytes += std::get<Data>(cube->value("inputCubeData"))->size();
        state.ResumeTiming();
    }
    // What the 33 cubes hold once loaded, the application's largest start-up cost in memory.
    state.counters["cubes_MiB"] = double(cubeBytes) / (1 << 20);
}
// Real time, because the loading is waited for on a queue and the CPU time of this thread alone
// would not show it.
BENCHMARK(BM_CubePreload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The trilinear lookup alone over a megapixel of photo colours, with the cube's
// entries as bytes (as the engine loads them, argument 1) and as floats (0).
void BM_CubeLookup(benchmark::State& state) {
    const auto lookupImage = AssetStore::imageNamed(engine::lutImageName(FilterType::L5));
    if (!lookupImage) return state.SkipWithError(lookupImage.error().c_str());
    auto bytes = engine::LutManager::colorCubeData(*lookupImage, engine::LutManager::kCubeDimension);
    if (!bytes) return state.SkipWithError(bytes.error().c_str());
    Data table = *bytes;
    if (state.range(0) == 0) {
        // Four bytes for each one-byte entry: the float table holds the same values in four times
        // the memory.
        auto floats = std::make_shared<ByteBuffer>(table->size() * sizeof(float));
        float* f = reinterpret_cast<float*>(floats->data());
        // Maps 0..255 onto 0..1, so 51 becomes 0.2 and 255 becomes 1.
        for (size_t i = 0; i < table->size(); ++i) f[i] = float(table->data()[i]) / 255.f;
        table = floats;
    }
    // The dimension is the same for both tables and no format is passed, so the table itself is
    // all that sets the two runs apart.
    const auto cube = CubeData::fromData(engine::LutManager::kCubeDimension, table);
    if (!cube) return state.SkipWithError(cube.error().c_str());
    const auto source = test::photoLike(1024, 1024);
    const int count = source->width() * source->height();
    std::vector<float> in[3], out[4];
    for (auto& plane : in) plane.resize(size_t(count));
    for (auto& plane : out) plane.resize(size_t(count));
    // Splits interleaved pixels of four bytes into one plane per channel: green of pixel 10 is
    // byte 10 * 4 + 1 = 41. The fourth byte is not read. Indexing straight through relies on rows
    // without padding.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) in[c][size_t(i)] = float(source->data()[size_t(i) * 4 + size_t(c)]) / 255.f;
    for (auto _ : state) {
        lookUpOpaque(**cube, in[0].data(), in[1].data(), in[2].data(), out[0].data(), out[1].data(), out[2].data(), out[3].data(),
                     count);
        // Makes the compiler treat the output planes as read, so the writes to them cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Items are pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(state.range(0) ? "byte entries" : "float entries");
}
BENCHMARK(BM_CubeLookup)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PreviewRender(benchmark::State& state) {
    const Image preview = previewPhoto();
    engine::FilterManager manager(loadedCubes());
    manager.applyFilter(FilterType::L5, Dust::D1, preview, false, 1.0);  // the overlay is cached after the first
    for (auto _ : state) benchmark::DoNotOptimize(manager.applyFilter(FilterType::L5, Dust::D1, preview, false, 1.0));
    state.SetLabel(std::to_string(preview.extent().w) + "x" + std::to_string(preview.extent().h));
}
// Its CPU time is the whole process's (every thread of the render): the figure
// a full-size render's CPU time is held against, per pixel.
BENCHMARK(BM_PreviewRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The editor's interactions at preview size, through the composer it uses.
// Each works on parts already kept, as after the first change of its kind.
struct Interactions {
    // Members are initialised in the order they are declared, and the composer takes the manager
    // and the preview, so both must stay above it.
    Image preview = previewPhoto();
    std::shared_ptr<engine::FilterManager> manager = std::make_shared<engine::FilterManager>(loadedCubes());
    engine::PreviewComposer composer{manager, preview};
    FilterType look = engine::allFilters()[10];

    Interactions() {
        // Warming is followed by a wait on the queue, so the parts for this look and its
        // neighbours are in place before the first timed render.
        composer.warmAround(look, Dust::D1);
        dispatch::waitForGlobalQueue();
    }
    std::string label() const { return std::to_string(preview.extent().w) + "x" + std::to_string(preview.extent().h); }
};

void BM_PreviewStrengthChange(benchmark::State& state) {
    Interactions in;
    int value = 0;
    for (auto _ : state) {
        // 7 and 101 share no factor, so the value visits all of 0..100 before repeating: 7, 14,
        // ... 98, then 105 % 101 = 4. Each render therefore gets a strength different from the
        // last.
        value = (value + 7) % 101;  // a slider moving by a few steps a frame
        benchmark::DoNotOptimize(in.composer.render(in.look, Dust::D1, value / 100.0));
    }
    state.SetLabel(in.label());
}
BENCHMARK(BM_PreviewStrengthChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewDustChange(benchmark::State& state) {
    Interactions in;
    size_t dust = 0;
    for (auto _ : state) {
        dust = (dust + 1) % engine::kAllDust.size();
        benchmark::DoNotOptimize(in.composer.render(in.look, engine::kAllDust[dust], 0.8));
    }
    state.SetLabel(in.label());
}
BENCHMARK(BM_PreviewDustChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewReadyLookChange(benchmark::State& state) {
    Interactions in;
    const auto& strip = engine::allFilters();
    // The step runs through offsets -2..2 around index 10, the look that Interactions warmed, so
    // strip entries 8 to 12 are shown in turn.
    int step = 0;
    for (auto _ : state) {
        // Between the applied look's neighbours, which the composer prepares first.
        const FilterType look = strip[size_t(10 + (step++ % 5) - 2)];
        // Without this check a look that was not prepared would be timed as if it were, and the
        // figure would mix warm and cold changes.
        if (!in.composer.lookReady(look)) state.SkipWithError("a neighbour of the applied look is not ready");
        benchmark::DoNotOptimize(in.composer.render(look, Dust::D1, 1.0));
    }
    state.SetLabel(in.label());
}
BENCHMARK(BM_PreviewReadyLookChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewColdLookChange(benchmark::State& state) {
    // A look never prepared: its cube, sharpening, aberration and vignette over
    // the preview, then the mix (the dust is kept from earlier changes).
    const Image preview = previewPhoto();
    // The manager outlives the composers made in the loop, so what it caches carries over while
    // each composer starts empty.
    auto manager = std::make_shared<engine::FilterManager>(loadedCubes());
    for (auto _ : state) {
        state.PauseTiming();
        auto composer = std::make_unique<engine::PreviewComposer>(manager, preview);
        // An untimed render of another look first, with the same dust, so that the timed one
        // measures a change of look and not a composer's very first render.
        composer->render(FilterType::L1, Dust::D1, 1.0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(composer->render(FilterType::L5, Dust::D1, 1.0));
        state.PauseTiming();
        // Destroyed while the clock is stopped; left to the end of the loop body, the teardown
        // would be counted.
        composer.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(preview.extent().w) + "x" + std::to_string(preview.extent().h));
}
BENCHMARK(BM_PreviewColdLookChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullSizeRender(benchmark::State& state) {
    engine::FilterManager manager(loadedCubes());
    manager.setAberrationEvaluation(state.range(0) ? KernelEvaluation::fast : KernelEvaluation::literal);
    for (auto _ : state) benchmark::DoNotOptimize(manager.applyFilter(FilterType::L5, Dust::D1, photo(), true, 1.0));
    state.SetLabel(state.range(0) ? "fast aberration" : "literal aberration");
}
// Two iterations are fixed, instead of letting the library choose a count, which bounds the run
// time of these full-size renders.
BENCHMARK(BM_FullSizeRender)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The 33 strip thumbnails of the decoded photo, cubes already loaded.
void BM_Thumbnails(benchmark::State& state) {
    auto manager = std::make_shared<engine::FilterManager>(loadedCubes());
    for (auto _ : state) benchmark::DoNotOptimize(manager->makeThumbnails(photo()));
}
BENCHMARK(BM_Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

// Single stages over the whole photo (second argument 0) or the editor's
// preview of it (1), to see where a render's time goes.
void BM_Stage(benchmark::State& state) {
    engine::FilterManager manager(loadedCubes());
    // The manager's own context, so a stage is rendered under the same settings as in the whole
    // chain. It is a reference, valid while the manager lives.
    const Context& ctx = manager.context();
    const Image source = state.range(1) ? previewPhoto() : photo();
    // Stage 0 leaves this as the source, giving the cost of rendering with no filter to compare
    // the other stages with.
    Image image = source;
    const int stage = int(state.range(0));
    // Indexed by the stage number, so the order must match the tests below and the registered
    // range 0..4.
    const char* names[] = {"source", "cube", "unsharp", "aberration", "vignette"};
    if (stage == 1) image = manager.lutFilter(FilterType::L5)->outputImage(source);
    if (stage == 2) {
        auto f = Filter::named("CIUnsharpMask");
        f->setValue(kInputImageKey, source);
        image = f->outputImage();
    }
    if (stage == 3) {
        const auto k =
            Kernel::fromSource("kernel vec4 chromaticAberrationFunction(sampler i, vec2 s, float n, float a, float b) { }");
        const IRect e = source.extent();
        const int blur = engine::FilterManager::aberrationBlur(e.w, e.h);
        // To produce a rectangle the kernel reads beyond it, by 3 * blur + 6 pixels on each side:
        // 36 for a blur of 10. The arguments that follow fill the kernel's parameters in order,
        // from the sampler to b.
        image = k->apply(e, [blur](int, const IRect& r) { return r.outset(3 * blur + 6); },
                         {source, Vector::of(e.w, e.h), 40.0, 0.0, double(blur)});
    }
    if (stage == 4) {
        auto f = Filter::named("CIVignette");
        f->setValue(kInputImageKey, source);
        f->setValue("inputIntensity", 0.3);
        image = f->outputImage();
    }
    // The filters were set up before the loop; the pixels are computed by createBitmap, which is
    // what gets timed.
    for (auto _ : state) benchmark::DoNotOptimize(ctx.createBitmap(image, image.extent()));
    state.SetLabel(std::string(names[stage]) + " " + std::to_string(source.extent().w) + "x" + std::to_string(source.extent().h));
}
BENCHMARK(BM_Stage)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The aberration over a quarter of the photo (its corner to its centre: long
// lines at the edge, short ones in the middle) on one thread, with the kernels
// held to one SIMD target: the argument indexes the targets this machine runs
// and the build holds. Shows whether the target chosen at run time (for the
// sampled way, measured; for the rest, Highway's) is the fastest.
void BM_AberrationTarget(benchmark::State& state) {
    const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    if (size_t(state.range(0)) >= targets.size()) return state.SkipWithError("no such target on this machine");
    const int64_t target = targets[size_t(state.range(0))];
    const Image& source = photo();
    const IRect e = source.extent();
    const auto k =
        Kernel::fromSource("kernel vec4 chromaticAberrationFunction(sampler i, vec2 s, float n, float a, float b) { }");
    const int blur = engine::FilterManager::aberrationBlur(e.w, e.h);
    const Image image = k->apply(e, [blur](int, const IRect& r) { return r.outset(3 * blur + 6); },
                                 {source, Vector::of(e.w, e.h), 40.0, 0.0, double(blur)});
    ContextOptions options;
    options.workingSpace = WorkingSpace::deviceRGB;
    options.maxThreads = 1;
    const Context ctx(options);
    const IRect quarter{e.x, e.y + e.h / 2, e.w / 2, e.h / 2};
    // What runs without holding anything: the sampled way's measured choice, or Highway's.
    const int64_t measured = aberrationSampledTarget();
    hwy::SetSupportedTargetsForTest(target);
    holdAberrationSampledTarget(target);
    for (auto _ : state) benchmark::DoNotOptimize(ctx.createBitmap(image, quarter));
    holdAberrationSampledTarget(0);
    hwy::SetSupportedTargetsForTest(0);
    const bool chosen = target == (measured ? measured : targets.front());
    state.SetLabel(std::string(hwy::TargetName(target)) + (chosen ? " (chosen at run time)" : ""));
}
BENCHMARK(BM_AberrationTarget)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
