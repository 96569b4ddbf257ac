// SPDX-License-Identifier: MIT
#include "tests/support/TestAssets.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "engine/FilterType.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/support/TempDir.h"

namespace brimlux::test {
namespace {

// Fills one temporary folder with generated PNGs before the first test and points BRIMLUX_ASSETS
// at it. The environment's SetUp builds each image in memory and hands it to writeTestAsset, which
// encodes it and writes it under the folder's path. The folder is a function-local static, so it
// is created on first use and deleted with its contents when the program exits.
TempDir& folder() {
    static TempDir dir;
    return dir;
}

class TestAssetEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("BRIMLUX_ASSETS", testAssetFolder().c_str(), 1);
        int index = 0;
        for (engine::FilterType f : engine::allFilters()) {
            // Counting starts at 1, so no look is the identity: the first turns red 100, blue 100
            // into 101 and 99.
            const int shift = ++index;
            writeTestAsset(engine::lutImageName(f), *identityLookupImage([shift](Rgba p) {
                               // Each look lifts red and lowers blue by its own amount.
                               return Rgba{uint8_t(std::min(255, p.r + shift)), p.g, uint8_t(std::max(0, p.b - shift)), 255};
                           }));
        }
        for (int d = 1; d <= 5; ++d) {
            writeTestAsset("D" + std::to_string(d), *makeBitmap(1000, 1000, [d](int x, int y) {
                               return Rgba{uint8_t(x / 4), uint8_t(y / 4), uint8_t(40 * d), 255};
                           }));
        }
    }
};

// Runs during static initialisation, ahead of the tests; GoogleTest takes ownership of the
// environment.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new TestAssetEnvironment);

}  // namespace

const std::string& testAssetFolder() {
    static const std::string path = folder().path().string();
    return path;
}

void writeTestAsset(const std::string& name, const Bitmap& bitmap) {
    auto png = imaging::encodePng(bitmap);
    // A failed assertion returns from this function, so the dereference below needs a value to
    // exist.
    ASSERT_TRUE(png) << png.error();
    auto written = imaging::writeFileAtomically(testAssetFolder() + "/" + name + ".png", *png, imaging::ExistingFile::replace);
    ASSERT_TRUE(written) << written.error();
}

}  // namespace brimlux::test
