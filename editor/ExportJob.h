// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Dust.h"
#include "engine/FilterManager.h"
#include "engine/Look.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Picture.h"
#include "platform/photos/Asset.h"

namespace brimlux {

/// One editor's export: the full-size photo it is made from, fetched as soon
/// as the editor has its photo, and the export under way, in one state.
///
///     idle ──start──► waitingForPhoto ──photo──► rendering ──► saving ──► done
///       │                   │ no photo               │ no render   │ refused
///       └──start (photo here)──► rendering           ▼             ▼
///                                                  failed ◄────────┘
///
/// done and failed are idle for a new start. The export's look and strength
/// are fixed at the start; its dust is read when its render starts. Leaving
/// the editor (destroying the job) lets a save in flight finish; only the
/// reports are dropped. Main thread only; the render runs on the global queue.
class ExportJob : public QObject {
    Q_OBJECT
public:
    enum class State { idle, waitingForPhoto, rendering, saving, failed, done };
    /// What an export makes: the look, its confirmed strength (0 to 100) and
    /// the side in pixels of the thumbnail fetched back for the gallery button.
    struct Parameters {
        engine::Look filter;
        int intensity = 100;
        double thumbnailSize = 0;
    };
    /// Where the full-size photo comes from: a library photo, or a file.
    struct Source {
        std::optional<photos::Asset> asset;
        std::optional<std::string> filePath;
    };

    explicit ExportJob(std::shared_ptr<engine::FilterManager> manager, QObject* parent = nullptr);
    /// The full-size download stops at its next report.
    ~ExportJob() override;

    /// The dust in use, read when a render starts.
    std::function<engine::Dust()> currentDust;
    /// Holds other background work back while an export renders; may be empty.
    std::function<std::shared_ptr<void>()> holdBackground;

    // ---- the full-size photo
    /// Fetches it in the background; again only after a failure.
    void requestPhoto(Source source);
    bool photoRequested() const { return photoRequested_; }
    /// The full-size photo and its recipe, once arrived.
    const std::optional<imaging::Picture>& photo() const { return photo_; }
    const imaging::Image& photoImage() const { return photoImage_; }

    // ---- the export
    State state() const { return state_; }
    /// Waiting for the photo, rendering or saving: another start is ignored.
    bool inProgress() const;
    /// The parameters of the export in progress.
    const std::optional<Parameters>& parameters() const { return parameters_; }
    /// Why the last export failed, empty when none did.
    const QString& error() const { return error_; }
    /// The photo the last export saved, and its thumbnail (empty when it did not come).
    const std::optional<photos::Asset>& savedAsset() const { return savedAsset_; }
    const std::optional<imaging::Picture>& savedThumbnail() const { return savedThumbnail_; }

    /// Starts an export: at once with the full-size photo here, when it
    /// arrives otherwise (asking for it again when it could not be had).
    /// False, changing nothing, while one is in progress.
    bool start(Parameters parameters);
    /// Renders `photo` (the full-size photo's recipe) and saves it now,
    /// whatever the state of the full-size photo. False while one is in progress.
    bool render(const imaging::Image& photo, Parameters parameters);

signals:
    /// The full-size photo has arrived (photo() holds it).
    void photoArrived();
    void stateChanged(ExportJob::State state);
    /// The export ended: done (saved, its thumbnail fetched back) or failed.
    void finished(bool saved);

private:
    void photoDelivered(std::optional<imaging::Picture> picture, const std::string& error);
    void setState(State state);
    void fail(const QString& reason);
    void saved(const std::string& localIdentifier);

    std::shared_ptr<engine::FilterManager> manager_;
    Source source_;
    bool photoRequested_ = false;
    bool photoFailed_ = false;
    int64_t photoRequest_ = 0;
    std::optional<imaging::Picture> photo_;
    imaging::Image photoImage_;
    /// Read by the download's progress reports on the library's threads.
    std::shared_ptr<std::atomic<bool>> wanted_ = std::make_shared<std::atomic<bool>>(true);

    State state_ = State::idle;
    std::optional<Parameters> parameters_;
    QString error_;
    std::optional<photos::Asset> savedAsset_;
    std::optional<imaging::Picture> savedThumbnail_;
    /// Held from the start until the photo is in the library or the export
    /// failed: quitting waits for it.
    std::shared_ptr<void> work_;
};

}  // namespace brimlux
