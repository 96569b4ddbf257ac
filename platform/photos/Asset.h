// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brimlux::photos {

enum class MediaType { unknown = 0, image = 1 };

/// One photo of the library, as the index knows it.
struct Asset {
    /// Stable across rescans and index rebuilds: derived from the path relative
    /// to the library folder, so the same file always gets the same identifier.
    std::string localIdentifier;
    /// Relative to the library folder, '/'-separated.
    std::string relativePath;
    /// Upright size (after the file's orientation is applied).
    int pixelWidth = 0;
    int pixelHeight = 0;
    /// Seconds since the epoch: the EXIF capture time, else the file's modification time.
    int64_t creationDate = 0;
    MediaType mediaType = MediaType::image;
    /// Its pixels could not be decoded (a damaged or cut-short file) as the
    /// file is now; cleared when the file changes.
    bool unreadable = false;

    bool operator==(const Asset&) const = default;
};

/// Assets in the order a fetch returned them.
using FetchResult = std::vector<Asset>;

/// The identifier a file at `relativePath` gets.
std::string localIdentifierForPath(const std::string& relativePath);

}  // namespace brimlux::photos
