// SPDX-License-Identifier: MIT
#include "platform/imaging/LabelFont.h"

#include <algorithm>
#include <array>

namespace brimlux::imaging {
namespace {

using namespace label_font;

// Turns text into pixels from glyphs drawn as strings of cells. At compile time the drawings are
// packed into a table of row bit masks indexed by ASCII code, and drawing looks glyphs up there
// and blends each inked cell into the bitmap as a square of scale by scale pixels. Measuring and
// drawing share one line splitter, one rule for what counts as a character and the same advance
// and line height, so a measured label matches what is drawn. A change to any of these has to
// reach both sides. Nothing here changes after start-up except the caller's bitmap.
struct GlyphDrawing {
    char character;
    const char* rows;  // up to 9 rows of 5 cells, '#' ink, '.' paper, separated by spaces
};

// Drawn as they look; rows 1–7 stand on the baseline, rows 8–9 hang below.
constexpr GlyphDrawing kDrawings[] = {
    {'A', ".###. #...# #...# ##### #...# #...# #...#"},
    {'B', "####. #...# #...# ####. #...# #...# ####."},
    {'C', ".###. #...# #.... #.... #.... #...# .###."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.."},
    {'E', "##### #.... #.... ####. #.... #.... #####"},
    {'F', "##### #.... #.... ####. #.... #.... #...."},
    {'G', ".###. #...# #.... #.### #...# #...# .####"},
    {'H', "#...# #...# #...# ##### #...# #...# #...#"},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {'L', "#.... #.... #.... #.... #.... #.... #####"},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {'N', "#...# #...# ##..# #.#.# #..## #...# #...#"},
    {'O', ".###. #...# #...# #...# #...# #...# .###."},
    {'P', "####. #...# #...# ####. #.... #.... #...."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S', ".#### #.... #.... .###. ....# ....# ####."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', "#...# #...# #...# #...# #...# #...# .###."},
    {'V', "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#."},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... #####"},
    {'a', "..... ..... .###. ....# .#### #...# .####"},
    {'b', "#.... #.... #.##. ##..# #...# #...# ####."},
    {'c', "..... ..... .###. #.... #.... #...# .###."},
    {'d', "....# ....# .##.# #..## #...# #...# .####"},
    {'e', "..... ..... .###. #...# ##### #.... .###."},
    {'f', "..##. .#..# .#... ###.. .#... .#... .#..."},
    {'g', "..... ..... .#### #...# #...# #...# .#### ....# .###."},
    {'h', "#.... #.... #.##. ##..# #...# #...# #...#"},
    {'i', "..#.. ..... .##.. ..#.. ..#.. ..#.. .###."},
    {'j', "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##.."},
    {'k', "#.... #.... #..#. #.#.. ##... #.#.. #..#."},
    {'l', ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'m', "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.#"},
    {'n', "..... ..... #.##. ##..# #...# #...# #...#"},
    {'o', "..... ..... .###. #...# #...# #...# .###."},
    {'p', "..... ..... ####. #...# #...# #...# ####. #.... #...."},
    {'q', "..... ..... .#### #...# #...# #...# .#### ....# ....#"},
    {'r', "..... ..... #.##. ##..# #.... #.... #...."},
    {'s', "..... ..... .###. #.... .###. ....# ####."},
    {'t', ".#... .#... ###.. .#... .#... .#..# ..##."},
    {'u', "..... ..... #...# #...# #...# #..## .##.#"},
    {'v', "..... ..... #...# #...# #...# .#.#. ..#.."},
    {'w', "..... ..... #...# #...# #.#.# #.#.# .#.#."},
    {'x', "..... ..... #...# .#.#. ..#.. .#.#. #...#"},
    {'y', "..... ..... #...# #...# #...# #...# .#### ....# .###."},
    {'z', "..... ..... ##### ...#. ..#.. .#... #####"},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###."},
    {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... #####"},
    {'3', "##### ...#. ..#.. ...#. ....# #...# .###."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {'5', "##### #.... ####. ....# ....# #...# .###."},
    {'6', "..##. .#... #.... ####. #...# #...# .###."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#..."},
    {'8', ".###. #...# #...# .###. #...# #...# .###."},
    {'9', ".###. #...# #...# .#### ....# ...#. .##.."},
    {'.', "..... ..... ..... ..... ..... .##.. .##.."},
    {',', "..... ..... ..... ..... ..... .##.. .##.. ..#.. .#..."},
    {':', "..... .##.. .##.. ..... .##.. .##.. ....."},
    {';', "..... .##.. .##.. ..... .##.. .##.. ..#.. .#..."},
    {'-', "..... ..... ..... .###. ..... ..... ....."},
    {'_', "..... ..... ..... ..... ..... ..... #####"},
    {'/', "....# ....# ...#. ..#.. .#... #.... #...."},
    {'(', "...#. ..#.. .#... .#... .#... ..#.. ...#."},
    {')', ".#... ..#.. ...#. ...#. ...#. ..#.. .#..."},
    {'[', ".###. .#... .#... .#... .#... .#... .###."},
    {']', ".###. ...#. ...#. ...#. ...#. ...#. .###."},
    {'%', "##... ##..# ...#. ..#.. .#... #..## ...##"},
    {'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ....."},
    {'=', "..... ..... ##### ..... ##### ..... ....."},
    {'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.."},
    {'?', ".###. #...# ....# ...#. ..#.. ..... ..#.."},
    {'\'', "..#.. ..#.. .#... ..... ..... ..... ....."},
    {'"', ".#.#. .#.#. ..... ..... ..... ..... ....."},
    {'#', ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#."},
    {'*', "..... ..#.. #.#.# .###. #.#.# ..#.. ....."},
    {'<', "...#. ..#.. .#... #.... .#... ..#.. ...#."},
    {'>', ".#... ..#.. ...#. ....# ...#. ..#.. .#..."},
    {'|', "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#"},
};

using GlyphRows = std::array<uint8_t, kGlyphHeight>;  // bit 4 is the leftmost cell

// Walks each drawing once, with a space ending a row and any other cell moving one column right.
// Codes without a drawing keep all-zero rows, which glyphFor takes to mean that there is no glyph.
constexpr std::array<GlyphRows, 128> buildGlyphs() {
    std::array<GlyphRows, 128> glyphs{};
    for (const GlyphDrawing& drawing : kDrawings) {
        GlyphRows rows{};
        int row = 0, column = 0;
        for (const char* p = drawing.rows; *p; ++p) {
            if (*p == ' ') {
                // Rows a drawing leaves out stay zero, so a letter given as seven rows has an
                // empty descender area.
                ++row;
                column = 0;
                continue;
            }
            // The leftmost cell goes to bit 4 and the rightmost to bit 0: ".###." becomes 8 + 4 +
            // 2 = 14 and "#...#" becomes 16 + 1 = 17. drawLabel tests cells with the same shift,
            // so the two must change together.
            if (*p == '#') rows[size_t(row)] |= uint8_t(1 << (kGlyphWidth - 1 - column));
            ++column;
        }
        glyphs[size_t(drawing.character)] = rows;
    }
    return glyphs;
}

// Being constexpr, the table is built by the compiler, so a drawing with a tenth row holding ink,
// ink in a sixth column or a character outside ASCII fails to build instead of writing out of
// bounds.
constexpr std::array<GlyphRows, 128> kGlyphs = buildGlyphs();

// Space needs its own test because its rows are rightly all zero and would otherwise show as '?'.
// The range check comes before the lookup, so a byte of 128 or more, such as the first byte of a
// UTF-8 character, falls through to '?'. So do a tab and an undrawn character such as '@'.
const GlyphRows& glyphFor(unsigned char c) {
    if (c == ' ' || (c < 128 && kGlyphs[c] != GlyphRows{})) return kGlyphs[c];
    return kGlyphs['?'];
}

/// Calls `visit(line)` for each line; a multi-byte UTF-8 character counts as one.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
    size_t start = 0;
    while (true) {
        // Empty text still gives one visit with an empty line, and a trailing '\n' gives a last
        // empty line: "ab\n" visits "ab" and then "".
        const size_t end = text.find('\n', start);
        visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// Continuation bytes have the form 10xxxxxx, so counting the others counts characters: the two
// bytes C3 A9 count as one. drawLabel skips bytes by the same mask.
int characterCount(std::string_view line) {
    return int(std::count_if(line.begin(), line.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

void blend(uint8_t* pixel, LabelColour c) {
    // The bitmap is premultiplied; the label colour is straight.
    const int a = c.a;
    // Adding 127 before dividing by 255 rounds to nearest. With alpha 128, a channel of 255 over
    // 100 gives (32640 + 12700 + 127) / 255 = 178. Alpha 0 leaves the pixel as it was and alpha
    // 255 replaces it.
    const int keep = 255 - a;
    pixel[0] = uint8_t((c.r * a + pixel[0] * keep + 127) / 255);
    pixel[1] = uint8_t((c.g * a + pixel[1] * keep + 127) / 255);
    pixel[2] = uint8_t((c.b * a + pixel[2] * keep + 127) / 255);
    // The label counts as 255 here, the most a colour channel can be, so a premultiplied pixel's
    // colours stay no greater than its alpha.
    pixel[3] = uint8_t((255 * a + pixel[3] * keep + 127) / 255);
}

}  // namespace

// The gap after the last character is left out: three characters at scale 2 give (3 * 6 - 1) * 2 =
// 34.
int labelWidth(std::string_view text, int scale) {
    int widest = 0;
    forEachLine(text, [&](std::string_view line) { widest = std::max(widest, characterCount(line)); });
    // Without this, text with no characters would come out at minus one cell.
    if (widest == 0) return 0;
    return (widest * kAdvance - (kAdvance - kGlyphWidth)) * std::max(scale, 1);
}

int labelHeight(std::string_view text, int scale) {
    int lines = 0;
    forEachLine(text, [&](std::string_view) { ++lines; });
    // There is at least one line, so empty text is 9 cells high although its width is 0. Two lines
    // at scale 1 give 2 * 11 - 2 = 20.
    return (lines * kLineHeight - (kLineHeight - kGlyphHeight)) * std::max(scale, 1);
}

void drawLabel(Bitmap& target, int x, int y, std::string_view text, int scale, LabelColour colour) {
    // The same lower limit as in labelWidth and labelHeight, so a scale of zero or less is
    // measured and drawn alike.
    scale = std::max(scale, 1);
    int lineTop = y;
    forEachLine(text, [&](std::string_view line) {
        int left = x;
        for (size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            // Skipping before the advance below gives a multi-byte character one '?' and one cell
            // of width.
            if ((c & 0xC0) == 0x80) continue;  // rest of a UTF-8 character
            const GlyphRows& rows = glyphFor(c);
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < kGlyphWidth; ++column) {
                    if (!(rows[size_t(row)] & (1 << (kGlyphWidth - 1 - column)))) continue;
                    for (int dy = 0; dy < scale; ++dy) {
                        const int py = lineTop + row * scale + dy;
                        // Clipping is per pixel and comes before the pixel's address is taken, so
                        // a label may start at negative coordinates or run past an edge and still
                        // show its visible part.
                        if (py < 0 || py >= target.height()) continue;
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = left + column * scale + dx;
                            if (px < 0 || px >= target.width()) continue;
                            // Glyphs are 5 by 9 cells but step by 6 and 11, so no two cells
                            // overlap and a translucent colour is blended once per pixel.
                            blend(target.pixel(px, py), colour);
                        }
                    }
                }
            }
            left += kAdvance * scale;
        }
        lineTop += kLineHeight * scale;
    });
}

}  // namespace brimlux::imaging
