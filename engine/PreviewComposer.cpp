// SPDX-License-Identifier: MIT
#include "engine/PreviewComposer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/PreviewMix.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Parallel.h"
#include "platform/imaging/LargeMemory.h"
#include "platform/imaging/render/Dither.h"
#include "platform/imaging/render/Evaluator.h"

namespace brimlux::engine {

using namespace imaging;

namespace {

/// Chain values of one part over the whole photo, rows top first like a
/// bitmap, so a mix runs over all pixels as one line: a look's or the photo's
/// as one packed word per pixel, a dust's as four planes of 16-bit fixed point
/// (see PreviewMix.h).
struct Layer {
    Layer(int w, int h, bool packed)
        : width(w), height(h), packed(packed), memory(static_cast<uint8_t*>(allocateLarge(bytes()))) {}
    const uint32_t* words() const { return reinterpret_cast<const uint32_t*>(memory.get()); }
    uint32_t* words() { return reinterpret_cast<uint32_t*>(memory.get()); }
    const int16_t* plane(int c) const { return reinterpret_cast<const int16_t*>(memory.get()) + size_t(c) * pixels(); }
    int16_t* plane(int c) { return reinterpret_cast<int16_t*>(memory.get()) + size_t(c) * pixels(); }
    size_t pixels() const { return size_t(width) * size_t(height); }
    size_t bytes() const { return bytesFor(width, height, packed); }
    static size_t bytesFor(int w, int h, bool packed) {
        return size_t(w) * size_t(h) * (packed ? sizeof(uint32_t) : 4 * sizeof(int16_t));
    }

    int width, height;
    bool packed;
    std::unique_ptr<uint8_t, LargeMemoryDeleter> memory;
};
using LayerPtr = std::shared_ptr<const Layer>;

// Foreground parts are cut like a render (a few tiles per core, halos small
// beside them); background ones finer, so a preview asked for meanwhile waits
// for at most one small tile on a core.
constexpr int kForegroundTile = 256;
constexpr int kBackgroundTile = 128;
// Pixels per task of a mix: a few dozen tasks over a 1000 x 750 preview.
constexpr int kMixChunk = 1 << 15;

struct Grid {
    int width, height, side;
    int columns() const { return (width + side - 1) / side; }
    int count() const { return columns() * ((height + side - 1) / side); }
    /// Tile `index` in bitmap coordinates (rows from the top).
    IRect tile(int index) const {
        const int x = index % columns() * side, y = index / columns() * side;
        return {x, y, std::min(side, width - x), std::min(side, height - y)};
    }
};

}  // namespace

struct PreviewComposer::State : std::enable_shared_from_this<State> {
    std::shared_ptr<FilterManager> manager;
    Image photo;
    IRect extent;
    WorkingSpace space;
    size_t budget;
    /// False when the chain must be rendered whole (a photo with transparency).
    bool composable;

    mutable std::mutex mutex;  // guards everything below
    LayerPtr photoLayer;
    std::unordered_map<Look, LayerPtr> looks;
    std::vector<Look> strip = builtInLooks();
    std::unordered_map<Dust, LayerPtr> dusts;
    size_t bytes = 0;
    std::vector<Part> order;  // what to prepare, most wanted first
    size_t nextInOrder = 0;
    bool warming = false;  // a background step is queued or running
    bool stopped = false;
    int foreground = 0;  // previews being composed and other holds of the background
    /// Advanced by every forget: a layer whose making began before it may
    /// hold a forgotten look's old colours and is not kept.
    uint64_t generation = 0;
    std::function<void(const Part&)> layerMadeHook;
    struct Job {
        Part part;
        uint64_t generation;
        Image recipe;
        std::shared_ptr<Layer> layer;
        Grid grid;
        int nextTile = 0;
    };
    std::optional<Job> job;

    // ---- layers (the lock held)

    LayerPtr layerFor(const Part& p) const {
        switch (p.kind) {
            case Part::Kind::photo: return photoLayer;
            case Part::Kind::look: {
                auto it = looks.find(p.look);
                return it == looks.end() ? nullptr : it->second;
            }
            case Part::Kind::dust: {
                auto it = dusts.find(p.dust);
                return it == dusts.end() ? nullptr : it->second;
            }
        }
        return nullptr;
    }

    void store(const Part& p, LayerPtr layer) {
        if (layerFor(p)) return;  // made meanwhile by the other side
        bytes += layer->bytes();
        switch (p.kind) {
            case Part::Kind::photo: photoLayer = std::move(layer); break;
            case Part::Kind::look: looks[p.look] = std::move(layer); break;
            case Part::Kind::dust: dusts[p.dust] = std::move(layer); break;
        }
    }

