// SPDX-License-Identifier: MIT
#include "platform/photos/AssetSource.h"

#include <thread>

namespace brimlux::photos {

namespace {

// Supplies decoded photos through one interface, either straight from the file or after a
// simulated download. Both sources end in the same decodeImageFile call, so they differ only in
// the waiting, progress and failures that come before it.
class LocalAssetSource final : public AssetSource {
public:
    bool isLocal() const override { return true; }
    Result<imaging::DecodedImage> decode(const std::string& path, const imaging::DecodeOptions& options,
                                         const DownloadControl&) override {
        return imaging::decodeImageFile(path, options);
    }
};

class SlowAssetSource final : public AssetSource {
public:
    explicit SlowAssetSource(SimulatedDownload download) : download_(download) {}
    bool isLocal() const override { return false; }
    Result<imaging::DecodedImage> decode(const std::string& path, const imaging::DecodeOptions& options,
                                         const DownloadControl& control) override {
        using R = Result<imaging::DecodedImage>;
        // Tested before network access, so a preview kept on the device is served even when the
        // network is not allowed.
        if (control.preview && download_.previewsOnDevice) return imaging::decodeImageFile(path, options);
        if (!control.networkAccessAllowed) return R::failure(path + ": not on this machine and network access is not allowed");
        for (int step = 1; step <= download_.steps; ++step) {
            std::this_thread::sleep_for(download_.stepDelay);
            // Cancellation is polled once per step, after the sleep, so it can take up to one
            // `stepDelay` to be noticed.
            if (control.cancelled && control.cancelled->load()) return R::failure(path + ": download cancelled");
            // Failure comes before the progress report: with 4 steps and `failAfterStep` 2, the
            // caller sees 0.25 and then the error.
            if (step == download_.failAfterStep) return R::failure(path + ": download failed");
            bool stop = false;
            // Four steps report 0.25, 0.5, 0.75 and 1. A stop set at the last report still ends in
            // failure, without decoding.
            if (control.progress) control.progress(double(step) / download_.steps, stop);
            if (stop) return R::failure(path + ": download stopped");
        }
        return imaging::decodeImageFile(path, options);
    }

private:
    SimulatedDownload download_;
};

}  // namespace

std::shared_ptr<AssetSource> makeLocalAssetSource() { return std::make_shared<LocalAssetSource>(); }

std::shared_ptr<AssetSource> makeSlowAssetSource(SimulatedDownload download) {
    return std::make_shared<SlowAssetSource>(download);
}

}  // namespace brimlux::photos
