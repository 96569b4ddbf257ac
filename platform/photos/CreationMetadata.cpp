// SPDX-License-Identifier: MIT
#include "platform/photos/CreationMetadata.h"

#include <exiv2/exiv2.hpp>
#include <mutex>

#include "platform/imaging/codec/ExifMetadata.h"

namespace brimlux::photos {

Result<imaging::PhotoMetadata> metadataForNewPhoto(const imaging::PhotoMetadata* source, int64_t savedAt) {
    using R = Result<imaging::PhotoMetadata>;
    static std::mutex exiv2Mutex;  // Exiv2's tag tables are not meant for concurrent first use
    std::lock_guard guard(exiv2Mutex);
    imaging::PhotoMetadata out;
    out.orientation = source ? source->orientation : imaging::Orientation::up;
    if (source) out.captureTime = source->captureTime;
    try {
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::littleEndian;
        if (source && !source->exif.empty()) {
            const Exiv2::ByteOrder found = Exiv2::ExifParser::decode(exif, source->exif.data(), uint32_t(source->exif.size()));
            if (found != Exiv2::invalidByteOrder) order = found;
        }
        const std::string stamp = imaging::codec::formatExifDateTime(savedAt);
        // The camera's DateTimeOriginal, its sub-seconds and offset stay as
        // they are: the picture was taken then. DateTime is the file's
        // modification date, and that is now.
        exif["Exif.Image.DateTime"] = stamp;
        exif["Exif.Photo.OffsetTime"] = std::string("+00:00");
        if (auto stale = exif.findKey(Exiv2::ExifKey("Exif.Photo.SubSecTime")); stale != exif.end()) exif.erase(stale);
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, order, exif);
        out.exif.assign(blob.begin(), blob.end());
        if (source) out.xmp = imaging::codec::xmpModifiedAt(source->xmp, savedAt);
        return out;
    } catch (const std::exception& error) {
        return R::failure(std::string("new photo metadata: ") + error.what());
    }
}

}  // namespace brimlux::photos
