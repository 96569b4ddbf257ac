// SPDX-License-Identifier: MIT
#include "engine/LutManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/AssetStore.h"

namespace brimlux::engine {

using imaging::Filter;

LutManager::LutManager(Preload preload) {
    if (preload == Preload::all) preloadFilters();
}

void LutManager::preloadFilters() { preloadFilters({allFilters().begin(), allFilters().end()}); }

void LutManager::preloadFilters(const std::vector<FilterType>& filters) {
    // At utility class: the first screens' work gets the cores first, and one
    // item per cube hands them back between cubes.
    for (FilterType filter : filters) {
        dispatch::globalQueue(dispatch::QoS::utility).async([cache = cache_, filter] {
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
    // The cube's memory is taken before the lookup image is decoded and the
    // image is gone before anything else is allocated: the image's pixels then
    // go back to the top of the heap. Freed below a cube or a filter, they
    // stayed holes that the next (aligned, a little larger) request did not
    // fit, and the 33 cubes cost half as much again in such holes.
    auto bytes = std::make_shared<imaging::ByteBuffer>(cubeBytes(kCubeDimension));
    {
        auto image = imaging::AssetStore::imageNamed(lutImageName);
        if (!image) return R::failure(image.error());
        if (auto usable = checkLookupImage(*image, kCubeDimension); !usable)
            return R::failure("lookup image \"" + lutImageName + "\": " + usable.error());
        fillCube(*image->bitmap(), kCubeDimension, bytes->data());
    }
    auto filter = Filter::named("CIColorCube");
    filter->setValue("inputCubeDimension", double(kCubeDimension));
    filter->setValue("inputCubeData", imaging::Data(std::move(bytes)));
    return R(std::move(filter));
}

Result<imaging::Data> LutManager::colorCubeData(const imaging::Picture& image, int n) {
    using R = Result<imaging::Data>;
    if (auto usable = checkLookupImage(image, n); !usable) return R::failure(usable.error());
    auto bytes = std::make_shared<imaging::ByteBuffer>(cubeBytes(n));
    fillCube(*image.bitmap(), n, bytes->data());
    return R(imaging::Data(std::move(bytes)));
}

Status LutManager::checkLookupImage(const imaging::Picture& image, int n) {
    if (image.empty()) return Status::failure("the image has no bitmap");
    const imaging::Bitmap& bitmap = *image.bitmap();
    const int w = bitmap.width(), h = bitmap.height();
    const int tilesPerRow = int(std::lround(std::sqrt(double(n))));
    // Anything but a square of √n × √n tiles of n × n would leave parts of the cube
    // empty or write past its end.
    if (n < 2 || tilesPerRow * tilesPerRow != n || w != n * tilesPerRow || h != n * tilesPerRow)
        return Status::failure("is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; a lookup image for a " +
                               std::to_string(n) + "³ cube must be " + std::to_string(n * tilesPerRow) + " x " +
                               std::to_string(n * tilesPerRow) + " (" + std::to_string(tilesPerRow) + " x " +
                               std::to_string(tilesPerRow) + " tiles of " + std::to_string(n) + " x " + std::to_string(n) + ")");
    return {};
}

void LutManager::fillCube(const imaging::Bitmap& bitmap, int n, uint8_t* cube) {
    // Our bitmaps are 8-bit premultiplied RGBA, top row first, unpadded: the
    // entries are the pixels themselves, only reordered.
    const uint8_t* px = bitmap.data();
    const int tiles = bitmap.width() / n;
    // Each row of a tile is n entries of consecutive red at one green and blue,
    // so it moves as one block; the walk reads the pixels in memory order.
    for (int tileRow = 0; tileRow < tiles; ++tileRow)
        for (int g = 0; g < n; ++g)
            for (int tileCol = 0; tileCol < tiles; ++tileCol, px += size_t(n) * 4) {
                const int b = tileRow * tiles + tileCol;
                std::memcpy(cube + (size_t(n) * g + size_t(n) * n * b) * 4, px, size_t(n) * 4);
            }
}

Result<std::vector<uint8_t>> LutManager::rgbaBitmap(const imaging::Bitmap& bitmap) {
    if (bitmap.empty()) return Result<std::vector<uint8_t>>::failure("the bitmap is empty");
    // Our bitmaps already are 8-bit premultiplied RGBA, top row first, unpadded.
    return std::vector<uint8_t>(bitmap.data(), bitmap.data() + bitmap.byteSize());
}

}  // namespace brimlux::engine
