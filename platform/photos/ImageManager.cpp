// SPDX-License-Identifier: MIT
#include "platform/photos/ImageManager.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/codec/AtomicFile.h"
#include "platform/photos/FolderScanner.h"
#include "platform/photos/PhotoLibrary.h"

namespace brimlux::photos {

using imaging::Bitmap;
using imaging::Picture;

struct ImageManager::Request {
    ImageRequestId id = 0;
    Asset asset;
    PixelSize target;
    ContentMode mode = ContentMode::aspectFit;
    ImageRequestOptions options;
    ImageResultHandler handler;
    std::atomic<bool> cancelled{false};
    bool finished = false;  // touched only on the main queue
};

struct ImageManager::Registry {
    std::mutex mutex;  // guards all below
    std::condition_variable idle;
    std::map<ImageRequestId, std::shared_ptr<Request>> requests;
    int running = 0;  // workers still inside run()
};

namespace {

/// Unique in the process, not per manager: a cell may still hold the id of a
/// request of a manager that is gone, and cancelling it must not hit another's.
ImageRequestId nextRequestId() {
    static std::atomic<ImageRequestId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool looksLikeJpeg(const std::string& path) {
    auto fd = imaging::openForReading(path);
    if (!fd) return false;
    uint8_t head[16] = {};
    ssize_t got;
    do got = ::read(*fd, head, sizeof head);
    while (got < 0 && errno == EINTR);
    ::close(*fd);
    return got > 0 && imaging::sniffFormat({head, size_t(got)}) == imaging::ImageFormat::jpeg;
}

/// The largest DCT reduction whose result still covers `needed` (upright sizes).
int denominatorFor(PixelSize upright, PixelSize needed) {
    for (int n : {8, 4, 2}) {
        const int w = (upright.width + n - 1) / n, h = (upright.height + n - 1) / n;
        if (w >= needed.width && h >= needed.height) return n;
    }
    return 1;
}

Picture uprightPicture(Bitmap bitmap) { return Picture(std::make_shared<const Bitmap>(std::move(bitmap))); }

Bitmap upright(const imaging::DecodedImage& decoded) {
    return decoded.metadata.orientation == imaging::Orientation::up
               ? Bitmap(*decoded.bitmap)
               : imaging::applyOrientation(*decoded.bitmap, decoded.metadata.orientation);
}

PixelSize sizeOf(const Bitmap& b) { return {b.width(), b.height()}; }

Bitmap shrinkTo(const Bitmap& b, PixelSize size) { return sizeOf(b) == size ? Bitmap(b) : resampleArea(b, size); }

}  // namespace

ImageManager::ImageManager(const PhotoLibrary& library, ImageManagerOptions options)
    : library_(library),
      source_(options.source ? options.source : makeLocalAssetSource()),
      cache_(options.thumbnailFolder),
      registry_(std::make_shared<Registry>()) {}

ImageManager::~ImageManager() {
    std::unique_lock lock(registry_->mutex);
    for (auto& [id, request] : registry_->requests) request->cancelled = true;
    registry_->idle.wait(lock, [&] { return registry_->running == 0; });
}

ImageRequestId ImageManager::requestImage(const Asset& asset, PixelSize targetSize, ContentMode contentMode,
                                          const ImageRequestOptions& options, ImageResultHandler resultHandler) {
    auto request = std::make_shared<Request>();
    request->asset = asset;
    request->target = targetSize;
    request->mode = contentMode;
    request->options = options;
    request->handler = std::move(resultHandler);
    {
        std::lock_guard guard(registry_->mutex);
        request->id = nextRequestId();
        registry_->requests.emplace(request->id, request);
        ++registry_->running;
    }
    dispatch::globalQueue().async([this, request] {
        run(request);
        std::lock_guard guard(registry_->mutex);
        if (--registry_->running == 0) registry_->idle.notify_all();
    });
    return request->id;
}

void ImageManager::cancelImageRequest(ImageRequestId id) {
    std::shared_ptr<Request> request;
    {
        std::lock_guard guard(registry_->mutex);
        auto found = registry_->requests.find(id);
        if (found == registry_->requests.end()) return;
        request = found->second;
    }
    request->cancelled = true;
    ImageResultInfo info;
    info.cancelled = true;
    deliver(request, std::nullopt, info, true);
}

void ImageManager::deliver(const std::shared_ptr<Request>& request, std::optional<Picture> picture, ImageResultInfo info,
                           bool final) {
    dispatch::mainQueue().async([registry = registry_, request, picture = std::move(picture), info, final] {
        // Decided here, on the main queue, so exactly one final result reaches the
        // handler and nothing follows a cancellation.
        if (request->finished || (request->cancelled && !info.cancelled)) return;
        if (final) {
            request->finished = true;
            std::lock_guard guard(registry->mutex);
            registry->requests.erase(request->id);
        }
        request->handler(picture, info);
    });
}

void ImageManager::run(const std::shared_ptr<Request>& request) {
    if (request->cancelled) return;
    const std::string path = library_.absolutePath(request->asset);
    const ImageRequestOptions& options = request->options;
    const PixelSize uprightSize{request->asset.pixelWidth, request->asset.pixelHeight};
    // Only the maximum size asks for the whole photo: without resizing, a smaller
    // target is still answered from the smallest version that covers it (a
    // 12 MP decode for a button's thumbnail held 48 MB for nothing).
    const bool wholePhoto = request->target.width <= 0 || request->target.height <= 0;
    const PixelSize wanted = wholePhoto ? uprightSize : scaledSize(uprightSize, request->target, request->mode);
    // The smallest cached size that covers what is wanted.
    std::optional<ThumbnailFlavor> flavor;
    if (!wholePhoto)
        for (ThumbnailFlavor f : kThumbnailFlavors)
            if (std::max(wanted.width, wanted.height) <= thumbnailSide(f)) {
                flavor = f;
                break;
            }
    auto finalFrom = [&](const Bitmap& b) {
        if (options.resizeMode != ResizeMode::exact) return uprightPicture(Bitmap(b));
        // A file changed since it was indexed may have another shape: then fit it.
        const bool sameShape = std::abs(int64_t(wanted.width) * b.height() - int64_t(b.width()) * wanted.height) <=
                               int64_t(std::max(b.width(), b.height()));
        return uprightPicture(shrinkTo(b, sameShape ? wanted : scaledSize(sizeOf(b), wanted, ContentMode::aspectFit)));
    };

    if (request->asset.unreadable && source_->isLocal()) {
        ImageResultInfo info;
        info.unreadable = true;
        info.error = path + ": damaged or incomplete (it could not be read before and has not changed since)";
        deliver(request, std::nullopt, info, true);
        return;
    }
    if (flavor) {
        ImageResultInfo info;
        if (std::optional<Bitmap> cached = cache_.load(path, *flavor, &info.embeddedPreview)) {
            deliver(request, finalFrom(*cached), info, true);
            return;
        }
    }
    const bool wantsDegraded = options.deliveryMode != DeliveryMode::highQuality;
    if (wantsDegraded) {
        // Any other size already cached, largest first, stands in until the right one comes.
        std::optional<Bitmap> quick;
        for (auto f = std::rbegin(kThumbnailFlavors); !quick && f != std::rend(kThumbnailFlavors); ++f)
            if (f[0] != flavor) quick = cache_.load(path, *f);
        const PixelSize needed =
            flavor ? scaledSize(uprightSize, {thumbnailSide(*flavor), thumbnailSide(*flavor)}, ContentMode::aspectFit) : wanted;
        if (!quick && source_->isLocal() && denominatorFor(uprightSize, needed) < 8 && looksLikeJpeg(path)) {
            imaging::DecodeOptions eighth;
            eighth.scaleDenominator = 8;
            DownloadControl local;
            if (auto decoded = source_->decode(path, eighth, local); decoded && decoded->bitmap) quick = upright(*decoded);
        }
        if (quick) {
            ImageResultInfo info;
            info.degraded = true;
            if (options.deliveryMode == DeliveryMode::fast) {
                deliver(request, uprightPicture(std::move(*quick)), info, true);
                return;
            }
            deliver(request, uprightPicture(std::move(*quick)), info, false);
        }
    }
    if (request->cancelled) return;

    // Thumbnails are decoded at the cache's size, so the next request for any
    // grid size is answered from the cache.
    const PixelSize needed =
        flavor ? scaledSize(uprightSize, {thumbnailSide(*flavor), thumbnailSide(*flavor)}, ContentMode::aspectFit) : wanted;
    imaging::DecodeOptions decodeOptions;
    decodeOptions.scaleDenominator = wholePhoto ? 1 : denominatorFor(uprightSize, needed);
    // A grid of raw files, or the first look at one, is never developed when
    // the camera's preview covers it.
    if (!wholePhoto) decodeOptions.rawPreviewMinSide = std::max(needed.width, needed.height);
    bool stoppedByHandler = false;
    DownloadControl control;
    control.networkAccessAllowed = options.networkAccessAllowed;
    control.cancelled = &request->cancelled;
    // The on-device previews of a photo not yet downloaded serve grid thumbnails only.
    control.preview = flavor && thumbnailSide(*flavor) <= thumbnailSide(ThumbnailFlavor::large);
    if (options.progressHandler)
        control.progress = [&](double progress, bool& stop) {
            options.progressHandler(progress, stop);
            if (stop) stoppedByHandler = true;
        };
    // The version read is the one noted before reading: a file replaced during
    // the decode must not inherit its thumbnail or its failure.
    int64_t fileSize = 0, modificationNs = 0;
    const bool present = statFile(path, fileSize, modificationNs);
    Result<imaging::DecodedImage> decoded = source_->decode(path, decodeOptions, control);
    ImageResultInfo info;
    if (stoppedByHandler || request->cancelled) {
        info.cancelled = true;
        deliver(request, std::nullopt, info, true);
        return;
    }
    if (!decoded || !decoded->bitmap) {
        info.error = decoded ? path + ": no pixels" : decoded.error();
        info.inCloud = !source_->isLocal() && !options.networkAccessAllowed;
        info.unreadable = source_->isLocal() && present;
        if (info.unreadable) library_.rememberUnreadable(request->asset, fileSize, modificationNs);
        deliver(request, std::nullopt, info, true);
        return;
    }
    info.embeddedPreview = decoded->embeddedPreview;
    Bitmap pixels = upright(*decoded);
    if (!flavor) {
        deliver(request, finalFrom(pixels), info, true);
        return;
    }
    const int side = thumbnailSide(*flavor);
    const PixelSize thumbnailSize = scaledSize(sizeOf(pixels), {side, side}, ContentMode::aspectFit);
    // Shown first, stored after: the atomic write's fsync costs more than the
    // decode (a cache that cannot be written only costs speed). An exact size is
    // made straight from the decode: one resampling, sharper and sooner.
    if (options.resizeMode == ResizeMode::exact) {
        deliver(request, finalFrom(pixels), info, true);
        if (present) cache_.store(path, *flavor, shrinkTo(pixels, thumbnailSize), fileSize, modificationNs, info.embeddedPreview);
        return;
    }
    const Bitmap thumbnail = shrinkTo(pixels, thumbnailSize);
    deliver(request, finalFrom(thumbnail), info, true);
    if (present) cache_.store(path, *flavor, thumbnail, fileSize, modificationNs, info.embeddedPreview);
}

}  // namespace brimlux::photos
