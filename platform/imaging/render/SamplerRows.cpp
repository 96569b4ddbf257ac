// SPDX-License-Identifier: MIT
#include "platform/imaging/render/SamplerRows.h"

#include <algorithm>

#include "platform/imaging/render/Evaluator.h"

namespace brimlux::imaging {
namespace {

size_t ringBytes(const Tile& ring) { return size_t(ring.rect().h / 2) * size_t(ring.stride()) * 4 * sizeof(float); }

}  // namespace

void SamplerRows::account(ptrdiff_t bytes) {
    heldBytes_ = size_t(ptrdiff_t(heldBytes_) + bytes);
    peakBytes_ = std::max(peakBytes_, heldBytes_);
}

Tile SamplerRows::view(const Window& w, int y0, int y1) const {
    const int origin = w.node->extent().y;
    const int slot = (y0 - origin) % w.capacity;
    Tile t = Tile::rowsOf(const_cast<Tile&>(w.ring), slot, slot + (y1 - y0));
    t.shift(0, y0 - slot);
    return t;
}

void SamplerRows::compute(Evaluator& ev, Window& w, int y0, int y1) {
    // Top down in pieces no taller than the look-ahead's double: what the
    // input reads for a piece (its own halo included) stays about that tall,
    // which bounds the rings of the inputs below, whatever this request's height.
    const int piece = std::max(1, 2 * lookahead_);
    for (int top = y1; top > y0; top -= piece) {
        Tile part = view(w, std::max(y0, top - piece), top);
        ev.evaluateInto(w.node, part);
    }
}

bool SamplerRows::reserve(Window& w, int rows) {
    if (rows <= w.capacity) return true;
    Tile ring = Tile::mirroredRing(w.ring.rect().x, w.ring.rect().w, rows);
    if (ring.rect().empty()) return false;
    Window grown{w.node, std::move(ring), 0, w.lo, w.hi, w.valid};
    grown.capacity = grown.ring.rect().h / 2;
    if (w.valid > w.lo) {
        const Tile from = view(w, w.lo, w.valid);
        Tile to = view(grown, w.lo, w.valid);
        for (int c = 0; c < 4; ++c)
            for (int y = w.lo; y < w.valid; ++y) std::copy(from.row(c, y), from.row(c, y) + from.stride(), to.row(c, y));
    }
    account(ptrdiff_t(ringBytes(grown.ring)) - ptrdiff_t(ringBytes(w.ring)));
    w = std::move(grown);
    return true;
}

Tile SamplerRows::rows(Evaluator& ev, const NodePtr& node, const IRect& rect) {
    const IRect e = node->extent();
    if (rect.empty() || !e.contains(rect)) return ev.evaluate(node, rect);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->node == node; });
    if (it == windows_.end()) {
        auto w = std::make_unique<Window>();
        w->node = node;
        w->ring = Tile::mirroredRing(rect.x, rect.w, rect.h + lookahead_);
        if (w->ring.rect().empty()) return ev.evaluate(node, rect);
        w->capacity = w->ring.rect().h / 2;
        w->lo = w->hi = w->valid = rect.top();
        account(ptrdiff_t(ringBytes(w->ring)));
        windows_.push_back(std::move(w));
        it = windows_.end() - 1;
    }
    Window& w = **it;
    const IRect& cols = w.ring.rect();
    if (rect.x != cols.x || rect.w != cols.w) return ev.evaluate(node, rect);
    if (rect.top() <= w.lo || rect.y >= w.hi) w.lo = w.hi = w.valid = rect.top();  // nothing kept is of use
    // What is kept after this request: rows from `lo` (computed ahead when the
    // request reaches below what is kept) up to the request's top.
    const int lo = rect.y < w.lo ? std::max(e.y, rect.y - lookahead_) : w.lo;
    if (!reserve(w, rect.top() - lo)) return ev.evaluate(node, rect);
    if (rect.top() > w.valid) {
        compute(ev, w, w.valid, rect.top());
        w.valid = rect.top();
    }
    compute(ev, w, lo, w.lo);
    w.lo = lo;
    // Later bands lie lower: rows above this request are read no more, and
    // the rows computed below overwrote those a ring's height above them.
    w.hi = rect.top();
    w.valid = std::min(w.valid, w.lo + w.capacity);
    return view(w, rect.y, rect.top());
}

}  // namespace brimlux::imaging
