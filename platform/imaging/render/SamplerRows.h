// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/imaging/render/Node.h"

namespace brimlux::imaging {

/// The input rows a kernel reads, kept while a render walks down a photo in
/// bands: each row is computed once, when a band first needs it, and kept
/// until the rows below it take its place, so a band's halo costs neither
/// recomputation nor more memory than the rows themselves. The rows live in a
/// ring (Tile::mirroredRing) sized by the tallest request: the same pages serve
/// the whole photo, with no page faults after the first rows. Kernels see their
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
        Tile ring;           // its rows, Tile::mirroredRing
        int capacity = 0;    // rows the ring holds
        int lo = 0, hi = 0;  // rows lo .. hi - 1 are computed and still read
        int valid = 0;       // rows hi .. valid - 1 are read no more but still hold their values
    };
    Tile view(const Window& w, int y0, int y1) const;
    void compute(Evaluator& ev, Window& w, int y0, int y1);
    /// Makes room for `rows` rows, keeping those computed.
    bool reserve(Window& w, int rows);
    void account(ptrdiff_t bytes);

    int lookahead_;
    std::vector<std::unique_ptr<Window>> windows_;  // nested kernels add windows while one is in use
    size_t heldBytes_ = 0, peakBytes_ = 0;
};

}  // namespace brimlux::imaging
