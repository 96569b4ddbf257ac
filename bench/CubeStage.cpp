// SPDX-License-Identifier: MIT
// brimlux-cube-stage LOOK IN OUT.png: the cube stage alone, as the renderer runs
// it, of a person's look file over a photo's stored pixels, written as PNG. For
// comparing our table lookup with another tool's (scripts/compare-lut3d.sh).
#include <cstdio>

#include "engine/LookFiles.h"
#include "platform/imaging/Context.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"

using namespace brimlux;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: brimlux-cube-stage LOOK IN OUT.png\n", stderr);
        return 2;
    }
    auto look = engine::readLookFile(argv[1]);
    if (!look) {
        std::fprintf(stderr, "%s\n", look.error().c_str());
        return 1;
    }
    auto photo = imaging::decodeImageFile(argv[2]);
    if (!photo) {
        std::fprintf(stderr, "%s\n", photo.error().c_str());
        return 1;
    }
    auto cube = look->cubeFilter();
    const imaging::Image input = imaging::Image::fromBitmap(photo->bitmap);
    cube->setValue(imaging::kInputImageKey, input);
    // The renderer's own context: device RGB, the table read on the stored values.
    imaging::ContextOptions options;
    options.workingSpace = imaging::WorkingSpace::deviceRGB;
    const imaging::BitmapPtr out = imaging::Context(options).createBitmap(cube->outputImage(), input.extent());
    if (!out) {
        std::fputs("the cube stage rendered nothing\n", stderr);
        return 1;
    }
    auto png = imaging::encodePng(*out);
    if (!png) {
        std::fprintf(stderr, "%s\n", png.error().c_str());
        return 1;
    }
    const auto written = imaging::writeFileAtomically(argv[3], *png, imaging::ExistingFile::replace);
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
