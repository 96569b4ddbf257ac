// SPDX-License-Identifier: MIT
// Rows kept from band to band live in a ring whose memory every later row
// reuses: whatever a request looks like (taller than the ring, reaching back
// above what was kept, starting afresh), each view must hold exactly the rows
// a fresh evaluation gives, never a row left in its slot by an earlier one.
#include <gtest/gtest.h>
#include <vector>

#include "platform/imaging/render/Evaluator.h"
#include "platform/imaging/render/SamplerRows.h"
#include "tests/imaging/render/RenderSupport.h"

namespace brimlux::imaging {
namespace {

struct Request {
    int y, h;
};

/// Requests walking down a photo of `height` rows: each `step` rows lower, `h` rows tall.
std::vector<Request> walkDown(int height, int step, int h) {
    std::vector<Request> out;
    for (int top = height; top - h >= 0; top -= step) out.push_back({top - h, h});
    return out;
}

TEST(SamplerRows, EveryViewHoldsTheRowsAFreshEvaluationGives) {
    const int w = 37, height = 900;
    const Image photo = Image::fromBitmap(test::photoLike(w, height, 3));
    const IRect cols{0, 0, w, height};
    std::vector<Request> tallerLater = walkDown(height, 16, 20);
    for (Request r : walkDown(500, 16, 200)) tallerLater.push_back(r);  // starts afresh higher up, in a grown ring
    std::vector<Request> varying;
    for (int top = height, i = 0; top > 130; top -= 7 + (i % 3) * 11, ++i)
        varying.push_back({top - (i % 4 == 3 ? 130 : 9), i % 4 == 3 ? 130 : 9});
    std::vector<Request> reachingBack;
    for (int top = height - 40; top > 60; top -= 16) {
        reachingBack.push_back({top - 30, 30});
        reachingBack.push_back({top - 24, 28});  // above the last request's top: rows read before, maybe overwritten
    }
    struct Case {
        const char* name;
        std::vector<Request> requests;
        int lookahead;
    };
    const Case cases[] = {
        {"bands of 16 reading 40", walkDown(height, 16, 40), 16},
        {"one row at a time", walkDown(height, 1, 1), 16},
        {"taller later", tallerLater, 16},
        {"heights varying", varying, 8},
        {"reaching back up", reachingBack, 16},
        {"no look-ahead", walkDown(height, 5, 12), 0},
        // The second request's rows overwrite the first's top rows; the third,
        // taller than the ring, makes it grow while reaching up into them.
        {"grown after rows were overwritten", {{860, 30}, {830, 20}, {815, 70}, {700, 16}}, 16},
    };
    for (const Case& c : cases) {
        SamplerRows kept(c.lookahead);
        Evaluator ev(WorkingSpace::deviceRGB);
        for (const Request& q : c.requests) {
            const IRect rect{cols.x, q.y, w, q.h};
            const Tile got = kept.rows(ev, photo.node(), rect);
            const Tile want = ev.evaluate(photo.node(), rect);
            ASSERT_EQ(got.rect(), rect) << c.name;
            bool same = true;
            for (int ch = 0; ch < 4 && same; ++ch)
                for (int y = rect.y; y < rect.top() && same; ++y)
                    same = std::equal(want.row(ch, y), want.row(ch, y) + w, got.row(ch, y));
            ASSERT_TRUE(same) << c.name << ": rows " << q.y << " .. " << q.y + q.h - 1;
        }
        EXPECT_GT(kept.peakBytes(), 0u) << c.name;
    }
}

}  // namespace
}  // namespace brimlux::imaging
