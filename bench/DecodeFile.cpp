// SPDX-License-Identifier: MIT
// Decodes one photo as the app and brimlux-cli do, and writes its pixels as a
// binary PPM: the whole-command peer of each format's own decoding tool
// (dwebp -ppm, djxl, avifdec, tiffcp -c none) in scripts/bench-formats.sh.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/imaging/codec/ImageFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: brimlux-decode-file PHOTO OUT.ppm\n");
        return 2;
    }
    auto decoded = brimlux::imaging::decodeImageFile(argv[1]);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.error().c_str());
        return 1;
    }
    const brimlux::imaging::Bitmap& b = *decoded->bitmap;
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    std::fprintf(out, "P6\n%d %d\n255\n", b.width(), b.height());
    std::vector<uint8_t> row(size_t(b.width()) * 3);
    for (int y = 0; y < b.height(); ++y) {
        const uint8_t* p = b.row(y);
        for (int x = 0; x < b.width(); ++x)
            for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + c] = p[size_t(x) * 4 + c];
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
