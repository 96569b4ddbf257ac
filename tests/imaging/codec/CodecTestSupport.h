// SPDX-License-Identifier: MIT
#pragma once

#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/imaging/Bitmap.h"

namespace brimlux::imaging::testing {

/// An opaque picture with smooth ramps in each channel: lossy codecs keep it
/// close, so errors stand out.
inline Bitmap gradientBitmap(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            p[0] = uint8_t(255 * x / std::max(1, width - 1));
            p[1] = uint8_t(255 * y / std::max(1, height - 1));
            p[2] = uint8_t(128 + 100 * std::sin((x + y) * 0.05));
            p[3] = 255;
        }
    return bitmap;
}

/// Straight RGBA as the decoders hand it over: colour multiplied by alpha, rounded.
inline Bitmap premultipliedCopy(const Bitmap& straight) {
    Bitmap out = straight;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            uint8_t* p = out.pixel(x, y);
            for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * p[3] + 127) / 255);
        }
    return out;
}

/// Mean absolute difference over all channels; infinite when sizes differ.
inline double meanAbsoluteError(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return INFINITY;
    double sum = 0;
    for (size_t i = 0; i < a.byteSize(); ++i) sum += std::abs(int(a.data()[i]) - int(b.data()[i]));
    return a.byteSize() ? sum / double(a.byteSize()) : 0;
}

/// Compresses raw samples of any TurboJPEG pixel format, for JPEG kinds our
/// encoder never writes (grey, CMYK, progressive: `flags` takes TJFLAG_*).
inline std::vector<uint8_t> compressRaw(const uint8_t* samples, int width, int height, int pixelFormat, int subsampling,
                                        int flags = 0) {
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(encoder, samples, width, 0, height, pixelFormat, &jpeg, &size, subsampling, 95, flags);
    std::vector<uint8_t> out;
    if (rc == 0) out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return out;
}

inline std::span<const uint8_t> asBytes(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace brimlux::imaging::testing
