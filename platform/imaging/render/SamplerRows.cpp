// SPDX-License-Identifier: MIT
#include "SamplerRows.h"

#include <algorithm>

#include "Evaluator.h"

namespace brimlux::imaging {
namespace {

// Rows read no more go back in runs of this many: giving pages back costs a
// system call and a TLB flush on the other cores each time, too much to pay
// for every band.
constexpr int kReleaseRows = 48;

}  // namespace

void SamplerRows::compute(Evaluator& ev, Window& w, int y0, int y1) {
    if (y1 <= y0) return;
    Tile part = Tile::rowsOf(w.whole, y0, y1);
    ev.evaluateInto(w.node, part);
    heldBytes_ += size_t(y1 - y0) * size_t(w.whole.stride()) * 4 * sizeof(float);
    peakBytes_ = std::max(peakBytes_, heldBytes_);
}

void SamplerRows::release(Window& w, int y0, int y1) {
    if (y1 <= y0) return;
    w.whole.releaseRows(y0, y1);
    heldBytes_ -= size_t(y1 - y0) * size_t(w.whole.stride()) * 4 * sizeof(float);
}

Tile SamplerRows::rows(Evaluator& ev, const NodePtr& node, const IRect& rect) {
    const IRect e = node->extent();
    if (rect.empty() || !e.contains(rect)) return ev.evaluate(node, rect);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w->node == node; });
    if (it == windows_.end()) {
        auto w = std::make_unique<Window>();
        w->node = node;
        w->whole = Tile::reserved(IRect{rect.x, e.y, rect.w, e.h});
        w->lo = w->hi = w->resident = rect.top();
        windows_.push_back(std::move(w));
        it = windows_.end() - 1;
    }
    Window& w = **it;
    const IRect& cols = w.whole.rect();
    if (rect.x != cols.x || rect.w != cols.w) return ev.evaluate(node, rect);
    if (rect.top() <= w.lo || rect.y >= w.hi) {
        // Nothing kept is of use: start again from this request.
        release(w, w.lo, w.resident);
        w.lo = w.hi = w.resident = rect.top();
    }
    if (rect.top() > w.hi) {
        // Rows read no more but not yet given back still hold their values.
        if (rect.top() > w.resident) {
            compute(ev, w, w.resident, rect.top());
            w.resident = rect.top();
        }
        w.hi = rect.top();
    }
    if (rect.y < w.lo) {
        const int from = std::max(cols.y, rect.y - lookahead_);
        compute(ev, w, from, w.lo);
        w.lo = from;
    }
    // Later bands lie lower: rows above this request are read no more.
    w.hi = rect.top();
    if (w.resident - w.hi >= kReleaseRows) {
        release(w, w.hi, w.resident);
        w.resident = w.hi;
    }
    return Tile::rowsOf(w.whole, rect.y, rect.top());
}

}  // namespace brimlux::imaging
