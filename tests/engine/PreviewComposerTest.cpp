// SPDX-License-Identifier: MIT
#include <atomic>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "engine/LookFiles.h"
#include "engine/PreviewComposer.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/engine/EngineSupport.h"
#include "tests/support/TempDir.h"

namespace brimlux::engine {
namespace {

using namespace imaging;
using test::photoLike;
using Part = PreviewComposer::Part;

constexpr FilterType kLooks[] = {FilterType::L1, FilterType::L5, FilterType::L17, FilterType::L34};

/// A manager whose cubes for kLooks are cached, as after the application's preload.
std::shared_ptr<FilterManager> managerWithCubes() {
    auto cubes = std::make_shared<LutManager>(LutManager::Preload::none);
    cubes->preloadFilters(std::vector<FilterType>(std::begin(kLooks), std::end(kLooks)));
    dispatch::waitForGlobalQueue();
    return std::make_shared<FilterManager>(cubes);
}

/// Each channel of a preview against a fresh render of the whole chain.
void expectChainPixels(PreviewComposer& composer, FilterManager& manager, const Image& photo, FilterType look, Dust dust,
                       double intensity) {
    const auto preview = composer.render(look, dust, intensity);
    const auto chain = manager.applyFilter(look, dust, photo, false, intensity);
    ASSERT_TRUE(preview && chain);
    ASSERT_EQ(preview->width(), chain->width());
    ASSERT_EQ(preview->height(), chain->height());
    EXPECT_LE(test::maxDifference(*preview, *chain), 1) << lutImageName(look) << " " << dustName(dust) << " at " << intensity
                                                        << ", " << photo.extent().w << "x" << photo.extent().h;
}

TEST(PreviewComposer, GivesThePixelsOfTheWholeChain) {
    auto manager = managerWithCubes();
    // Odd sides, landscape and portrait, with an aberration of 2 px; strengths
    // at both ends, between and just below full (which still blends).
    for (auto [w, h] : {std::pair{401, 299}, {299, 401}}) {
        const Image photo = Image::fromBitmap(photoLike(w, h, 7));
        PreviewComposer composer(manager, photo);
        for (FilterType look : kLooks)
            for (double intensity : {0.0, 0.01, 0.375, 0.5, 0.999, 1.0})
                for (Dust dust : {Dust::D0, Dust::D1, Dust::D4})
                    expectChainPixels(composer, *manager, photo, look, dust, intensity);
    }
}

TEST(PreviewComposer, GivesThePixelsOfTheWholeChainAtPreviewSize) {
    // The size of the editor's previews, where the aberration reaches 7 px.
    auto manager = managerWithCubes();
    const Image photo = Image::fromBitmap(photoLike(1001, 751, 3));
    PreviewComposer composer(manager, photo);
    const std::tuple<FilterType, Dust, double> cases[] = {{FilterType::L5, Dust::D0, 1.0},
                                                          {FilterType::L5, Dust::D2, 0.375},
                                                          {FilterType::L34, Dust::D5, 0.999},
                                                          {FilterType::L17, Dust::D3, 0.0},
                                                          {FilterType::L1, Dust::D1, 1.0}};
    for (auto [look, dust, intensity] : cases) expectChainPixels(composer, *manager, photo, look, dust, intensity);
}

TEST(PreviewComposer, StrengthsOutsideTheSliderAreClampedAsTheChainClampsThem) {
    auto manager = managerWithCubes();
    const Image photo = Image::fromBitmap(photoLike(65, 47));
    PreviewComposer composer(manager, photo);
    for (double intensity : {-0.5, 1.0000001, 1.5})
        expectChainPixels(composer, *manager, photo, FilterType::L5, Dust::D1, intensity);
}

TEST(PreviewComposer, PreparedInTheBackgroundGivesTheSamePixels) {
    auto manager = managerWithCubes();
    const Image photo = Image::fromBitmap(photoLike(333, 251, 5));
    PreviewComposer composer(manager, photo);
    composer.warmAround(FilterType::L5, Dust::D1);
    dispatch::waitForGlobalQueue();
    ASSERT_TRUE(composer.photoReady());
    for (FilterType look : kLooks) ASSERT_TRUE(composer.lookReady(look)) << lutImageName(look);
    for (Dust dust : kAllDust) ASSERT_TRUE(composer.dustReady(dust)) << dustName(dust);
    for (FilterType look : kLooks) expectChainPixels(composer, *manager, photo, look, Dust::D3, 0.6);
}

TEST(PreviewComposer, BackgroundWaitsWhileHeld) {
    auto manager = managerWithCubes();
    PreviewComposer composer(manager, Image::fromBitmap(photoLike(51, 37)));
    auto hold = composer.holdBackground();
    composer.warmAround(FilterType::L5, Dust::D1);
    dispatch::waitForGlobalQueue();
    EXPECT_FALSE(composer.photoReady());
    EXPECT_EQ(composer.layerBytes(), 0u);
    // A preview composed meanwhile makes only what it needs.
    ASSERT_TRUE(composer.render(FilterType::L5, Dust::D0, 1.0));
    dispatch::waitForGlobalQueue();
    EXPECT_TRUE(composer.lookReady(FilterType::L5));
    EXPECT_FALSE(composer.photoReady());
    hold.reset();
    dispatch::waitForGlobalQueue();
    EXPECT_TRUE(composer.photoReady());
    EXPECT_TRUE(composer.dustReady(Dust::D1));
}

TEST(PreviewComposer, PhotoWithTransparencyIsRenderedThroughTheWholeChain) {
    // Where the photo is translucent the blend weighs the look by its alpha too,
    // which no mix of two opaque layers can give.
    auto manager = managerWithCubes();
    const Image photo = Image::fromBitmap(test::makeBitmap(60, 40, [](int x, int y) {
        const uint8_t a = uint8_t(x < 30 ? 255 : 4 * y);
        return test::Rgba{uint8_t(std::min<int>(a, 5 * x)), uint8_t(std::min<int>(a, 6 * y)), uint8_t(a / 2), a};
    }));
    PreviewComposer composer(manager, photo);
    for (double intensity : {0.0, 0.4, 1.0}) {
        const auto preview = composer.render(FilterType::L17, Dust::D2, intensity);
        const auto chain = manager->applyFilter(FilterType::L17, Dust::D2, photo, false, intensity);
        ASSERT_TRUE(preview && chain);
        EXPECT_TRUE(test::sameBytes(*preview, *chain)) << intensity;
    }
    EXPECT_EQ(composer.layerBytes(), 0u);
}

TEST(PreviewComposer, WarmsTheStripNeighboursAndSwipedDustsFirst) {
    const auto& strip = allFilters();
    const Part photo{Part::Kind::photo};
    auto look = [](FilterType f) { return Part{Part::Kind::look, f}; };
    auto dust = [](Dust d) { return Part{Part::Kind::dust, FilterType{}, d}; };
    struct Case {
        size_t at;
        Dust dust;
        std::vector<Part> first;
    };
    const Case cases[] = {
        {10,
         Dust::D1,
         {photo, look(strip[10]), dust(Dust::D1), look(strip[11]), look(strip[9]), dust(Dust::D2), look(strip[12])}},
        // At the ends of the strip the neighbours are on one side; the dusts
        // wrap round through D0, which has no layer.
        {0, Dust::D0, {photo, look(strip[0]), look(strip[1]), dust(Dust::D1), dust(Dust::D5), look(strip[2])}},
        {32, Dust::D5, {photo, look(strip[32]), dust(Dust::D5), look(strip[31]), dust(Dust::D4), look(strip[30])}},
    };
    for (const Case& c : cases) {
        const auto order = PreviewComposer::warmingOrder(strip[c.at], c.dust);
        ASSERT_GE(order.size(), c.first.size());
        EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), order.begin())) << c.at;
        // Everything once: the photo, 33 looks and five dusts.
        EXPECT_EQ(order.size(), 1u + 33u + 5u) << c.at;
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(std::count(order.begin(), order.end(), order[i]), 1) << c.at << " item " << i;
    }
}

