// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/imaging/Image.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/codec/ImageFile.h"
#include "tests/support/Fixtures.h"

namespace brimlux::bench {

/// The photo the benchmarks render, decoded once: the file BRIMLUX_BENCH_PHOTO
/// names (a 12 MP JPEG for the figures reported), else a generated 4032 x 3024
/// picture, which is also what a file that cannot be read gives (said on stderr).
inline const imaging::Image& benchPhoto() {
    static const imaging::Image image = [] {
        if (const char* path = std::getenv("BRIMLUX_BENCH_PHOTO")) {
            auto decoded = imaging::decodeImageFile(path);
            if (decoded)
                return imaging::Image::fromPicture(imaging::Picture(decoded->bitmap, 1.0, decoded->metadata.orientation));
            std::fprintf(stderr, "%s\n", decoded.error().c_str());
        }
        return imaging::Image::fromBitmap(test::photoLike(4032, 3024));
    }();
    return image;
}

}  // namespace brimlux::bench
