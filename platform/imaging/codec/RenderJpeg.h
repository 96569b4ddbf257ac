// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/imaging/Context.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::imaging {

/// Renders `rect` of `image` in bands that go straight to a JPEG encoder, so
/// a full-size result never exists as a bitmap and compression runs while
/// later bands render. The bytes are what encodeJpeg would make of the whole
/// render with `options`. Errors say whether the render or the encoder failed.
/// The most rows of its input renderJpeg keeps in flight when the chain reads
/// up to `samplerReach` rows above and below a row (Context::rowsInFlight for
/// its bands): what a streamed source must keep for a render in one pass.
int renderJpegRowsInFlight(int samplerReach);

Result<std::vector<uint8_t>> renderJpeg(const Context& context, const Image& image, const IRect& rect,
                                        const JpegEncodeOptions& options);

}  // namespace brimlux::imaging
