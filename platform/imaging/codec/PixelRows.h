// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"

namespace brimlux::imaging::codec {

/// Straight RGBA to premultiplied, in place, rounding to nearest. Exact inverse of
/// unpremultiplyRow for every valid premultiplied pixel (colour <= alpha).
void premultiplyRow(uint8_t* rgba, int width);

/// Premultiplied RGBA to straight RGBA (`out` may equal `in`).
void unpremultiplyRow(const uint8_t* in, uint8_t* out, int width);

/// Premultiplied RGBA laid over white, still RGBA and now opaque: what a
/// format without alpha (JPEG) shows of a transparent picture. Returns
/// whether the row had any transparency (`out` is written either way and may
/// equal `in`).
bool overWhiteRow(const uint8_t* in, uint8_t* out, int width);

/// Premultiplied RGBA to straight RGB, for files known to be opaque.
void dropAlphaRow(const uint8_t* rgba, uint8_t* rgb, int width);

/// Averages each n x n block into one pixel; the result is ceil(w/n) x ceil(h/n),
/// like a DCT-scaled JPEG decode, and the boxes on the right and bottom edges
/// average only the pixels they cover.
Bitmap boxReduce(const Bitmap& source, int n);

/// boxReduce fed a row at a time, top first: holds the reduced picture and
/// one row of sums, never the source.
class BoxReducer {
public:
    BoxReducer(int width, int height, int n);
    void addRow(const uint8_t* rgba);
    /// The reduced picture, once every source row was added.
    Bitmap take() { return std::move(out_); }

private:
    int width_, height_, n_;
    int row_ = 0;
    Bitmap out_;
    std::vector<uint32_t> sums_;
};

/// Refuses sizes that are not positive or whose pixel count exceeds `maxPixels`,
/// before anything is allocated for them.
Status checkImageSize(const std::string& name, int64_t width, int64_t height, uint64_t maxPixels);

}  // namespace brimlux::imaging::codec
