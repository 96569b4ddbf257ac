// SPDX-License-Identifier: MIT
#include "platform/imaging/render/Evaluator.h"

#include <unordered_map>

#include "platform/imaging/render/SamplerRows.h"

namespace brimlux::imaging {
namespace {

// Pixels per fused chunk: 256 px × 4 planes × 4 bytes = 4 KiB a stage, so a
// chain of a few stages stays in L1 while it runs.
constexpr int kChunk = 256;

// Where a step finds one of its inputs: run() reads tile when it is set and scratch otherwise.
struct Slot {
    const Tile* tile = nullptr;  // a materialised region input
    int scratch = -1;            // or an intermediate chunk buffer
};

struct Step {
    const Node* node;
    std::vector<Slot> inputs;
    int outScratch;  // -1: the output tile
};

// Flattens the pointwise stages under a root into steps in dependency order, then replays them
// chunk by chunk. Region nodes end the walk: the constructor renders each over the whole
// rectangle, so run() only reads finished tiles.
class FusedProgram {
public:
    FusedProgram(Evaluator& ev, const NodePtr& root, const IRect& rect) : ev_(ev), rect_(rect) { build(root, true); }

    void run(Tile& out) {
        // Every chunk overwrites the same buffers. Plane c of buffer s starts at (4s + c) · 256,
        // so blue of buffer 1 is at 1536.
        std::vector<float> scratch(size_t(scratchCount_) * 4 * kChunk);
        std::vector<ConstPixelSpan> ins;
        for (int y = rect_.y; y < rect_.top(); ++y) {
            for (int x0 = 0; x0 < rect_.w; x0 += kChunk) {
                // A row 600 pixels wide runs as chunks of 256, 256 and 88.
                const int count = std::min(kChunk, rect_.w - x0);
                for (const Step& step : steps_) {
                    ins.clear();
                    for (const Slot& s : step.inputs) {
                        ConstPixelSpan span;
                        for (int c = 0; c < 4; ++c)
                            span.c[c] = s.tile ? s.tile->row(c, y) + x0 : scratch.data() + (size_t(s.scratch) * 4 + c) * kChunk;
                        ins.push_back(span);
                    }
                    PixelSpan o;
                    for (int c = 0; c < 4; ++c)
                        o.c[c] = step.outScratch < 0 ? out.row(c, y) + x0
                                                     : scratch.data() + (size_t(step.outScratch) * 4 + c) * kChunk;
                    o.x = rect_.x + x0;
                    o.y = y;
                    o.count = count;
                    step.node->evalSpan(ev_, ins.data(), o);
                }
            }
        }
    }

private:
    Slot build(const NodePtr& node, bool isRoot) {
        // A node reached along two paths reuses its first slot, so it is evaluated once and not
        // once per consumer.
        if (auto it = memo_.find(node.get()); it != memo_.end()) return it->second;
        Slot slot;
        if (node->kind() == Node::Kind::region) {
            // Held by pointer, because slots keep the tile's address while leaves_ may still grow.
            leaves_.push_back(std::make_unique<Tile>(rect_));
            ev_.evaluateInto(node, *leaves_.back());
            slot.tile = leaves_.back().get();
        } else {
            // Each intermediate node keeps a buffer of its own, so no step overwrites values that
            // a later one still reads.
            Step step{node.get(), {}, isRoot ? -1 : scratchCount_++};
            for (const NodePtr& in : node->inputs()) step.inputs.push_back(build(in, false));
            slot.scratch = step.outScratch;
            // Pushed only after the inputs have pushed theirs; run() relies on this order.
            steps_.push_back(std::move(step));
        }
        memo_[node.get()] = slot;
        return slot;
    }

    Evaluator& ev_;
    IRect rect_;
    std::vector<std::unique_ptr<Tile>> leaves_;
    std::vector<Step> steps_;
    std::unordered_map<const Node*, Slot> memo_;
    int scratchCount_ = 0;
};

}  // namespace

Tile Evaluator::evaluate(const NodePtr& node, IRect rect) {
    Tile out(rect);
    evaluateInto(node, out);
    return out;
}

Tile Evaluator::evaluateSampler(const NodePtr& node, IRect rect) {
    if (samplerRows_) return samplerRows_->rows(*this, node, rect);
    return evaluate(node, rect);
}

// A region node renders straight into `out`. Any other node becomes the root of a fused program,
// whose region leaves come back through here over the same rectangle.
void Evaluator::evaluateInto(const NodePtr& node, Tile& out) {
    if (out.rect().empty()) return;
    if (node->kind() == Node::Kind::region) {
        node->renderRegion(*this, out);
        return;
    }
    FusedProgram(*this, node, out.rect()).run(out);
}

}  // namespace brimlux::imaging
