// SPDX-License-Identifier: MIT
#include "platform/photos/AssetReader.h"

#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::photos {

// Reads the image's header information, rejects files of unknown format or unusable size, and
// fills the index record from that header and the scanner's folder entry, without decoding pixels
// here.
Result<IndexedFile> readAsset(const std::string& folder, const FolderEntry& entry, uint64_t maxPixels, bool savedHere) {
    using namespace imaging;
    const std::string path = folder + "/" + entry.relativePath;
    Result<ImageInfo> info = readImageInfo(path);
    if (!info) return Result<IndexedFile>::failure(info.error());
    if (info->format == ImageFormat::unknown) return Result<IndexedFile>::failure(path + ": not an image");
    // Negative sizes become 0 and fail the check below. The 64-bit product keeps two large int
    // sizes from overflowing before the comparison with `maxPixels`.
    const uint64_t pixels = uint64_t(std::max(info->storedWidth, 0)) * uint64_t(std::max(info->storedHeight, 0));
    if (pixels == 0 || pixels > maxPixels)
        return Result<IndexedFile>::failure(path + ": unusable size " + std::to_string(info->storedWidth) + " x " +
                                            std::to_string(info->storedHeight));
    IndexedFile f;
    f.asset.relativePath = entry.relativePath;
    f.asset.localIdentifier = localIdentifierForPath(entry.relativePath);
    // Orientations that turn the photo sideways exchange the sides: 4000 x 3000 stored becomes
    // 3000 x 4000 upright.
    const bool swap = swapsDimensions(info->metadata.orientation);
    f.asset.pixelWidth = swap ? info->storedHeight : info->storedWidth;
    f.asset.pixelHeight = swap ? info->storedWidth : info->storedHeight;
    // Nanoseconds to whole seconds, the unit of `creationDate`.
    const int64_t fileTime = entry.modificationNs / 1'000'000'000;
    f.asset.creationDate = savedHere ? fileTime : info->metadata.captureTime.value_or(fileTime);
    f.asset.mediaType = MediaType::image;
    f.fileSize = entry.fileSize;
    f.modificationNs = entry.modificationNs;
    return f;
}

}  // namespace brimlux::photos
