// SPDX-License-Identifier: MIT
#include "RenderJpeg.h"

#include "JpegStreamEncoder.h"

namespace brimlux::imaging {
namespace {

// Rows per band: tall enough that the aberration's halo (about 90 rows above
// and below at 12 MP) costs little, short enough to keep the band small; a
// multiple of the encoder's 16-row blocks.
constexpr int kBandHeight = 512;

}  // namespace

Result<std::vector<uint8_t>> renderJpeg(const Context& context, const Image& image, const IRect& rect,
                                        const JpegEncodeOptions& options) {
    using R = Result<std::vector<uint8_t>>;
    auto encoder = JpegStreamEncoder::start(rect.w, rect.h, options.quality);
    if (!encoder) return R::failure(encoder.error());
    Status written;
    const bool rendered = context.renderBands(image, rect, kBandHeight, [&](const Bitmap& band, int) {
        written = (*encoder)->write(band);
        return written.ok();
    });
    if (!written) return R::failure(written.error());
    if (!rendered) return R::failure("rendering failed");
    return (*encoder)->finish(options);
}

}  // namespace brimlux::imaging
