// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/imaging/LabelFont.h"

namespace brimlux::imaging {
namespace {

// Every fourth byte is alpha and set to 255, the rest are 0: opaque black, on which any drawn
// pixel stands out.
Bitmap blackCanvas(int w, int h) {
    Bitmap b(w, h);
    for (size_t i = 0; i < b.byteSize(); ++i) b.data()[i] = (i % 4 == 3) ? 255 : 0;
    return b;
}

// Looks at the first channel only, which is enough for the greys drawn here.
int litPixels(const Bitmap& b) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += b.pixel(x, y)[0] > 0;
    return n;
}

TEST(LabelFont, MeasuresLinesAndScale) {
    struct Case {
        const char* text;
        int scale, width, height;
    };
    // A character takes 6 pixels, less the gap after the last: "L12" at scale 2 is (3 * 6 - 1) * 2
    // = 34. The widest line sets the width. Lines before the last add 11 to the height and the
    // last adds 9, so empty text still has the height of one line.
    const Case cases[] = {
        {"L", 1, 5, 9}, {"L12", 2, (3 * 6 - 1) * 2, 9 * 2},     {"Nature\nL5", 1, 6 * 6 - 1, 11 + 9},
        {"", 3, 0, 27}, {"\xC3\xA9t\xC3\xA9", 1, 3 * 6 - 1, 9},  // two-byte characters count once
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labelWidth(c.text, c.scale), c.width) << c.text;
        EXPECT_EQ(labelHeight(c.text, c.scale), c.height) << c.text;
    }
}

TEST(LabelFont, DrawsTheGlyphShapeAtThePosition) {
    Bitmap canvas = blackCanvas(9, 12);
    drawLabel(canvas, 2, 1, "T", 1, {255, 255, 255, 255});
    // "T": a full top bar, then the middle column down to the baseline.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 12; ++y) {
            // Drawn at (2, 1), the bar fills the five columns from 2 to 6, and the stem is the
            // middle one, 2 + 2 = 4.
            const bool bar = y == 1 && x >= 2 && x <= 6;
            const bool stem = x == 4 && y >= 1 && y <= 7;
            EXPECT_EQ(canvas.pixel(x, y)[0], (bar || stem) ? 255 : 0) << x << "," << y;
        }
}

TEST(LabelFont, ScalesEveryCellToASquareBlock) {
    Bitmap one = blackCanvas(40, 40), three = blackCanvas(40, 40);
    drawLabel(one, 0, 0, "g8", 1, {200, 200, 200, 255});
    drawLabel(three, 0, 0, "g8", 3, {200, 200, 200, 255});
    // Without this, two blank canvases would satisfy the next check, as 0 is 9 times 0.
    EXPECT_GT(litPixels(one), 0);
    // Each cell becomes 3 by 3 pixels. At scale 3 the text is 33 by 27 and fits the canvas, so
    // clipping takes nothing from the count.
    EXPECT_EQ(litPixels(three), 9 * litPixels(one));
}

TEST(LabelFont, UnknownCharactersShowAsQuestionMarks) {
    Bitmap unknown = blackCanvas(8, 10), question = blackCanvas(8, 10);
    // The three bytes are one character and must give one question mark, not three.
    drawLabel(unknown, 0, 0, "\xE2\x80\x94", 1, {255, 255, 255, 255});  // an em dash
    drawLabel(question, 0, 0, "?", 1, {255, 255, 255, 255});
    EXPECT_TRUE(std::equal(unknown.data(), unknown.data() + unknown.byteSize(), question.data()));
}

TEST(LabelFont, ClipsAtTheEdgesAndBlendsTranslucentColour) {
    Bitmap canvas = blackCanvas(6, 6);
    drawLabel(canvas, -3, -4, "WW\nWW", 2, {255, 255, 255, 128});  // mostly outside: must not write there
    int half = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint8_t v = canvas.pixel(x, y)[0];
            // White at alpha 128 over black gives 128. A pixel blended twice would come out
            // brighter and fail.
            EXPECT_TRUE(v == 0 || v == 128) << int(v);
            half += v == 128;
            EXPECT_EQ(canvas.pixel(x, y)[3], 255);
        }
    // Some of the text must land inside, or clipping everything would pass as well.
    EXPECT_GT(half, 0);
}

}  // namespace
}  // namespace brimlux::imaging