    void drop(const Part& p) {
        LayerPtr layer = layerFor(p);
        if (!layer) return;
        bytes -= layer->bytes();
        switch (p.kind) {
            case Part::Kind::photo: photoLayer.reset(); break;
            case Part::Kind::look: looks.erase(p.look); break;
            case Part::Kind::dust: dusts.erase(p.dust); break;
        }
    }

    /// How much a part is wanted: its place in the order (lower is more).
    size_t rank(const Part& p) const {
        const auto it = std::find(order.begin(), order.end(), p);
        return it == order.end() ? order.size() : size_t(it - order.begin());
    }

    /// Drops the least wanted layers until the budget holds, never `keep`.
    void trim(const std::vector<Part>& keep) {
        while (bytes > budget) {
            std::optional<Part> worst;
            size_t worstRank = 0;
            auto consider = [&](const Part& p) {
                if (std::find(keep.begin(), keep.end(), p) != keep.end()) return;
                const size_t r = rank(p);
                if (!worst || r > worstRank) worst = p, worstRank = r;
            };
            if (photoLayer) consider(Part{Part::Kind::photo});
            for (const auto& [look, layer] : looks) consider(Part{Part::Kind::look, look});
            for (const auto& [dust, layer] : dusts) consider(Part{Part::Kind::dust, FilterType{}, dust});
            if (!worst) return;
            drop(*worst);
        }
    }

    size_t bytesOf(const Part& p) const { return Layer::bytesFor(extent.w, extent.h, p.kind != Part::Kind::dust); }

    /// Whether `p` can be held without dropping anything wanted more.
    bool fits(const Part& p) const {
        size_t freeable = 0;
        const size_t r = rank(p);
        if (photoLayer && rank(Part{Part::Kind::photo}) > r) freeable += photoLayer->bytes();
        for (const auto& [look, layer] : looks)
            if (rank(Part{Part::Kind::look, look}) > r) freeable += layer->bytes();
        for (const auto& [dust, layer] : dusts)
            if (rank(Part{Part::Kind::dust, FilterType{}, dust}) > r) freeable += layer->bytes();
        return bytes - freeable + bytesOf(p) <= budget;
    }

    // ---- computing (no lock)

    /// The chain values the part's layer holds, as a recipe over the photo's extent.
    Image recipe(const Part& p) const {
        switch (p.kind) {
            case Part::Kind::photo: return manager->sharedEffects(photo);
            case Part::Kind::look: {
                const auto cube = manager->lutFilter(p.look);
                return cube ? manager->sharedEffects(cube->outputImage(photo)) : Image{};
            }
            case Part::Kind::dust: {
                const auto name = textureName(p.dust);
                if (!name) return {};
                Image overlay = manager->dustImage(*name, false, extent.w, extent.h, FilterManager::kDustAlpha);
                // The preview overlays are kept by name alone: one made for another
                // size would not lie over this photo as the chain lays it.
                if (overlay && overlay.extent() != extent) return {};
                return overlay;
            }
        }
        return {};
    }

    void fill(const Image& recipe, Layer& layer, const IRect& tile) const {
        const IRect rect{extent.x + tile.x, extent.top() - tile.y - tile.h, tile.w, tile.h};
        Evaluator evaluator(space);
        const Tile pixels = evaluator.evaluate(recipe.node(), rect);
        for (int row = tile.y; row < tile.y + tile.h; ++row) {
            const int y = extent.top() - 1 - row;
            const size_t at = size_t(row) * size_t(extent.w) + size_t(tile.x);
            if (layer.packed) {
                previewmix::pack(pixels.row(0, y), pixels.row(1, y), pixels.row(2, y), layer.words() + at, tile.w);
                continue;
            }
            for (int c = 0; c < 4; ++c) previewmix::quantize(pixels.row(c, y), layer.plane(c) + at, tile.w);
        }
    }

    std::shared_ptr<Layer> newLayer(const Part& p) const {
        return std::make_shared<Layer>(extent.w, extent.h, p.kind != Part::Kind::dust);
    }

    /// The part's layer, made now on every core if it is missing. Made
    /// again when a look was forgotten meanwhile.
    LayerPtr ensure(const Part& p) {
        for (;;) {
            uint64_t started = 0;
            std::function<void(const Part&)> hook;
            {
                std::lock_guard lock(mutex);
                if (LayerPtr layer = layerFor(p)) return layer;
                started = generation;
                hook = layerMadeHook;
            }
            const Image r = recipe(p);
            if (!r) return nullptr;
            auto layer = newLayer(p);
            const Grid grid{extent.w, extent.h, kForegroundTile};
            dispatch::parallelFor(grid.count(), [&](int i) { fill(r, *layer, grid.tile(i)); });
            if (hook) hook(p);
            std::lock_guard lock(mutex);
            if (generation != started) continue;
            store(p, layer);
            return layerFor(p);
        }
    }

