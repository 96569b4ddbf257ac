// SPDX-License-Identifier: MIT
#include "Context.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <tbb/task_arena.h>

#include "platform/dispatch/Parallel.h"
#include "render/ColorTransfer.h"
#include "render/Evaluator.h"

namespace brimlux::imaging {
namespace {

/// Writes a tile into `out`, the bitmap of `target` (its top row first).
void writeTile(const Tile& tile, WorkingSpace space, const IRect& target, Bitmap& out) {
    const IRect& r = tile.rect();
    const bool linear = space == WorkingSpace::linearSRGB;
    for (int y = r.y; y < r.top(); ++y) {
        uint8_t* dst = out.row(target.top() - 1 - y) + size_t(r.x - target.x) * 4;
        const float* R = tile.row(0, y);
        const float* G = tile.row(1, y);
        const float* B = tile.row(2, y);
        const float* A = tile.row(3, y);
        for (int i = 0; i < r.w; ++i, dst += 4) {
            const float a = std::min(1.f, std::max(0.f, A[i]));
            if (!linear) {
                // Premultiplied colour may not exceed alpha in the stored bitmap;
                // max(0, v) first also turns NaN into 0.
                dst[0] = uint8_t(int(std::min(a, std::max(0.f, R[i])) * 255.f + 0.5f));
                dst[1] = uint8_t(int(std::min(a, std::max(0.f, G[i])) * 255.f + 0.5f));
                dst[2] = uint8_t(int(std::min(a, std::max(0.f, B[i])) * 255.f + 0.5f));
            } else if (a >= 1.f) {
                dst[0] = toByte(linearToSrgb(R[i]));
                dst[1] = toByte(linearToSrgb(G[i]));
                dst[2] = toByte(linearToSrgb(B[i]));
            } else if (a > 0.f) {
                dst[0] = toByte(std::min(linearToSrgb(R[i] / a), 1.f) * a);
                dst[1] = toByte(std::min(linearToSrgb(G[i] / a), 1.f) * a);
                dst[2] = toByte(std::min(linearToSrgb(B[i] / a), 1.f) * a);
            } else {
                dst[0] = dst[1] = dst[2] = 0;
            }
            dst[3] = toByte(a);
        }
    }
}

/// Large tiles waste less on halos (the aberration reads ~90 px around a tile of
/// a 12 MP photo), small ones share the work better and hold less memory: a
/// 12 MP render's float tiles and their halo'd inputs came to ~100 MB a thread
/// with 1344 x 512 tiles. About eight tiles per core, between 256 and 512 px.
int automaticTileSize(const IRect& rect) {
    const double perTile = double(rect.area()) / (8.0 * std::max(1, tbb::this_task_arena::max_concurrency()));
    const int side = int(std::sqrt(perTile));
    return std::clamp((side + 15) / 16 * 16, 256, 512);
}

}  // namespace

BitmapPtr Context::createBitmap(const Image& image, const Rect& rect) const { return createBitmap(image, rect.rounded()); }

BitmapPtr Context::createBitmap(const Image& image, const IRect& rect) const {
    if (image.empty() || rect.empty() || rect.isInfinite()) return nullptr;
    auto out = std::make_shared<Bitmap>(rect.w, rect.h);
    renderInto(image, rect, *out);
    return out;
}

void Context::renderInto(const Image& image, const IRect& rect, Bitmap& out) const {
    const int ts = options_.tileSize > 0 ? std::max(16, options_.tileSize) : automaticTileSize(rect);
    const int cols = (rect.w + ts - 1) / ts;
    const int rows = (rect.h + ts - 1) / ts;
    const WorkingSpace space = options_.workingSpace;
    auto renderTile = [&](int index) {
        // Tiles are numbered from the top row of tiles, so bands stream top first.
        const int tx = index % cols, ty = index / cols;
        const int top = rect.top() - ty * ts;
        const int h = std::min(ts, top - rect.y);
        const IRect tileRect{rect.x + tx * ts, top - h, std::min(ts, rect.right() - (rect.x + tx * ts)), h};
        Evaluator ev(space);
        Tile tile = ev.evaluate(image.node(), tileRect);
        writeTile(tile, space, rect, out);
    };
    dispatch::parallelFor(cols * rows, renderTile, options_.maxThreads);
}

bool Context::renderBands(const Image& image, const IRect& rect, int bandHeight, const BandSink& sink) const {
    if (image.empty() || rect.empty() || rect.isInfinite()) return false;
    bandHeight = std::clamp(bandHeight, 1, rect.h);
    const int bandCount = (rect.h + bandHeight - 1) / bandHeight;
    // One row of tiles per band, about as wide as a plain render would cut them.
    const int target = options_.tileSize > 0 ? options_.tileSize : automaticTileSize(rect);
    const int columns = std::max(1, int(std::lround(double(rect.w) / target)));
    const int tileWidth = (rect.w + columns - 1) / columns;
    const int tileCount = bandCount * columns;

    struct Band {
        Bitmap bitmap;
        int remaining;
    };
    std::mutex mutex;     // guards bands, nextToEmit, failed
    std::mutex emitting;  // one thread hands bands to the sink at a time, in order
    std::vector<std::unique_ptr<Band>> bands(static_cast<size_t>(bandCount));
    int nextToEmit = 0;
    bool failed = false;
    std::atomic<int> nextTile{0};
    const WorkingSpace space = options_.workingSpace;

    // Workers take tiles in order, top band first, so bands finish roughly in
    // order and only a few are held at once; whoever completes the next band
    // due hands it (and any finished ones after it) to the sink while the
    // others keep rendering, so there is no pause at band edges.
    auto worker = [&](int) {
        for (int index = nextTile++; index < tileCount; index = nextTile++) {
            const int b = index / columns, c = index % columns;
            const int top = b * bandHeight, h = std::min(bandHeight, rect.h - top);
            const IRect bandRect{rect.x, rect.top() - top - h, rect.w, h};
            Band* band;
            {
                std::lock_guard lock(mutex);
                if (failed) return;
                if (!bands[size_t(b)]) bands[size_t(b)] = std::make_unique<Band>(Band{Bitmap(rect.w, h), columns});
                band = bands[size_t(b)].get();
            }
            const int x0 = c * tileWidth;
            const IRect tileRect{rect.x + x0, bandRect.y, std::min(tileWidth, rect.w - x0), h};
            if (tileRect.w > 0) {
                Evaluator ev(space);
                writeTile(ev.evaluate(image.node(), tileRect), space, bandRect, band->bitmap);
            }
            bool mine = false;
            {
                std::lock_guard lock(mutex);
                mine = --band->remaining == 0;
            }
            if (!mine) continue;
            std::lock_guard emit(emitting);
            for (;;) {
                std::unique_ptr<Band> ready;
                int readyIndex;
                {
                    std::lock_guard lock(mutex);
                    if (failed || nextToEmit >= bandCount || !bands[size_t(nextToEmit)] ||
                        bands[size_t(nextToEmit)]->remaining > 0)
                        break;
                    readyIndex = nextToEmit++;
                    ready = std::move(bands[size_t(readyIndex)]);
                }
                if (!sink(ready->bitmap, readyIndex * bandHeight)) {
                    std::lock_guard lock(mutex);
                    failed = true;
                    break;
                }
            }
        }
    };
    const int threads = options_.maxThreads > 0 ? options_.maxThreads : tbb::this_task_arena::max_concurrency();
    dispatch::parallelFor(std::min(threads, tileCount), worker, options_.maxThreads);
    std::lock_guard lock(mutex);
    return !failed && nextToEmit == bandCount;
}

}  // namespace brimlux::imaging
