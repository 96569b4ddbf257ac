// SPDX-License-Identifier: MIT
#include "platform/imaging/CubeStrip.h"

#include <algorithm>
#include <cstring>

namespace brimlux::imaging {

// Turns a strip image of square tiles into the byte entries of a colour cube. Shape and dimension
// are checked before anything is allocated, and each refusal carries the caller's label and the
// measured size. Pixel rows are then copied whole, since one row of a tile is already a run of red
// at fixed green and blue.
Result<CubeStrip> cubeFromStrip(const Bitmap& strip, const std::string& what) {
    const int w = strip.width(), h = strip.height();
    // The shorter side is the tile side: 4096 x 64 and 64 x 4096 both give 64.
    const int n = std::min(w, h);
    const auto refuse = [&](const std::string& why) {
        return Result<CubeStrip>::failure(what + ": " + std::to_string(w) + " x " + std::to_string(h) + " " + why);
    };
    if (strip.empty()) return refuse("is empty, not a colour cube strip");
    const bool row = w == n * n && h == n;
    const bool column = w == n && h == n * n;
    if (!row && !column)
        return refuse("is not a colour cube strip (n tiles of n x n in one row or one column, such as 4096 x 64)");
    if (n < 2 || n > 64) return refuse("is a strip of dimension " + std::to_string(n) + "; a cube takes 2 to 64");

    auto bytes = std::make_shared<ByteBuffer>(size_t(n) * n * n * 4);
    uint8_t* entries = bytes->data();
    const int tilesAcross = w / n, tilesDown = h / n;
    // One pass in memory order: within a tile row, each pixel row of every tile in turn.
    for (int tr = 0; tr < tilesDown; ++tr)
        for (int y = 0; y < n; ++y) {
            const uint8_t* src = strip.row(tr * n + y);
            for (int tc = 0; tc < tilesAcross; ++tc) {
                const size_t z = size_t(tr) * tilesAcross + tc;
                // In a row strip z equals tc, in a column strip tr. With n = 64, tile 2 and row 3
                // start at entry 8384, byte 33536.
                uint8_t* dst = entries + (z * n * n + size_t(y) * n) * 4;
                std::memcpy(dst, src + size_t(tc) * n * 4, size_t(n) * 4);
            }
        }
    return CubeStrip{n, std::move(bytes)};
}

}  // namespace brimlux::imaging
