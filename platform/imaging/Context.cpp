// SPDX-License-Identifier: MIT
#include "platform/imaging/Context.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <tbb/task_arena.h>
#include <vector>

#include "platform/dispatch/Parallel.h"
#include "platform/imaging/render/ColorTransfer.h"
#include "platform/imaging/render/Dither.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/PixelConversion.h"
#include "platform/imaging/render/SamplerRows.h"

namespace brimlux::imaging {
namespace {

/// Writes a tile into `out`, the bitmap of `target` (its top row first): the
/// render's one step from float to 8 bits, dithered (see Dither.h).
void writeTile(const Tile& tile, WorkingSpace space, const IRect& target, Bitmap& out) {
    const IRect& r = tile.rect();
    const bool linear = space == WorkingSpace::linearSRGB;
    // The thresholds of a row repeat every 8 pixels: one row of them per pattern row.
    std::vector<float> thresholds;
    if (!linear) {
        thresholds.resize(size_t(r.w) * 8);
        for (int py = 0; py < 8; ++py)
            for (int i = 0; i < r.w; ++i) thresholds[size_t(py) * size_t(r.w) + size_t(i)] = ditherThreshold(r.x + i, py);
    }
    for (int y = r.y; y < r.top(); ++y) {
        uint8_t* dst = out.row(target.top() - 1 - y) + size_t(r.x - target.x) * 4;
        const float* R = tile.row(0, y);
        const float* G = tile.row(1, y);
        const float* B = tile.row(2, y);
        const float* A = tile.row(3, y);
        if (!linear) {
            packDeviceDithered(R, G, B, A, thresholds.data() + size_t(y & 7) * size_t(r.w), dst, r.w);
            continue;
        }
        for (int i = 0; i < r.w; ++i, dst += 4) {
            const float a = std::min(1.f, std::max(0.f, A[i]));
            const float t = ditherThreshold(r.x + i, y);
            const uint8_t alpha = toByte(a);
            if (a >= 1.f) {
                dst[0] = ditheredByte(linearToSrgb(R[i]), t);
                dst[1] = ditheredByte(linearToSrgb(G[i]), t);
                dst[2] = ditheredByte(linearToSrgb(B[i]), t);
            } else if (a > 0.f) {
                dst[0] = ditheredByte(std::min(linearToSrgb(R[i] / a), 1.f) * a, t);
                dst[1] = ditheredByte(std::min(linearToSrgb(G[i] / a), 1.f) * a, t);
                dst[2] = ditheredByte(std::min(linearToSrgb(B[i] / a), 1.f) * a, t);
            } else {
                dst[0] = dst[1] = dst[2] = 0;
            }
            if (alpha < 255)
                for (int c = 0; c < 3; ++c) dst[c] = std::min(dst[c], alpha);
            dst[3] = alpha;
        }
    }
}

/// Large tiles waste less on halos (the aberration reads ~90 px around a tile of
/// a 12 MP photo), small ones share the work better and hold less memory (each
/// thread keeps a tile's floats and its halo'd inputs). About eight tiles per
/// core, between 256 and 512 px.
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
    const WorkingSpace space = options_.workingSpace;
    renderTiles(image, rect, [&](const Tile& tile) { writeTile(tile, space, rect, *out); });
    return out;
}

void Context::renderTiles(const Image& image, const IRect& rect, const TileWriter& write) const {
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
        write(ev.evaluate(image.node(), tileRect));
    };
    dispatch::parallelFor(cols * rows, renderTile, options_.maxThreads);
}

int Context::rowsInFlight(int bandHeight, int samplerReach) {
    // The stripes' bands lie within kBandsAhead bands of the one the sink waits
    // for, and one band more while a stripe that finished its band starts the
    // next before the slowest is done; a band reads the reach above and below
    // it, and its sampler computes up to kLookahead rows ahead of a request.
    return (kBandsAhead + 1) * bandHeight + 2 * samplerReach + SamplerRows::kLookahead;
}

