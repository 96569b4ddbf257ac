// SPDX-License-Identifier: MIT
#include "tools/assetgen/AssetFiles.h"

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::assetgen {

// Turns bitmaps and grey planes into PNG files and reads images back, passing errors on as values.
// Both writers encode fully in memory first, so a failed encoding never touches the file on disk.
Result<std::vector<uint8_t>> assetPngBytes(const imaging::Bitmap& image) { return imaging::encodePng(image); }

Status writeAssetPng(const imaging::Bitmap& image, const std::string& path) {
    auto bytes = assetPngBytes(image);
    // The path is added here because the encoder is given only pixels and can't name the file.
    if (!bytes) return Status::failure(path + ": " + bytes.error());
    return imaging::writeFileAtomically(path, *bytes, imaging::ExistingFile::replace);
}

Result<std::vector<uint8_t>> greyAssetPngBytes(const imaging::codec::GreyPlane& plane) {
    return imaging::encodeGreyPng(plane.width, plane.height, plane.values);
}

Status writeGreyAssetPng(const imaging::codec::GreyPlane& plane, const std::string& path) {
    auto bytes = greyAssetPngBytes(plane);
    if (!bytes) return Status::failure(path + ": " + bytes.error());
    return imaging::writeFileAtomically(path, *bytes, imaging::ExistingFile::replace);
}

Result<imaging::BitmapPtr> readAssetImage(const std::string& path) {
    auto decoded = imaging::decodeImageFile(path);
    // The error is wrapped anew because the two Result types differ; on success only the bitmap is
    // kept.
    if (!decoded) return Result<imaging::BitmapPtr>::failure(decoded.error());
    return decoded->bitmap;
}

}  // namespace brimlux::assetgen
