// SPDX-License-Identifier: MIT
// A person's own look: reading a 65³ .cube file until its cube is ready to
// render, and the full-size chain through it beside a built-in look (on a
// generated 4032 x 3024 picture: the two differ only in their cube).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/FilterManager.h"
#include "engine/LookFiles.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "tests/support/Fixtures.h"

namespace {

using namespace brimlux;
using namespace brimlux::imaging;

/// A 65³ table as grading software writes it (six decimals), in a temporary file
/// kept for the whole run.
const std::string& cubeFile() {
    static const std::string path = [] {
        const int n = 65;
        std::string text = "TITLE \"Bench 65\"\nLUT_3D_SIZE 65\n";
        text.reserve(size_t(n) * n * n * 28 + 64);
        char row[96];
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r) {
                    const double x = r / 64.0, y = g / 64.0, z = b / 64.0;
                    const int length = std::snprintf(row, sizeof row, "%.6f %.6f %.6f\n", std::pow(x, 0.9) * 0.95,
                                                     0.1 + 0.8 * y - 0.05 * x * z, z * z * 0.9 + 0.05);
                    text.append(row, size_t(length));
                }
        const std::string file = (std::filesystem::temp_directory_path() / "brimlux-bench-65.cube").string();
        auto written =
            writeFileAtomically(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, ExistingFile::replace);
        if (!written) std::fprintf(stderr, "%s\n", written.error().c_str());
        return file;
    }();
    return path;
}

void BM_LookFileReady(benchmark::State& state) {
    const std::string& file = cubeFile();
    for (auto _ : state) {
        auto table = engine::readLookFile(file);
        if (!table) return state.SkipWithError(table.error().c_str());
        // Setting the data on the filter builds the cube the renderer reads.
        auto filter = table->cubeFilter();
        benchmark::DoNotOptimize(filter->outputImage(Image()));
    }
    state.SetLabel("65^3 .cube, " + std::to_string(std::filesystem::file_size(file) >> 10) + " KiB");
}
BENCHMARK(BM_LookFileReady)->Unit(benchmark::kMillisecond)->UseRealTime();

// The export chain (look, sharpening, aberration, vignette, dust D1) at full
// size: argument 1 the built-in L5 (64³ bytes), 0 the person's 65³ floats.
void BM_FullSizeRenderOwnLook(benchmark::State& state) {
    static const Image photo = Image::fromBitmap(test::photoLike(4032, 3024));
    auto cubes = std::make_shared<engine::LutManager>(engine::LutManager::Preload::none);
    cubes->preloadFilters({engine::FilterType::L5});
    dispatch::waitForGlobalQueue();
    engine::FilterManager manager(cubes);
    auto table = engine::readLookFile(cubeFile());
    if (!table) return state.SkipWithError(table.error().c_str());
    const auto own = table->cubeFilter();
    for (auto _ : state) {
        const Image chain = state.range(0) ? manager.filterChain(engine::FilterType::L5, engine::Dust::D1, photo, true, 1.0)
                                           : manager.filterChain(*own, engine::Dust::D1, photo, true, 1.0);
        benchmark::DoNotOptimize(manager.context().createBitmap(chain, photo.extent()));
    }
    state.SetLabel(state.range(0) ? "built-in L5" : "own 65^3 .cube");
}
BENCHMARK(BM_FullSizeRenderOwnLook)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
