// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/imaging/Result.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::photos {

/// What a fetch of an asset's data may tell and ask while it runs.
struct DownloadControl {
    bool networkAccessAllowed = false;
    /// Called with 0..1 as data arrives; setting `stop` ends the download.
    std::function<void(double progress, bool& stop)> progress;
    /// Set when the request was cancelled.
    const std::atomic<bool>* cancelled = nullptr;
    /// The request is for a grid-sized preview, not the photo itself.
    bool preview = false;
};

/// Where an asset's pixels come from. The local folder has them at hand; other
/// sources may have to download first.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    /// True when data is on this machine (no progress, no network needed).
    virtual bool isLocal() const = 0;
    virtual Result<imaging::DecodedImage> decode(const std::string& path, const imaging::DecodeOptions& options,
                                                 const DownloadControl& control) = 0;
};

/// The photos in the library folder.
std::shared_ptr<AssetSource> makeLocalAssetSource();

struct SimulatedDownload {
    int steps = 4;
    std::chrono::milliseconds stepDelay{150};
    /// The download breaks after this many steps (never when negative).
    int failAfterStep = -1;
    /// Grid-sized previews are kept on this machine, as a library in the cloud
    /// keeps them: only the photo itself has to be downloaded.
    bool previewsOnDevice = false;
};

/// The same folder as if every photo had to be downloaded first: progress
/// reports, the stop flag and cancellation behave as a real download's would.
std::shared_ptr<AssetSource> makeSlowAssetSource(SimulatedDownload download);

}  // namespace brimlux::photos
