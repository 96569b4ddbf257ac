// SPDX-License-Identifier: MIT
// A stage that runs a parallel loop of its own inside a band render.
#include <atomic>
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "platform/dispatch/Parallel.h"
#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/Node.h"
#include "tests/imaging/render/RenderSupport.h"

namespace brimlux::test {
namespace {

using namespace imaging;

/// Passes its input through, a parallel loop over its rows; counts the times a
/// thread waiting in that loop was handed the work of another band, which the
/// band render waits on and which can wait on it in turn.
class NestedLoopNode final : public Node {
public:
    explicit NestedLoopNode(NodePtr input) : Node(Kind::region, input->extent(), {input}, input->opaque()) {}
    const char* name() const override { return "nestedLoop"; }

    void renderRegion(Evaluator& ev, Tile& out) const override {
        if (waiting_) ++reentered;
        const Tile in = ev.evaluate(inputs()[0], out.rect());
        const IRect r = out.rect();
        waiting_ = true;
        dispatch::parallelFor(r.h, [&](int i) {
            for (int c = 0; c < 4; ++c) std::copy_n(in.row(c, r.y + i), r.w, out.row(c, r.y + i));
        });
        waiting_ = false;
    }

    mutable std::atomic<int> reentered{0};

private:
    static thread_local bool waiting_;
};

thread_local bool NestedLoopNode::waiting_ = false;

// Up to four times as many band workers as the machine has cores, so the pool
// holds workers not yet started while a band's loop waits.
TEST(NestedParallel, ABandsOwnParallelLoopNeitherDeadlocksNorRunsAnotherBand) {
    const Image photo = Image::fromBitmap(photoLike(1280, 480));
    auto node = std::make_shared<NestedLoopNode>(photo.node());
    const Image nested(node);
    for (int threads : {2, 4 * tbb::this_task_arena::max_concurrency()}) {
        SCOPED_TRACE(threads);
        const Context context = deviceContext(0, threads);
        std::vector<uint8_t> plain, looped;
        auto collect = [](std::vector<uint8_t>& into) {
            return [&into](const Bitmap& band, int) {
                for (int y = 0; y < band.height(); ++y) into.insert(into.end(), band.row(y), band.row(y) + band.width() * 4);
                return true;
            };
        };
        ASSERT_TRUE(context.renderBands(photo, photo.extent(), 16, collect(plain)));
        // A band worker that a waiting loop picks up usually waits in turn for
        // the stripe that loop belongs to, and the render never ends. Without
        // isolation about one render in six hangs here: twenty of them.
        for (int round = 0; round < 20; ++round) {
            looped.clear();
            ASSERT_TRUE(context.renderBands(nested, nested.extent(), 16, collect(looped)));
            ASSERT_EQ(looped, plain) << "round " << round;
        }
        EXPECT_EQ(node->reentered, 0);
    }
}

}  // namespace
}  // namespace brimlux::test