/// A 2-level .cube table: each corner of the colour cube mapped by `f`.
std::string cornerCube(const std::function<std::array<int, 3>(int, int, int)>& f) {
    std::string text = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) {
                const auto out = f(r, g, b);
                text += std::to_string(out[0]) + " " + std::to_string(out[1]) + " " + std::to_string(out[2]) + "\n";
            }
    return text;
}

TEST(PreviewComposer, APersonsLookIsComposedWarmedAndForgotten) {
    test::TempDir dir;
    const std::string path = (dir.path() / "Mine.cube").string();
    std::ofstream(path) << cornerCube([](int r, int g, int b) { return std::array<int, 3>{g, b, r}; });
    const Look mine{PersonalLook{"Mine", path}};
    auto manager = managerWithCubes();
    const Image photo = Image::fromBitmap(photoLike(97, 61, 5));
    PreviewComposer composer(manager, photo);
    auto expectTheCubeIn = [&](const std::string& name) {
        const auto cube = readLookFile(path)->cubeFilter();
        const Image chain = manager->filterChain(*cube, Dust::D1, photo, false, 0.5);
        const auto expected = manager->context().createBitmap(chain, photo.extent());
        const auto preview = composer.render(mine, Dust::D1, 0.5);
        ASSERT_TRUE(preview && expected);
        EXPECT_LE(test::maxDifference(*preview, *expected), 1) << name;
    };
    expectTheCubeIn("first");
    EXPECT_TRUE(composer.lookReady(mine));

    // After the last built-in look in the strip, its neighbour is that look.
    std::vector<Look> strip = builtInLooks();
    strip.push_back(mine);
    const auto order = PreviewComposer::warmingOrder(mine, Dust::D0, strip);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[1], (Part{Part::Kind::look, mine}));
    EXPECT_EQ(order[2], (Part{Part::Kind::look, strip[32]}));
    EXPECT_EQ(order.size(), 1u + 34u + 5u);

    // Removed and added again under its name, with other colours: nothing of
    // the first is shown once both have forgotten it.
    std::ofstream(path, std::ios::trunc) << cornerCube([](int r, int g, int b) {
        return std::array<int, 3>{1 - r, 1 - g, 1 - b};
    });
    composer.forget(mine);
    manager->forgetLook(mine);
    EXPECT_FALSE(composer.lookReady(mine));
    expectTheCubeIn("replaced");

    // A copy that is gone renders nothing rather than something else.
    std::filesystem::remove(path);
    manager->forgetLook(mine);
    EXPECT_EQ(manager->applyFilter(mine, Dust::D0, photo, false, 1.0), nullptr);
}

