// SPDX-License-Identifier: MIT
#include "platform/imaging/ContactSheet.h"

#include <algorithm>

namespace brimlux::imaging {
namespace {

// Composes pictures and their labels into one opaque bitmap in two passes. The first measures each
// column's width and each row's picture and label heights, which fix the sheet's size; the second
// walks the same grid and draws. Both must add up the same sums, because place does not clip to
// the sheet. The background has to be filled before anything is drawn, since a new bitmap's pixels
// are unset and pictures are blended with what lies beneath.
void fill(Bitmap& sheet, LabelColour c) {
    uint8_t* p = sheet.data();
    for (size_t i = 0; i < sheet.byteSize(); i += 4) {
        p[i] = c.r;
        p[i + 1] = c.g;
        p[i + 2] = c.b;
        p[i + 3] = 255;
    }
}

/// Premultiplied source over the opaque sheet.
void place(Bitmap& sheet, const Bitmap& image, int left, int top) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const uint8_t* s = image.pixel(x, y);
            uint8_t* d = sheet.pixel(left + x, top + y);
            const int keep = 255 - s[3];
            // Adding 127 rounds the division to nearest. A half-covered white pixel (colour 128,
            // alpha 128) over 24 gives 128 + (24 * 127 + 127) / 255 = 140. The sheet's alpha is
            // left at the 255 that fill wrote.
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(std::min(255, s[c] + (d[c] * keep + 127) / 255));
        }
    }
}

}  // namespace

Result<Bitmap> makeContactSheet(const std::vector<ContactSheetTile>& tiles, const ContactSheetLayout& layout) {
    if (tiles.empty()) return Result<Bitmap>::failure("contact sheet: no tiles");
    if (layout.columns < 1) return Result<Bitmap>::failure("contact sheet: columns must be at least 1");
    // Checked up front because both passes dereference every image. The message counts tiles from
    // 1.
    for (size_t i = 0; i < tiles.size(); ++i)
        if (!tiles[i].image || tiles[i].image->empty())
            return Result<Bitmap>::failure("contact sheet: tile " + std::to_string(i + 1) + " (" + tiles[i].label +
                                           ") has no picture");

    // Fewer tiles than columns narrow the grid, so no column is without a tile.
    const int columns = std::min<int>(layout.columns, int(tiles.size()));
    // Rounds up so a partly filled last row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const int rows = int((tiles.size() + size_t(columns) - 1) / size_t(columns));
    const int pad = std::max(layout.padding, 0);
    const int scale = std::max(layout.labelScale, 1);

    std::vector<int> columnWidth(size_t(columns), 0), pictureHeight(size_t(rows), 0), labelBlock(size_t(rows), 0);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const size_t column = i % size_t(columns), row = i / size_t(columns);
        const int textWidth = tiles[i].label.empty() ? 0 : labelWidth(tiles[i].label, scale);
        // A label wider than the column's pictures widens the column too, which keeps it clear of
        // its neighbours.
        columnWidth[column] = std::max({columnWidth[column], tiles[i].image->width(), textWidth});
        pictureHeight[row] = std::max(pictureHeight[row], tiles[i].image->height());
        // The gap is counted only with a label, so a row without labels reserves no space beneath
        // its pictures.
        if (!tiles[i].label.empty())
            labelBlock[row] = std::max(labelBlock[row], layout.labelGap + labelHeight(tiles[i].label, scale));
    }

    const int titleScale = scale + 1;
    const int titleBlock = layout.title.empty() ? 0 : labelHeight(layout.title, titleScale) + pad;
    // Starts with the leading padding; each column or row then adds its own size and the padding
    // after it. Columns of 100 and 80 with padding 16 make 16 + 116 + 96 = 228.
    int width = pad, height = pad + titleBlock;
    for (int w : columnWidth) width += w + pad;
    for (int r = 0; r < rows; ++r) height += pictureHeight[size_t(r)] + labelBlock[size_t(r)] + pad;
    // A title wider than the grid widens the sheet; the grid itself stays at the left.
    width = std::max(width, 2 * pad + (layout.title.empty() ? 0 : labelWidth(layout.title, titleScale)));

    Bitmap sheet(width, height);
    fill(sheet, layout.background);
    if (!layout.title.empty()) drawLabel(sheet, pad, pad, layout.title, titleScale, layout.titleColour);

    int top = pad + titleBlock;
    for (int r = 0; r < rows; ++r) {
        int left = pad;
        for (int c = 0; c < columns; ++c) {
            const size_t i = size_t(r) * size_t(columns) + size_t(c);
            if (i >= tiles.size()) break;
            const Bitmap& image = *tiles[i].image;
            const int cellWidth = columnWidth[size_t(c)];
            // The cell sizes are maxima over these same images, so neither offset is negative. An
            // odd spare pixel falls to the right or below.
            place(sheet, image, left + (cellWidth - image.width()) / 2, top + (pictureHeight[size_t(r)] - image.height()) / 2);
            if (!tiles[i].label.empty()) {
                // Each line centred on its own, so a short category sits under a long name.
                int lineTop = top + pictureHeight[size_t(r)] + layout.labelGap;
                size_t start = 0;
                // The <= lets a label ending in a newline give one last empty line; the loop ends
                // because start then passes the size.
                while (start <= tiles[i].label.size()) {
                    size_t end = tiles[i].label.find('\n', start);
                    if (end == std::string::npos) end = tiles[i].label.size();
                    const std::string line = tiles[i].label.substr(start, end - start);
                    drawLabel(sheet, left + (cellWidth - labelWidth(line, scale)) / 2, lineTop, line, scale, layout.labelColour);
                    lineTop += label_font::kLineHeight * scale;
                    start = end + 1;
                }
            }
            left += cellWidth + pad;
        }
        // Advances by the sum used for the sheet's height, so a short label in a row still leaves
        // room for the row's tallest.
        top += pictureHeight[size_t(r)] + labelBlock[size_t(r)] + pad;
    }
    return sheet;
}

}  // namespace brimlux::imaging
