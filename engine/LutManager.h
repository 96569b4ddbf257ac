// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/FilterType.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/Result.h"

namespace brimlux::engine {

/// Turns lookup images into "CIColorCube" filters and keeps one per filter.
/// The application makes exactly one, at start-up; its construction starts the
/// preload of all 33 cubes on the global queue and returns at once.
class LutManager {
public:
    static constexpr int kCubeDimension = 64;

    enum class Preload { all, none };
    /// Preload::none is for tools that render one filter and would only pay for 33.
    explicit LutManager(Preload preload = Preload::all);

    /// Queues one work item per filter, in catalog order, each storing its cube;
    /// at utility class, so they take only cores nothing more urgent wants.
    void preloadFilters();
    /// The same for some filters only (a tool that renders one filter loads one cube).
    void preloadFilters(const std::vector<FilterType>& filters);

    /// The cached cube filter, or nothing while the preload has not reached it
    /// (never a partial one). The filter is shared: bind inputs with
    /// `outputImage(input)`, never by setting "inputImage" on it.
    std::shared_ptr<const imaging::Filter> cachedFilter(FilterType filter) const;
    size_t cachedCount() const;

    /// A new cube filter from the named lookup image, or nothing (the reason goes to
    /// the error log: a missing or malformed lookup image is a fault of the assets).
    static std::shared_ptr<imaging::Filter> colorCubeFilter(const std::string& lutImageName);
    static Result<std::shared_ptr<imaging::Filter>> colorCubeFilterOrError(const std::string& lutImageName);

    /// Cube data of dimension³ entries of four bytes (red fastest; CubeData reads
    /// them as byte / 255, so the 8-bit lookup image loses nothing), from a lookup
    /// image of 8 × 8 tiles of 64 × 64 (for dimension 64): tile number = blue,
    /// column in the tile = red, row in the tile = green. Any other size is refused.
    static Result<imaging::Data> colorCubeData(const imaging::Picture& image, int dimension);
    /// The bitmap's pixels as 8-bit RGBA, premultiplied, rows top first, no padding.
    static Result<std::vector<uint8_t>> rgbaBitmap(const imaging::Bitmap& bitmap);

private:
    static size_t cubeBytes(int dimension) { return size_t(dimension) * dimension * dimension * 4; }
    /// Whether the image is a lookup image for an n³ cube (see colorCubeData).
    static Status checkLookupImage(const imaging::Picture& image, int n);
    /// Writes a checked lookup image's pixels into their entries of `cube` (cubeBytes(n)).
    static void fillCube(const imaging::Bitmap& bitmap, int n, uint8_t* cube);

    struct Cache {
        mutable std::mutex mutex;  // guards `filters`; entries are complete when inserted
        std::unordered_map<FilterType, std::shared_ptr<const imaging::Filter>> filters;
    };
    // Shared with the preload's work items, which may outlive this object.
    std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

}  // namespace brimlux::engine