bool Context::renderBands(const Image& image, const IRect& rect, int bandHeight, const BandSink& sink, BandStats* stats) const {
    if (image.empty() || rect.empty() || rect.isInfinite()) return false;
    bandHeight = std::clamp(bandHeight, 1, rect.h);
    const int bandCount = (rect.h + bandHeight - 1) / bandHeight;
    const int threads = std::max(1, options_.maxThreads > 0 ? options_.maxThreads : tbb::this_task_arena::max_concurrency());
    // The photo is cut into side-by-side stripes, one per thread, each walking
    // down the bands with its own kept rows: a kernel's halo is computed once
    // per stripe, and the stripes meet near the centre, where the aberration
    // reads almost nothing across.
    const int stripeWidth = (rect.w / std::min({threads, kMaxStripes, std::max(1, rect.w / 64)}) + 15) / 16 * 16;
    const int stripes = (rect.w + stripeWidth - 1) / stripeWidth;

    struct Band {
        Bitmap bitmap;
        int remaining;
    };
    struct Stripe {
        SamplerRows rows;
        int nextBand = 0;
        bool claimed = false;
    };
    std::mutex mutex;               // guards everything below but the bands' pixels and a claimed stripe's rows
    std::condition_variable moved;  // a stripe was released or a band handed over
    std::mutex emitting;            // one thread hands bands to the sink at a time, in order
    std::vector<std::unique_ptr<Band>> bands(static_cast<size_t>(bandCount));
    std::vector<std::unique_ptr<Band>> spare;  // bands the sink took, for later bands
    std::vector<Stripe> stripeState(static_cast<size_t>(stripes));
    int nextToEmit = 0;
    bool failed = false;
    const WorkingSpace space = options_.workingSpace;

    // A thread takes the stripe furthest behind that is free, renders its next
    // band, and lets it go, so any number of threads (one included) share the
    // stripes without waiting on work nobody has started. Whoever completes
    // the band due next hands it (and finished ones after it) to the sink.
    auto worker = [&](int) {
        for (;;) {
            Stripe* stripe = nullptr;
            int s = -1, b = -1;
            Band* band = nullptr;
            {
                std::unique_lock lock(mutex);
                for (;;) {
                    if (failed) return;
                    bool unfinished = false;
                    for (int i = 0; i < stripes; ++i) {
                        Stripe& st = stripeState[size_t(i)];
                        if (st.nextBand >= bandCount) continue;
                        unfinished = true;
                        if (st.claimed) continue;
                        if (st.nextBand >= nextToEmit + kBandsAhead) continue;
                        if (s < 0 || st.nextBand < stripeState[size_t(s)].nextBand) s = i;
                    }
                    if (s >= 0) break;
                    if (!unfinished) return;
                    // Everything left is in other threads' hands or waits for the sink.
                    moved.wait(lock);
                }
                stripe = &stripeState[size_t(s)];
                stripe->claimed = true;
                b = stripe->nextBand;
                const int h = std::min(bandHeight, rect.h - b * bandHeight);
                if (!bands[size_t(b)]) {
                    // Every stripe writes its columns of every row, so a band handed
                    // over already is as good as fresh memory, and costs no page faults.
                    if (!spare.empty() && spare.back()->bitmap.height() == h) {
                        bands[size_t(b)] = std::move(spare.back());
                        spare.pop_back();
                        bands[size_t(b)]->remaining = stripes;
                    } else {
                        bands[size_t(b)] = std::make_unique<Band>(Band{Bitmap(rect.w, h), stripes});
                    }
                }
                band = bands[size_t(b)].get();
            }
            const int top = b * bandHeight, h = band->bitmap.height();
            const IRect bandRect{rect.x, rect.top() - top - h, rect.w, h};
            const int x0 = s * stripeWidth;
            const IRect tileRect{rect.x + x0, bandRect.y, std::min(stripeWidth, rect.w - x0), h};
            // Isolated: a stage that runs a parallel loop of its own waits for it
            // by running pool tasks, and must never pick up another band's
            // worker there, which could wait on this very stripe (or on the sink
            // this thread would feed) for ever.
            tbb::this_task_arena::isolate([&] {
                Evaluator ev(space);
                ev.setSamplerRows(&stripe->rows);
                writeTile(ev.evaluate(image.node(), tileRect), space, bandRect, band->bitmap);
            });
            bool mine = false;
            {
                std::lock_guard lock(mutex);
                stripe->claimed = false;
                ++stripe->nextBand;
                mine = --band->remaining == 0;
            }
            moved.notify_all();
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
                    readyIndex = nextToEmit;
                    ready = std::move(bands[size_t(readyIndex)]);
                }
                const bool taken = tbb::this_task_arena::isolate([&] { return sink(ready->bitmap, readyIndex * bandHeight); });
                {
                    std::lock_guard lock(mutex);
                    if (taken)
                        ++nextToEmit;
                    else
                        failed = true;
                    spare.push_back(std::move(ready));
                }
                moved.notify_all();
                if (!taken) break;
            }
        }
    };
    // A stripe is one thread's at a time; one thread more takes up the stripe
    // of the one handing bands to the sink. No more: every thread that renders
    // a band keeps its kernels' buffers for the stripe's width.
    dispatch::parallelFor(std::min({threads, stripes + 1, stripes * bandCount}), worker, options_.maxThreads);
    std::lock_guard lock(mutex);
    if (stats) {
        // Stripes walk down together (at most kBandsAhead bands apart), so their
        // peaks add up to a bound of what was held at once.
        stats->keptRowBytes = 0;
        for (const Stripe& st : stripeState) stats->keptRowBytes += st.rows.peakBytes();
    }
    return !failed && nextToEmit == bandCount;
}

}  // namespace brimlux::imaging
