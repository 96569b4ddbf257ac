// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::imaging {

/// Encodes a JPEG from bands of rows handed over top first, so a large render
/// never needs its whole bitmap in memory: each band is compressed as it
/// arrives. Same output settings as encodeJpeg (4:2:0, EXIF when given).
class JpegStreamEncoder {
public:
    static Result<std::unique_ptr<JpegStreamEncoder>> start(int width, int height, int quality);
    ~JpegStreamEncoder();

    /// Appends the rows of `band` (its width must be the image's).
    Status write(const Bitmap& band);
    /// Ends the image once every row was written; adds the EXIF `options` ask for.
    Result<std::vector<uint8_t>> finish(const JpegEncodeOptions& options);

    struct State;

private:
    explicit JpegStreamEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brimlux::imaging
