// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/imaging/Bitmap.h"

namespace brimlux::imaging {

/// A straight (not premultiplied) colour for labels.
struct LabelColour {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// A tiny built-in bitmap font for labelling images without a font library:
/// ASCII letters, digits and common punctuation on a 5 × 9 grid (7 rows above
/// the baseline, 2 below for descenders), drawn at an integer scale. Other
/// characters show as '?'; '\n' starts a new line.
namespace label_font {
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 9;
inline constexpr int kAdvance = 6;      // glyph plus one column of space
inline constexpr int kLineHeight = 11;  // glyph plus two rows of space
}  // namespace label_font

/// Width in pixels of the widest line of `text` at `scale`.
int labelWidth(std::string_view text, int scale);
/// Height in pixels of all lines of `text` at `scale`.
int labelHeight(std::string_view text, int scale);

/// Draws `text` with its top-left corner at (x, y) (rows from the top),
/// blending over what is there; parts outside the bitmap are clipped.
void drawLabel(Bitmap& target, int x, int y, std::string_view text, int scale, LabelColour colour);

}  // namespace brimlux::imaging
