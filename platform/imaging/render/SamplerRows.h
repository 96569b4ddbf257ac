// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Node.h"

namespace brimlux::imaging {

/// The input rows a kernel reads, kept while a render walks down a photo in
/// bands: each row is computed once, when a band first needs it, and given
/// back when the band reading it last is done, so a band's halo costs neither
/// recomputation nor more memory than the rows themselves. Kernels see their
/// input as a view of the kept rows, not a copy. Requests must keep the same
/// columns and move downwards (lower y); any other request is computed afresh.
/// One per thread of a render (a band renderer's stripe); not shared.
class SamplerRows {
public:
    /// Rows computed ahead of a request, so the input's own halo (a blur's)
    /// is computed once per this many rows rather than once per band.
    static constexpr int kLookahead = 16;
    explicit SamplerRows(int lookahead = kLookahead) : lookahead_(lookahead) {}

    /// The pixels of `node` over `rect` (inside the node's extent).
    Tile rows(Evaluator& ev, const NodePtr& node, const IRect& rect);

    /// The most bytes of rows held at once, for accounting.
    size_t peakBytes() const { return peakBytes_; }

private:
    struct Window {
        NodePtr node;
        Tile whole;          // every row of the input over the window's columns, mostly not resident
        int lo = 0, hi = 0;  // rows lo .. hi - 1 are computed and resident
        int resident = 0;    // rows hi .. resident - 1 are read no more but not yet given back
    };
    void compute(Evaluator& ev, Window& w, int y0, int y1);
    void release(Window& w, int y0, int y1);

    int lookahead_;
    std::vector<std::unique_ptr<Window>> windows_;  // nested kernels add windows while one is in use
    size_t heldBytes_ = 0, peakBytes_ = 0;
};

}  // namespace brimlux::imaging
