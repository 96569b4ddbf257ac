// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <memory>

#include "platform/imaging/ContactSheet.h"

namespace brimlux::imaging {
namespace {

// Every pixel gets alpha 255, so its bytes are the same premultiplied or not, and the tests can
// look for the exact colour again on the sheet.
BitmapPtr solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    auto bitmap = std::make_shared<Bitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bitmap->pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return bitmap;
}

// The match is exact and includes alpha, so a pixel that is blended or left translucent fails.
bool isColour(const Bitmap& b, int x, int y, uint8_t r, uint8_t g, uint8_t bl) {
    const uint8_t* p = b.pixel(x, y);
    return p[0] == r && p[1] == g && p[2] == bl && p[3] == 255;
}

TEST(ContactSheet, LaysOutTilesOfMixedAspectInColumnsAndRows) {
    ContactSheetLayout layout;
    layout.columns = 2;
    layout.padding = 4;
    layout.labelScale = 1;
    layout.labelGap = 2;
    layout.background = {10, 10, 10, 255};
    const std::vector<ContactSheetTile> tiles = {
        {solid(40, 20, 200, 0, 0), "wide"},
        {solid(10, 30, 0, 200, 0), "tall\nx"},
        {solid(30, 30, 0, 0, 200), ""},
    };
    auto sheet = makeContactSheet(tiles, layout);
    ASSERT_TRUE(sheet.ok()) << sheet.error();

    // A column is as wide as its widest picture or label. "wide" is narrower than its 40-pixel
    // picture, but "tall" is 4 * 6 - 1 = 23 wide against a picture of 10, so column1 is 23.
    const int column0 = 40, column1 = std::max(10, labelWidth("tall\nx", 1));
    // The first row is its tallest picture, the gap and a two-line label: 30 + 2 + 20 = 52. The
    // second row has no label text and so no gap either.
    const int row0 = 30 + 2 + labelHeight("tall\nx", 1), row1 = 30;
    EXPECT_EQ(sheet->width(), 4 + column0 + 4 + column1 + 4);
    EXPECT_EQ(sheet->height(), 4 + row0 + 4 + row1 + 4);

    // The wide tile sits centred in a row made tall by its neighbour.
    EXPECT_TRUE(isColour(*sheet, 4, 4 + 5, 200, 0, 0));
    // The 20-pixel picture in a 30-pixel row starts 5 down. Its far corner is checked here, and
    // the background just above its top edge next.
    EXPECT_TRUE(isColour(*sheet, 4 + 39, 4 + 5 + 19, 200, 0, 0));
    EXPECT_TRUE(isColour(*sheet, 4, 4 + 4, 10, 10, 10));
    // The tall tile is centred in its column.
    const int tallLeft = 4 + column0 + 4 + (column1 - 10) / 2;
    // tallLeft is 4 + 40 + 4 + 13 / 2 = 54, the odd pixel being dropped by the integer division.
    EXPECT_TRUE(isColour(*sheet, tallLeft, 4, 0, 200, 0));
    EXPECT_TRUE(isColour(*sheet, tallLeft + 9, 4 + 29, 0, 200, 0));
    // The third tile starts the second row, centred in the first column.
    const int secondRow = 4 + row0 + 4;
    // The 30-pixel picture leaves 10 of the 40 columns, 5 on either side, so x = 9 is picture and
    // x = 8 is still background.
    EXPECT_TRUE(isColour(*sheet, 4 + 5, secondRow, 0, 0, 200));
    EXPECT_TRUE(isColour(*sheet, 4 + 4, secondRow, 10, 10, 10));
    // Something was written under the first picture: its label.
    bool labelled = false;
    for (int y = 4 + 30; y < 4 + row0; ++y)
        for (int x = 4; x < 4 + column0; ++x) labelled |= !isColour(*sheet, x, y, 10, 10, 10);
    EXPECT_TRUE(labelled);
}

TEST(ContactSheet, TranslucentTilesShowTheBackground) {
    auto half = std::make_shared<Bitmap>(2, 2);
    for (int i = 0; i < 4; ++i) {
        uint8_t* p = half->data() + 4 * i;
        p[0] = 100, p[1] = 0, p[2] = 0, p[3] = 128;  // premultiplied
    }
    ContactSheetLayout layout;
    layout.padding = 1;
    layout.background = {0, 0, 200, 255};
    auto sheet = makeContactSheet({{half, ""}}, layout);
    ASSERT_TRUE(sheet.ok()) << sheet.error();
    const uint8_t* p = sheet->pixel(1, 1);
    // Premultiplied source-over adds the source to 127/255 of the background: red stays 100 + 0,
    // blue becomes 200 * 127 / 255, about 99. Scaling by alpha a second time would halve the red.
    EXPECT_EQ(p[0], 100);
    EXPECT_NEAR(p[2], 200 * 127 / 255, 1);
    EXPECT_EQ(p[3], 255);
}

TEST(ContactSheet, RefusesMissingPicturesNamingTheTile) {
    ContactSheetLayout layout;
    auto none = makeContactSheet({}, layout);
    EXPECT_FALSE(none.ok());
    auto missing = makeContactSheet({{solid(4, 4, 1, 1, 1), "one"}, {nullptr, "L7 Mist"}}, layout);
    ASSERT_FALSE(missing.ok());
    // The message counts tiles from 1, so the null picture at index 1 is tile 2. The valid first
    // tile shows that the right one is named.
    EXPECT_NE(missing.error().find("tile 2 (L7 Mist)"), std::string::npos) << missing.error();
}

TEST(ContactSheet, DrawsTheTitleAboveTheGrid) {
    ContactSheetLayout layout;
    layout.padding = 2;
    layout.labelScale = 1;
    layout.title = "Looks";
    auto titled = makeContactSheet({{solid(8, 8, 255, 255, 255), ""}}, layout);
    layout.title.clear();
    auto plain = makeContactSheet({{solid(8, 8, 255, 255, 255), ""}}, layout);
    ASSERT_TRUE(titled.ok() && plain.ok());
    // Only the title differs between the sheets, so the extra height is the title block: text at
    // scale 2, twice the label scale, and one padding of 2.
    EXPECT_EQ(titled->height(), plain->height() + labelHeight("Looks", 2) + 2);
    // The title is wider than the 8-pixel tile, so the sheet has to grow to fit it with padding on
    // both sides.
    EXPECT_GE(titled->width(), labelWidth("Looks", 2) + 4);
}

}  // namespace
}  // namespace brimlux::imaging
