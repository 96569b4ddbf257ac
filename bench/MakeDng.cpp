// SPDX-License-Identifier: MIT
// Makes a camera raw file (DNG) of a photograph for the raw benchmarks: the
// photo's light through a colour filter array, 16 bits, with the camera white
// balance of daylight, and the photo at a quarter size as its embedded preview.
#include <cmath>
#include <cstdio>

#include "platform/imaging/codec/ImageFile.h"
#include "tests/support/DngFixture.h"

int main(int argc, char** argv) {
    using namespace brimlux;
    if (argc != 3) {
        std::fprintf(stderr, "usage: brimlux-make-dng PHOTO.jpg OUT.dng\n");
        return 2;
    }
    auto photo = imaging::decodeImageFile(argv[1]);
    imaging::DecodeOptions quarter;
    quarter.scaleDenominator = 4;
    auto small = imaging::decodeImageFile(argv[1], quarter);
    if (!photo || !small) {
        std::fprintf(stderr, "%s\n", (photo ? small.error() : photo.error()).c_str());
        return 1;
    }
    const imaging::Bitmap& pixels = *photo->bitmap;
    test::DngLayout layout;
    layout.width = pixels.width() & ~1;
    layout.height = pixels.height() & ~1;
    layout.previewJpeg = imaging::encodeJpeg(*small->bitmap).value();
    layout.previewWidth = small->bitmap->width();
    layout.previewHeight = small->bitmap->height();
    double linear[256];
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        linear[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    layout.scene = [&](int x, int y) {
        const uint8_t* p = pixels.pixel(x, y);
        return std::array<double, 3>{0.8 * linear[p[0]] * layout.asShotNeutral[0], 0.8 * linear[p[1]] * layout.asShotNeutral[1],
                                     0.8 * linear[p[2]] * layout.asShotNeutral[2]};
    };
    return test::writeDng(argv[2], layout) ? 0 : 1;
}
