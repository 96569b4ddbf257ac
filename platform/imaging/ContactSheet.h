// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/LabelFont.h"
#include "platform/imaging/Result.h"

namespace brimlux::imaging {

/// One picture on a contact sheet and the text under it ('\n' for more lines).
struct ContactSheetTile {
    BitmapPtr image;
    std::string label;
};

struct ContactSheetLayout {
    int columns = 6;
    int padding = 16;    // around the sheet and between cells, pixels
    int labelScale = 2;  // integer scale of the label font
    int labelGap = 6;    // between a picture and its label
    std::string title;   // drawn above the grid when not empty
    LabelColour background{24, 24, 26, 255};
    LabelColour labelColour{225, 225, 225, 255};
    LabelColour titleColour{255, 255, 255, 255};
};

/// Lays tiles out in rows, left to right: every cell of a column is as wide
/// as the column's widest picture, every cell of a row as tall as the row's
/// tallest picture plus its longest label, and pictures of any aspect sit
/// centred in their cells with the label centred beneath. The sheet is
/// opaque; translucent pictures show the background through.
Result<Bitmap> makeContactSheet(const std::vector<ContactSheetTile>& tiles, const ContactSheetLayout& layout);

}  // namespace brimlux::imaging
