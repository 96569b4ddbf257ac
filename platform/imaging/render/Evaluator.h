// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/render/Node.h"

namespace brimlux::imaging {

class SamplerRows;

/// Evaluates a recipe over one region on the calling thread. Consecutive
/// pointwise stages are fused: they run together over short row chunks that
/// stay in the L1 cache, and only region stages (blurs, resampling, kernels)
/// materialise their inputs. One evaluator per tile; it is not shared.
class Evaluator {
public:
    explicit Evaluator(WorkingSpace space) : space_(space) {}

    WorkingSpace workingSpace() const { return space_; }

    /// The pixels of `node` over `rect`; pixels outside the node's extent are transparent.
    Tile evaluate(const NodePtr& node, IRect rect);
    void evaluateInto(const NodePtr& node, Tile& out);

    /// What a kernel samples: `evaluate`, or a view of rows kept across the
    /// bands of a streamed render when one gave this evaluator its store.
    Tile evaluateSampler(const NodePtr& node, IRect rect);
    void setSamplerRows(SamplerRows* rows) { samplerRows_ = rows; }

private:
    WorkingSpace space_;
    SamplerRows* samplerRows_ = nullptr;
};

}  // namespace brimlux::imaging