    // ---- the background

    void kick() {
        {
            std::lock_guard lock(mutex);
            if (warming || stopped || foreground > 0 || nextInOrder >= order.size()) return;
            warming = true;
        }
        dispatch::globalQueue(dispatch::QoS::background).async([self = shared_from_this()] { self->step(); });
    }

    /// One tile of background work, then the next step is queued behind
    /// whatever else is waiting: a preview never waits for more than a tile.
    void step() {
        std::unique_lock lock(mutex);
        if (stopped || foreground > 0) {
            warming = false;
            return;
        }
        if (job && layerFor(job->part)) job.reset();  // a preview needed it first
        while (!job) {
            while (nextInOrder < order.size() && layerFor(order[nextInOrder])) ++nextInOrder;
            // Farther parts are wanted less: when this one does not fit, none does.
            if (nextInOrder >= order.size() || !fits(order[nextInOrder])) {
                warming = false;
                return;
            }
            const Part part = order[nextInOrder++];
            const uint64_t started = generation;
            lock.unlock();
            Image r = recipe(part);
            lock.lock();
            if (stopped) {
                warming = false;
                return;
            }
            if (r && !layerFor(part) && generation == started)
                job = Job{part, started, std::move(r), newLayer(part), Grid{extent.w, extent.h, kBackgroundTile}};
        }
        Job& current = *job;
        const int index = current.nextTile++;
        const Image r = current.recipe;
        const std::shared_ptr<Layer> layer = current.layer;
        const Part part = current.part;
        const uint64_t started = current.generation;
        const bool last = current.nextTile >= current.grid.count();
        const IRect tile = current.grid.tile(index);
        if (last) job.reset();
        lock.unlock();
        fill(r, *layer, tile);
        lock.lock();
        if (last && generation == started) {
            store(part, layer);
            trim({part});
        }
        if (stopped) {
            warming = false;
            return;
        }
        lock.unlock();
        dispatch::globalQueue(dispatch::QoS::background).async([self = shared_from_this()] { self->step(); });
    }
};

PreviewComposer::PreviewComposer(std::shared_ptr<FilterManager> manager, Image photo, size_t budgetBytes)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.manager = std::move(manager);
    s.extent = photo.extent();
    s.space = s.manager->context().options().workingSpace;
    s.budget = budgetBytes;
    s.composable = !photo.empty() && photo.node()->opaque() && !s.extent.isInfinite() && !s.extent.empty();
    s.photo = std::move(photo);
}

PreviewComposer::~PreviewComposer() {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
}

BitmapPtr PreviewComposer::render(const Look& look, Dust dust, double intensity) {
    State& s = *state_;
    if (!s.composable || !std::isfinite(intensity)) return s.manager->applyFilter(look, dust, s.photo, false, intensity);

    const auto hold = holdBackground();

    // Exactly 1 skips the chain's blend; otherwise its fade clamps the strength.
    const float t = intensity == 1.0 ? 1.f : std::clamp(float(intensity), 0.f, 1.f);
    const bool withDust = textureName(dust).has_value();
    // A preview too large for its parts to be kept is rendered whole, as it
    // would be without the composer, rather than holding more than the budget.
    const size_t neededBytes = (t > 0.f ? s.bytesOf(Part{Part::Kind::look, look}) : 0) +
                               (t < 1.f ? s.bytesOf(Part{Part::Kind::photo}) : 0) +
                               (withDust ? s.bytesOf(Part{Part::Kind::dust, FilterType{}, dust}) : 0);
    if (neededBytes > s.budget) return s.manager->applyFilter(look, dust, s.photo, false, intensity);
    const LayerPtr lookLayer = t > 0.f ? s.ensure(Part{Part::Kind::look, look}) : nullptr;
    const LayerPtr photoLayer = t < 1.f ? s.ensure(Part{Part::Kind::photo}) : nullptr;
    const LayerPtr dustLayer = withDust ? s.ensure(Part{Part::Kind::dust, FilterType{}, dust}) : nullptr;
    if ((t > 0.f && !lookLayer) || (t < 1.f && !photoLayer) || (withDust && !dustLayer))
        return s.manager->applyFilter(look, dust, s.photo, false, intensity);
    {
        std::lock_guard lock(s.mutex);
        std::vector<Part> needed{Part{Part::Kind::look, look}, Part{Part::Kind::dust, FilterType{}, dust}};
        if (t < 1.f) needed.push_back(Part{Part::Kind::photo});
        s.trim(needed);
    }

    previewmix::Sources sources;
    if (lookLayer) sources.look = lookLayer->words();
    if (photoLayer) sources.photo = photoLayer->words();
    if (dustLayer)
        for (int c = 0; c < 4; ++c) sources.dust[c] = dustLayer->plane(c);

    auto out = std::make_shared<Bitmap>(s.extent.w, s.extent.h);
    const int w = s.extent.w;
    // The dither pattern repeats every eight rows: its rows, each as long as the photo's.
    std::vector<float> thresholds(size_t(8) * size_t(w));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < w; ++x) thresholds[size_t(y) * size_t(w) + size_t(x)] = ditherThreshold(s.extent.x + x, y);
    const int rowsPerChunk = std::max(1, kMixChunk / std::max(1, w));
    const int chunks = (s.extent.h + rowsPerChunk - 1) / rowsPerChunk;
    dispatch::parallelFor(chunks, [&](int i) {
        for (int row = i * rowsPerChunk; row < std::min(s.extent.h, (i + 1) * rowsPerChunk); ++row) {
            const size_t first = size_t(row) * size_t(w);
            previewmix::Sources at = sources;
            if (at.look) at.look += first;
            if (at.photo) at.photo += first;
            for (int c = 0; c < 4; ++c)
                if (at.dust[c]) at.dust[c] += first;
            const int y = s.extent.top() - 1 - row;  // working-space row, the pattern's anchor
            previewmix::compose(at, t, thresholds.data() + size_t(y & 7) * size_t(w), out->data() + first * 4, w);
        }
    });
    return out;
}

