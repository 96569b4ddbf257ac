// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/RenderJpeg.h"

#include "platform/imaging/codec/JpegStreamEncoder.h"

namespace brimlux::imaging {
// Rows per band: the renderer keeps a kernel's input rows from band to band,
// so a band's halo costs nothing to recompute and bands can be short, which
// keeps the float pixels of a band in flight small; a multiple of the
// encoder's 16-row blocks.
constexpr int kBandHeight = 16;

int renderJpegRowsInFlight(int samplerReach) { return Context::rowsInFlight(kBandHeight, samplerReach); }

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
