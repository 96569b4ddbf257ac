// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"

namespace brimlux::photos {

/// The freedesktop thumbnail sizes: at most 128 (normal), 256 (large), 512
/// (x-large) or 1024 (xx-large) pixels a side.
enum class ThumbnailFlavor { normal, large, xLarge, xxLarge };
inline constexpr ThumbnailFlavor kThumbnailFlavors[] = {ThumbnailFlavor::normal, ThumbnailFlavor::large, ThumbnailFlavor::xLarge,
                                                        ThumbnailFlavor::xxLarge};
int thumbnailSide(ThumbnailFlavor flavor);

/// The thumbnail cache that file managers share: <base>/normal|large/<md5 of the
/// file URI>.png, each PNG carrying Thumb::URI and Thumb::MTime so a thumbnail
/// of an older version of the file is never shown. Thumbnails are stored upright.
class ThumbnailCache {
public:
    /// `baseFolder` empty means $XDG_CACHE_HOME/thumbnails (else ~/.cache/thumbnails).
    explicit ThumbnailCache(std::string baseFolder = {});

    const std::string& baseFolder() const { return base_; }
    /// "file:///..." with each byte of the path that is not plain ASCII (or is
    /// a space, "%", "#", "?", ";" and the like) percent-encoded, as the cache keys it.
    static std::string uriForPath(const std::string& absolutePath);
    std::string thumbnailPath(const std::string& absolutePath, ThumbnailFlavor flavor) const;

    /// The cached thumbnail of the file as it is now, if there is one;
    /// `embeddedPreview` (when given) says whether it was stored as made from
    /// a camera raw file's embedded preview.
    std::optional<imaging::Bitmap> load(const std::string& absolutePath, ThumbnailFlavor flavor,
                                        bool* embeddedPreview = nullptr) const;
    /// A cached file's thumbnail if it is one of the file with this URI, whole
    /// seconds of modification time and size, and fits the flavor; the size
    /// is read from the header, before anything is decoded.
    static std::optional<imaging::Bitmap> readThumbnail(const std::string& png, const std::string& uri, int64_t mtime,
                                                        int64_t fileSize, ThumbnailFlavor flavor,
                                                        bool* embeddedPreview = nullptr);
    /// Stores an upright thumbnail (already at most the flavor's side) made from
    /// the version of the file with this size and modification time, taken
    /// before it was read: a file replaced while it was decoded never gets the
    /// thumbnail of its former self. A thumbnail of a raw file's embedded
    /// preview is marked so, for whoever must not take it for the developed photo.
    Status store(const std::string& absolutePath, ThumbnailFlavor flavor, const imaging::Bitmap& thumbnail, int64_t fileSize,
                 int64_t modificationNs, bool embeddedPreview = false) const;

private:
    std::string base_;
};

/// The tEXt chunks of a PNG (keyword to text); empty when it is not a PNG.
std::map<std::string, std::string> pngTextChunks(const std::string& png);
/// The PNG with tEXt chunks added after its header.
std::string withPngTextChunks(const std::string& png, const std::map<std::string, std::string>& texts);

}  // namespace brimlux::photos