std::shared_ptr<void> PreviewComposer::holdBackground() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->foreground;
    }
    return std::shared_ptr<void>(nullptr, [state = state_](void*) {
        {
            std::lock_guard lock(state->mutex);
            --state->foreground;
        }
        state->kick();
    });
}

void PreviewComposer::warmAround(const Look& look, Dust dust) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->composable) return;
        state_->order = warmingOrder(look, dust, state_->strip);
        state_->nextInOrder = 0;
    }
    state_->kick();
}

void PreviewComposer::setStrip(std::vector<Look> strip) {
    std::lock_guard lock(state_->mutex);
    state_->strip = std::move(strip);
}

void PreviewComposer::forget(const Look& look) {
    std::lock_guard lock(state_->mutex);
    const Part part{Part::Kind::look, look};
    state_->drop(part);
    ++state_->generation;
    if (state_->job && state_->job->part == part) state_->job.reset();
}

void PreviewComposer::setLayerMadeHookForTesting(std::function<void(const Part&)> hook) {
    std::lock_guard lock(state_->mutex);
    state_->layerMadeHook = std::move(hook);
}

bool PreviewComposer::lookReady(const Look& look) const {
    std::lock_guard lock(state_->mutex);
    return state_->looks.count(look) > 0;
}

bool PreviewComposer::dustReady(Dust dust) const {
    std::lock_guard lock(state_->mutex);
    return !textureName(dust) || state_->dusts.count(dust) > 0;
}

bool PreviewComposer::photoReady() const {
    std::lock_guard lock(state_->mutex);
    return state_->photoLayer != nullptr;
}

size_t PreviewComposer::layerBytes() const {
    std::lock_guard lock(state_->mutex);
    return state_->bytes;
}

size_t PreviewComposer::budgetBytes() const { return state_->budget; }

std::vector<PreviewComposer::Part> PreviewComposer::warmingOrder(const Look& look, Dust dust, const std::vector<Look>& strip) {
    const int count = int(strip.size());
    const int at = int(std::find(strip.begin(), strip.end(), look) - strip.begin());
    const int dusts = int(kAllDust.size());
    const int dustAt = int(std::find(kAllDust.begin(), kAllDust.end(), dust) - kAllDust.begin());

    std::vector<Part> order{Part{Part::Kind::photo}, Part{Part::Kind::look, look}};
    auto addDust = [&](int index) {
        const Dust d = kAllDust[size_t(((index % dusts) + dusts) % dusts)];
        const Part p{Part::Kind::dust, FilterType{}, d};
        if (textureName(d) && std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
    };
    auto addLook = [&](int index) {
        if (index >= 0 && index < count) order.push_back(Part{Part::Kind::look, strip[size_t(index)]});
    };
    addDust(dustAt);
    // The strip does not wrap (the arrow keys stop at its ends); the dusts do.
    addLook(at + 1);
    addLook(at - 1);
    addDust(dustAt + 1);
    addDust(dustAt - 1);
    for (int d = 2; d < count; ++d) {
        addLook(at + d);
        addLook(at - d);
    }
    for (int d = 2; d < dusts; ++d) {
        addDust(dustAt + d);
        addDust(dustAt - d);
    }
    return order;
}

}  // namespace brimlux::engine
