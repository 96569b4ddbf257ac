// SPDX-License-Identifier: MIT
#include "browser/PhotoFileDecoding.h"

#include <cmath>
#include <memory>
#include <utility>

#include "browser/ZoomTarget.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/photos/Resampling.h"

namespace brimlux {

// Reads a photo's header first, works out the upright size the editor needs, and only then decodes
// the pixels, reduced in the decoder where possible. The result is turned upright and resampled if
// its size still differs from the wanted one. A failure to read the header or to decode returns
// that step's error.
Result<imaging::Picture> decodePhotoForEditor(const std::string& path, QSizeF rootView, double scale) {
    using R = Result<imaging::Picture>;
    auto info = imaging::readImageInfo(path);
    if (!info) return R::failure(info.error());
    const bool turned = imaging::swapsDimensions(info->metadata.orientation);
    const photos::PixelSize stored{info->storedWidth, info->storedHeight};
    const photos::PixelSize upright = turned ? photos::PixelSize{stored.height, stored.width} : stored;
    const QSizeF target = zoomTargetSize(QSizeF(upright.width, upright.height), rootView, scale);
    const photos::PixelSize wanted = photos::scaledSize(
        upright, {int(std::lround(target.width())), int(std::lround(target.height()))}, photos::ContentMode::aspectFit);

    // The largest reduction in the decoder that still covers the wanted size.
    const photos::PixelSize needed = turned ? photos::PixelSize{wanted.height, wanted.width} : wanted;
    imaging::DecodeOptions options;
    // Tries the strongest reduction first, rounding up. For 4000x3000 stored and 900x675 needed, 8
    // gives 500x375, too small; 4 gives 1000x750 and is taken. If none covers the size, the
    // options keep their default.
    for (int n : {8, 4, 2})
        if ((stored.width + n - 1) / n >= needed.width && (stored.height + n - 1) / n >= needed.height) {
            options.scaleDenominator = n;
            break;
        }
    auto decoded = imaging::decodeImageFile(path, options);
    if (!decoded) return R::failure(decoded.error());
    imaging::Bitmap pixels = imaging::applyOrientation(*decoded->bitmap, decoded->metadata.orientation);
    // Both sizes are upright here, because the orientation has already been applied.
    if (pixels.width() != wanted.width || pixels.height() != wanted.height) pixels = photos::resampleArea(pixels, wanted);
    return imaging::Picture(std::make_shared<const imaging::Bitmap>(std::move(pixels)));
}

}  // namespace brimlux
