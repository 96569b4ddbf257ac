// SPDX-License-Identifier: MIT
#include "LutManager.h"

#include <cmath>
#include <cstdio>

#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/AssetStore.h"

namespace brimlux::engine {

using imaging::Filter;

LutManager::LutManager(Preload preload) {
    if (preload == Preload::all) preloadFilters();
}

void LutManager::preloadFilters() { preloadFilters({allFilters().begin(), allFilters().end()}); }

void LutManager::preloadFilters(const std::vector<FilterType>& filters) {
    for (FilterType filter : filters) {
        dispatch::globalQueue(dispatch::QoS::userInitiated).async([cache = cache_, filter] {
            auto made = colorCubeFilterOrError(lutImageName(filter));
            if (!made) {
                std::fprintf(stderr, "brimlux: %s\n", made.error().c_str());
                return;
            }
            std::shared_ptr<const Filter> cube = std::move(made).value();
            std::lock_guard lock(cache->mutex);
            cache->filters.emplace(filter, std::move(cube));
        });
    }
}

std::shared_ptr<const Filter> LutManager::cachedFilter(FilterType filter) const {
    std::lock_guard lock(cache_->mutex);
    auto it = cache_->filters.find(filter);
    return it == cache_->filters.end() ? nullptr : it->second;
}

size_t LutManager::cachedCount() const {
    std::lock_guard lock(cache_->mutex);
    return cache_->filters.size();
}

std::shared_ptr<Filter> LutManager::colorCubeFilter(const std::string& lutImageName) {
    auto made = colorCubeFilterOrError(lutImageName);
    if (!made) {
        std::fprintf(stderr, "brimlux: %s\n", made.error().c_str());
        return nullptr;
    }
    return std::move(made).value();
}

Result<std::shared_ptr<Filter>> LutManager::colorCubeFilterOrError(const std::string& lutImageName) {
    using R = Result<std::shared_ptr<Filter>>;
    auto image = imaging::AssetStore::imageNamed(lutImageName);
    if (!image) return R::failure(image.error());
    auto data = colorCubeData(*image, kCubeDimension);
    if (!data) return R::failure("lookup image \"" + lutImageName + "\": " + data.error());
    auto filter = Filter::named("CIColorCube");
    filter->setValue("inputCubeDimension", double(kCubeDimension));
    filter->setValue("inputCubeData", std::move(data).value());
    return R(std::move(filter));
}

Result<imaging::Data> LutManager::colorCubeData(const imaging::Picture& image, int n) {
    using R = Result<imaging::Data>;
    if (image.empty()) return R::failure("the image has no bitmap");
    const imaging::Bitmap& bitmap = *image.bitmap();
    const int w = bitmap.width(), h = bitmap.height();
    const int tilesPerRow = int(std::lround(std::sqrt(double(n))));
    // Anything but a square of √n × √n tiles of n × n would leave parts of the cube
    // empty or write past its end.
    if (n < 2 || tilesPerRow * tilesPerRow != n || w != n * tilesPerRow || h != n * tilesPerRow)
        return R::failure("is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; a lookup image for a " +
                          std::to_string(n) + "³ cube must be " + std::to_string(n * tilesPerRow) + " x " +
                          std::to_string(n * tilesPerRow) + " (" + std::to_string(tilesPerRow) + " x " +
                          std::to_string(tilesPerRow) + " tiles of " + std::to_string(n) + " x " + std::to_string(n) +
                          ")");
    auto rgba = rgbaBitmap(bitmap);
    if (!rgba) return R::failure(rgba.error());
    const uint8_t* px = rgba->data();
    // Every entry is written by the walk below (the size check guarantees it).
    auto bytes = std::make_shared<imaging::ByteBuffer>(size_t(n) * n * n * 4 * sizeof(float));
    float* cube = reinterpret_cast<float*>(bytes->data());
    const int tiles = w / n;
    // Walk the pixels once in memory order: tile row, row in tile, tile column, column in tile.
    for (int tileRow = 0; tileRow < tiles; ++tileRow)
        for (int g = 0; g < n; ++g)
            for (int tileCol = 0; tileCol < tiles; ++tileCol)
                for (int r = 0; r < n; ++r, px += 4) {
                    const int b = tileRow * tiles + tileCol;
                    float* entry = cube + (size_t(r) + size_t(n) * g + size_t(n) * n * b) * 4;
                    for (int c = 0; c < 4; ++c) entry[c] = float(px[c]) / 255.f;
                }
    return R(imaging::Data(std::move(bytes)));
}

Result<std::vector<uint8_t>> LutManager::rgbaBitmap(const imaging::Bitmap& bitmap) {
    if (bitmap.empty()) return Result<std::vector<uint8_t>>::failure("the bitmap is empty");
    // Our bitmaps already are 8-bit premultiplied RGBA, top row first, unpadded.
    return std::vector<uint8_t>(bitmap.data(), bitmap.data() + bitmap.byteSize());
}

}  // namespace brimlux::engine