TEST(PreviewComposer, ALookForgottenWhileItsLayerIsMadeIsNotKept) {
    test::TempDir dir;
    const std::string path = (dir.path() / "Mine.cube").string();
    std::ofstream(path) << cornerCube([](int r, int g, int b) { return std::array<int, 3>{g, b, r}; });
    const Look mine{PersonalLook{"Mine", path}};
    auto manager = managerWithCubes();
    const Image photo = Image::fromBitmap(photoLike(97, 61, 5));
    PreviewComposer composer(manager, photo);

    // The first layer of the look is held back once it is made, until the
    // look has been replaced on disk and forgotten.
    std::promise<void> made, replaced;
    std::atomic<bool> first{true};
    composer.setLayerMadeHookForTesting([&](const Part& part) {
        if (part.kind != Part::Kind::look || !first.exchange(false)) return;
        made.set_value();
        replaced.get_future().wait();
    });
    std::thread preview([&] { composer.render(mine, Dust::D0, 1.0); });
    made.get_future().wait();
    std::ofstream(path, std::ios::trunc) << cornerCube([](int r, int g, int b) {
        return std::array<int, 3>{1 - r, 1 - g, 1 - b};
    });
    composer.forget(mine);
    manager->forgetLook(mine);
    replaced.set_value();
    preview.join();

    const auto cube = readLookFile(path)->cubeFilter();
    const auto expected =
        manager->context().createBitmap(manager->filterChain(*cube, Dust::D0, photo, false, 1.0), photo.extent());
    const auto next = composer.render(mine, Dust::D0, 1.0);
    ASSERT_TRUE(next && expected);
    EXPECT_LE(test::maxDifference(*next, *expected), 1);
}

TEST(PreviewComposer, KeepsLayersWithinItsBudgetNearestFirst) {
    auto manager = managerWithCubes();
    const int w = 97, h = 61;
    const size_t colourLayer = size_t(w) * h * sizeof(uint32_t);  // one packed word a pixel
    const Image photo = Image::fromBitmap(photoLike(w, h));
    // The photo, the applied look and its two neighbours; no room for a dust.
    PreviewComposer composer(manager, photo, 4 * colourLayer);
    const auto& strip = allFilters();
    const size_t at = 16;
    composer.warmAround(strip[at], Dust::D0);
    dispatch::waitForGlobalQueue();
    EXPECT_TRUE(composer.photoReady());
    for (size_t i : {at, at - 1, at + 1}) EXPECT_TRUE(composer.lookReady(strip[i])) << i;
    for (size_t i : {at - 2, at + 2, size_t(0)}) EXPECT_FALSE(composer.lookReady(strip[i])) << i;
    EXPECT_FALSE(composer.dustReady(Dust::D1));
    EXPECT_EQ(composer.layerBytes(), 4 * colourLayer);

    // A preview whose parts alone are over the budget is rendered whole, keeping nothing more.
    {
        PreviewComposer small(manager, photo, colourLayer);
        for (double intensity : {0.5, 1.0}) {
            const auto preview = small.render(strip[at], Dust::D2, intensity);
            const auto chain = manager->applyFilter(strip[at], Dust::D2, photo, false, intensity);
            ASSERT_TRUE(preview && chain);
            EXPECT_TRUE(test::sameBytes(*preview, *chain)) << intensity;
        }
        EXPECT_EQ(small.layerBytes(), 0u);
        ASSERT_TRUE(small.render(strip[at], Dust::D0, 1.0));  // one look alone fits
        EXPECT_EQ(small.layerBytes(), colourLayer);
    }

    // A far look asked for is made and kept; the least wanted layer makes room.
    ASSERT_TRUE(composer.render(strip[0], Dust::D0, 1.0));
    EXPECT_TRUE(composer.lookReady(strip[0]));
    EXPECT_LE(composer.layerBytes(), composer.budgetBytes());
    EXPECT_TRUE(composer.lookReady(strip[at]));
    EXPECT_TRUE(composer.photoReady());
}

}  // namespace
}  // namespace brimlux::engine
