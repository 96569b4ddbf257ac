// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/imaging/Picture.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AssetSource.h"
#include "platform/photos/Resampling.h"
#include "platform/photos/ThumbnailCache.h"

namespace brimlux::photos {

class PhotoLibrary;

enum class DeliveryMode {
    opportunistic,  // a quick degraded result first (when there is one), then the final one
    highQuality,    // one final result
    fast,           // one result, as quickly as possible, possibly degraded
};
/// none: not resized: the version that covers the target as it is kept or
/// decoded (the photo at its own size for kMaximumSize); fast: the same, as our
/// decoders only scale by whole factors; exact: exactly the fit or fill size.
enum class ResizeMode { none, fast, exact };

struct ImageRequestOptions {
    DeliveryMode deliveryMode = DeliveryMode::opportunistic;
    ResizeMode resizeMode = ResizeMode::fast;
    bool networkAccessAllowed = false;
    /// Called on a background thread while the photo is downloaded (never for the
    /// local folder); setting `stop` ends the request as cancelled.
    std::function<void(double progress, bool& stop)> progressHandler;
};

struct ImageResultInfo {
    bool cancelled = false;
    bool degraded = false;
    /// The photo is not on this machine and network access was not allowed.
    bool inCloud = false;
    /// The file is there but its pixels cannot be decoded (damaged, cut short, or
    /// claiming a size it does not hold); the error says why.
    bool unreadable = false;
    /// The picture is a camera raw file's embedded preview (the camera's own
    /// rendering), which serves anything short of the whole photo that it covers.
    bool embeddedPreview = false;
    std::string error;
};

using ImageRequestId = int64_t;
/// Called on the main queue: with a picture (upright, orientation up) or with
/// nothing and the reason in the info.
using ImageResultHandler = std::function<void(std::optional<imaging::Picture>, const ImageResultInfo&)>;

struct ImageManagerOptions {
    std::shared_ptr<AssetSource> source;  // the local folder when empty
    std::string thumbnailFolder;          // the shared freedesktop cache when empty
};

/// Serves pictures of assets at the size a view needs, decoding in the
/// background (JPEG at reduced size in the DCT) and keeping grid-sized
/// thumbnails in the shared thumbnail cache.
class ImageManager {
public:
    ImageManager(const PhotoLibrary& library, ImageManagerOptions options = {});
    ~ImageManager();

    ImageRequestId requestImage(const Asset& asset, PixelSize targetSize, ContentMode contentMode,
                                const ImageRequestOptions& options, ImageResultHandler resultHandler);
    /// The handler then gets one result marked cancelled, unless the final one already came.
    void cancelImageRequest(ImageRequestId id);

    const ThumbnailCache& thumbnailCache() const { return cache_; }

    struct Request;

private:
    void run(const std::shared_ptr<Request>& request);
    void deliver(const std::shared_ptr<Request>& request, std::optional<imaging::Picture> picture, ImageResultInfo info,
                 bool final);

    struct Registry;

    const PhotoLibrary& library_;
    std::shared_ptr<AssetSource> source_;
    ThumbnailCache cache_;
    /// Requests not yet finished; shared with main-queue deliveries that may outlive this object.
    std::shared_ptr<Registry> registry_;
};

}  // namespace brimlux::photos
