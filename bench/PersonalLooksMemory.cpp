// SPDX-License-Identifier: MIT
// What a person's looks cost the editor: 100 looks from level-16 Hald images
// (the largest kind), their strip thumbnails made as the editor makes them,
// then the preview of one. Prints the process's resident memory at each step.
//
//   brimlux-looks-memory [COUNT] [unlimited]
//
// "unlimited" keeps every cube read, for comparison with the budget.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FilterManager.h"
#include "engine/LookStore.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

using namespace brimlux;

/// VmRSS and VmHWM of this process, in MB.
void report(const char* step) {
    std::ifstream status("/proc/self/status");
    std::string line;
    long rss = 0, peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
    }
    std::printf("%-40s RSS %5ld MB   peak %5ld MB\n", step, rss / 1024, peak / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100;
    const bool unlimited = argc > 2 && !std::strcmp(argv[2], "unlimited");
    test::TempDir dir;
    report("start");
    {
        // A gentle grade over the identity, as a Hald image a grading tool exports.
        const auto hald = test::makeBitmap(4096, 4096, [](int x, int y) {
            const int i = y * 4096 + x;
            const int r = i % 256, g = i / 256 % 256, b = i / 65536;
            return test::Rgba{uint8_t(r * 15 / 16 + 8), uint8_t(g), uint8_t(b * 7 / 8 + r / 16), 255};
        });
        auto png = imaging::encodePng(*hald);
        if (!png) return 1;
        for (int n = 0; n < count; ++n)
            std::ofstream(dir.file("look" + std::to_string(n) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
        std::printf("each look file: %zu KB\n", png->size() / 1024);
    }
    report("looks written");

    auto manager =
        std::make_shared<engine::FilterManager>(std::make_shared<engine::LutManager>(engine::LutManager::Preload::none));
    if (unlimited) manager->setPersonalCubeBudget(SIZE_MAX);
    std::vector<engine::Look> looks;
    for (int n = 0; n < count; ++n)
        looks.emplace_back(engine::PersonalLook{"look" + std::to_string(n), dir.file("look" + std::to_string(n) + ".png")});
    const imaging::Image photo = imaging::Image::fromBitmap(test::photoLike(210, 140));
    report("editor made");
    const auto thumbnails = manager->makeThumbnails(photo, looks);
    std::printf("thumbnails: %zu, cubes kept: %zu MB\n", thumbnails.size(), manager->personalCubeBytes() >> 20);
    report("strip thumbnails made");
    const auto preview = manager->applyFilter(looks.front(), engine::Dust::D0, photo, false, 1.0);
    report("a preview through the first look");
    return preview ? 0 : 1;
}
