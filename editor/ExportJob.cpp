// SPDX-License-Identifier: MIT
#include "editor/ExportJob.h"

#include <QPointer>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/RenderJpeg.h"
#include "platform/photos/CreationMetadata.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/WorkInProgress.h"

namespace brimlux {
namespace {

/// Calls `then` with the open library once access is granted and the library
/// is open, asking for access first when it was never asked; with nullptr and
/// the reason when there is no library to save into.
void withOpenLibrary(std::function<void(photos::PhotoLibrary*, const QString&)> then) {
    // With the library open, then runs before this function returns; on the other paths it may run
    // later, from a callback. Callers must therefore have everything ready before they call.
    auto& shared = photos::SharedPhotoLibrary::shared();
    if (shared.library()) return then(shared.library(), {});
    const auto status = shared.authorizationStatus();
    if (status == photos::AuthorizationStatus::notDetermined) {
        // Once access is granted the function starts again from the top, so a library that is open
        // by then is used at once and one that is not gets an observer.
        shared.requestAuthorization([then](photos::AuthorizationStatus answer) {
            if (answer != photos::AuthorizationStatus::authorized)
                return then(nullptr, QStringLiteral("no access to the photo library"));
            withOpenLibrary(then);
        });
        return;
    }
    if (status != photos::AuthorizationStatus::authorized) return then(nullptr, QStringLiteral("no access to the photo library"));
    // Registering an observer opens the library; its first report says it is open.
    auto id = std::make_shared<photos::SharedPhotoLibrary::ObserverId>(0);
    *id = shared.registerChangeObserver([id, then](const photos::LibraryChange&) {
        auto& library = photos::SharedPhotoLibrary::shared();
        // Zero means that the registration has not returned yet or that a report was already
        // handled. Such reports are passed over, so then is called at most once from here.
        if (!*id) return;
        library.unregisterChangeObserver(*id);
        *id = 0;
        if (library.library())
            then(library.library(), {});
        else
            then(nullptr, QString::fromStdString(library.openError()));
    });
}

// Used for the full-size photo and for the thumbnail of the saved one; only the size and the
// content mode differ between those requests.
photos::ImageRequestOptions fullQualityOptions() {
    photos::ImageRequestOptions options;
    options.deliveryMode = photos::DeliveryMode::highQuality;
    options.resizeMode = photos::ResizeMode::none;
    options.networkAccessAllowed = true;
    return options;
}

}  // namespace

ExportJob::ExportJob(std::shared_ptr<engine::FilterManager> manager, QObject* parent)
    : QObject(parent), manager_(std::move(manager)) {}

// The progress handler shares wanted_ and not the job, so it can still read the flag after the job
// is gone and ask for the download to stop. A render already queued is not stopped: it works on
// copies of its own.
ExportJob::~ExportJob() {
    *wanted_ = false;
    if (photoRequest_) photos::SharedPhotoLibrary::shared().cancelImageRequest(photoRequest_);
}

// start() and render() both refuse while this is true, which keeps a job to one export at a time.
// Idle, done and failed all allow a new one.
bool ExportJob::inProgress() const {
    return state_ == State::waitingForPhoto || state_ == State::rendering || state_ == State::saving;
}

void ExportJob::setState(State state) {
    // Setting the same state again emits nothing. A real change is stored before the signal goes
    // out, so a slot that asks the job sees the new state.
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

// ---- the full-size photo

void ExportJob::requestPhoto(Source source) {
    if (!source.asset && !source.filePath) return;
    // A request that is under way or has succeeded is not repeated, whatever source is passed;
    // only a failure lets the next call through.
    if (photoRequested_ && !photoFailed_) return;
    source_ = std::move(source);
    photoRequested_ = true;
    photoFailed_ = false;
    QPointer<ExportJob> self(this);
    // Both ways of loading end here. The job is reached through a QPointer, so a photo that
    // arrives after the job was destroyed is dropped.
    auto deliver = [self](std::optional<imaging::Picture> picture, std::string error) {
        if (self) self->photoDelivered(std::move(picture), error);
    };
    if (source_.filePath) {
        // The path is copied into the task because the job, and source_ with it, may be gone by
        // the time the file is decoded.
        dispatch::globalQueue(dispatch::QoS::userInitiated).async([path = *source_.filePath, deliver] {
            auto decoded = imaging::decodeImageFile(path);
            std::optional<imaging::Picture> picture;
            std::string error;
            if (decoded)
                picture = imaging::Picture(decoded->bitmap, 1.0, decoded->metadata.orientation);
            else
                error = decoded.error();
            // The job is a QObject that emits signals and is checked through a QPointer, so the
            // result returns to the main queue before deliver touches it.
            dispatch::mainQueue().async([deliver, picture = std::move(picture), error] { deliver(picture, error); });
        });
        return;
    }
    photos::ImageRequestOptions options = fullQualityOptions();
    options.progressHandler = [wanted = wanted_](double, bool& stop) {
        if (!*wanted) stop = true;
    };
    photoRequest_ = photos::SharedPhotoLibrary::shared().requestImage(
        *source_.asset, photos::kMaximumSize, photos::ContentMode::aspectFit, options,
        [self, deliver](std::optional<imaging::Picture> picture, const photos::ImageResultInfo& info) {
            // A degraded picture is passed over and the request stays on record, so only the final
            // picture gets exported.
            if (info.cancelled || info.degraded) return;
            // Zero stands for no pending request, so the destructor has nothing to cancel.
            if (self) self->photoRequest_ = 0;
            // The text goes along even with a good picture; photoDelivered() reads it only when
            // the picture is missing or empty.
            deliver(std::move(picture), info.error.empty() ? std::string("the photo could not be read") : info.error);
        });
}

void ExportJob::photoDelivered(std::optional<imaging::Picture> picture, const std::string& error) {
    if (!picture || picture->empty()) {
        // Remembered, so that an export started later asks again instead of
        // waiting for a photo that is not coming.
        photoFailed_ = true;
        // A failure is reported only to an export that waits for the photo. Before that, loading
        // ahead fails without a signal.
        if (state_ == State::waitingForPhoto) fail(QString::fromStdString(error));
        return;
    }
    photo_ = std::move(picture);
    photoImage_ = imaging::Image::fromPicture(*photo_);
    emit photoArrived();
    if (state_ == State::waitingForPhoto && parameters_) {
        const Parameters parameters = *parameters_;
        // render() turns away a job that is in progress, and waiting for the photo counts as that,
        // so the state has to be cleared first.
        state_ = State::idle;  // straight on to rendering, which is what is told
        render(photoImage_, parameters);
    }
}

// ---- the export

bool ExportJob::start(Parameters parameters) {
    if (inProgress()) return false;
    // With the photo at hand rendering starts right away. Otherwise the parameters are kept, and
    // photoDelivered() calls render() with them once the photo arrives.
    if (photo_ && !photoImage_.empty()) return render(photoImage_, std::move(parameters));
    // Taken before the wait, so that the time until the photo arrives is covered too; render()
    // finds it set and keeps it.
    work_ = ui::WorkInProgress::shared().begin();
    error_.clear();
    parameters_ = std::move(parameters);
    // The state and the parameters are in place before any new request, because photoDelivered()
    // goes by both to decide whether to render or to fail.
    setState(State::waitingForPhoto);
    if (photoFailed_) requestPhoto(source_);  // the earlier attempt failed: again, for this export
    return true;
}

bool ExportJob::render(const imaging::Image& photo, Parameters parameters) {
    if (inProgress()) return false;
    if (!work_) work_ = ui::WorkInProgress::shared().begin();
    error_.clear();
    // The results of an earlier export go now, so that a failure of this one cannot leave the old
    // photo looking like its outcome.
    savedAsset_.reset();
    savedThumbnail_.reset();
    parameters_ = parameters;
    setState(State::rendering);
    // The dust is the one in use when the render starts, not at the tap.
    const engine::Dust dust = currentDust ? currentDust() : engine::Dust::D0;
    // Where the camera metadata comes from; the saved photo keeps it.
    std::string sourcePath;
    // With an asset and no open library the path stays empty; the export then goes on without
    // metadata from the source.
    if (source_.filePath)
        sourcePath = *source_.filePath;
    else if (source_.asset && photos::SharedPhotoLibrary::shared().library())
        sourcePath = photos::SharedPhotoLibrary::shared().library()->absolutePath(*source_.asset);

    // From here on nothing needs the job: a save goes on without it, and only
    // the reports are dropped. Quitting waits while `work` is held.
    QPointer<ExportJob> self(this);
    // The local fail and saved hide the methods of the same name and may be called after the job
    // is gone. Each keeps a copy of work_, so the work counts as running until the last callback
    // holding one is destroyed, even if the job has let go of its own.
    auto fail = [self, work = work_](const QString& reason) {
        if (self) self->fail(reason);
    };
    auto saved = [self, work = work_](const std::string& identifier) {
        if (self) self->saved(identifier);
    };
    auto saving = [self] {
        if (self) self->setState(State::saving);
    };
    std::shared_ptr<void> hold = holdBackground ? holdBackground() : nullptr;
    dispatch::globalQueue(dispatch::QoS::userInitiated)
        .async([manager = manager_, photo, filter = parameters.filter, intensity = parameters.intensity, dust, sourcePath, fail,
                saved, saving, hold = std::move(hold)]() mutable {
            // The camera's metadata of the source, with its capture time; the
            // file's modification date is the export's.
            std::optional<imaging::PhotoMetadata> source;
            // Source metadata that cannot be read is no reason to fail: source stays empty and
            // metadataForNewPhoto gets a null pointer.
            if (!sourcePath.empty())
                if (auto info = imaging::readImageInfo(sourcePath)) source = info->metadata;
            const int64_t now =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
            auto metadata = photos::metadataForNewPhoto(source ? &*source : nullptr, now);
            if (!metadata)
                return dispatch::mainQueue().async([fail, error = metadata.error()] { fail(QString::fromStdString(error)); });
            // The intensity is a percentage here and a fraction for the chain: 60 goes in as 0.6.
            const imaging::Image chain = manager->filterChain(filter, dust, photo, true, intensity / 100.0);
            if (!chain) return dispatch::mainQueue().async([fail] { fail(QStringLiteral("the photo could not be rendered")); });
            imaging::JpegEncodeOptions options;
            // The options only point at metadata, which therefore has to outlive the call to
            // renderJpeg.
            options.metadata = &*metadata;
            options.orientation = imaging::Orientation::up;
            // Rendered in bands straight into the encoder, as the command line does.
            auto jpeg = imaging::renderJpeg(manager->context(), chain, photo.extent(), options);
            // The hold is needed for rendering alone and is let go before the save, which may wait
            // for the person to grant access. An early return above releases it when the task
            // itself is destroyed.
            hold.reset();
            if (!jpeg) return dispatch::mainQueue().async([fail, error = jpeg.error()] { fail(QString::fromStdString(error)); });
            // The encoded bytes travel in a shared pointer because std::function copies its
            // callable, and each copy would otherwise duplicate the whole file. It also lets the
            // bytes be moved out at the end through a lambda that is not mutable.
            dispatch::mainQueue().async([jpeg = std::make_shared<std::vector<uint8_t>>(std::move(*jpeg)), fail, saved, saving] {
                // Told before the library is asked for, as an open library leads straight on to
                // the save.
                saving();
                withOpenLibrary([jpeg, fail, saved](photos::PhotoLibrary* library, const QString& reason) {
                    if (!library) return fail(reason);
                    // The identifier is set in the change block and read in the completion, so the
                    // two share one string.
                    auto identifier = std::make_shared<std::string>();
                    library->performChanges(
                        [&](photos::ChangeRequest& request) {
                            *identifier = request.creationRequestForAsset(std::move(*jpeg)).placeholderLocalIdentifier;
                        },
                        [identifier, fail, saved](bool ok, const std::string& error) {
                            // The identifier means something only if the changes went through, so
                            // a refusal ends here without looking at it.
                            if (!ok) return fail(QString::fromStdString(error));
                            saved(*identifier);
                        });
                });
            });
        });
    // True says only that the render has been queued; how it ended is told by finished().
    return true;
}

void ExportJob::saved(const std::string& localIdentifier) {
    work_.reset();  // the photo is in the library; what follows only shows it
    auto& library = photos::SharedPhotoLibrary::shared();
    // An empty identifier is not looked up and counts as not found, like one the library does not
    // know.
    const photos::FetchResult found = localIdentifier.empty() ? photos::FetchResult{} : library.fetchAssets({localIdentifier});
    if (found.empty()) return fail(QStringLiteral("the saved photo is not in the library"));
    savedAsset_ = found.front();
    // parameters_ is still set after a normal render, since only fail() and the callback below
    // clear it. A size of 119.6 becomes 120 pixels.
    const int side = parameters_ ? int(std::lround(parameters_->thumbnailSize)) : 0;
    QPointer<ExportJob> self(this);
    library.requestImage(found.front(), {side, side}, photos::ContentMode::aspectFill, fullQualityOptions(),
                         [self](std::optional<imaging::Picture> thumbnail, const photos::ImageResultInfo& info) {
                             // Passing over degraded pictures keeps the job in the saving state
                             // until the final answer, so finished(true) does not go out early.
                             if (!self || info.degraded) return;
                             // The photo is saved whether or not its thumbnail came.
                             self->savedThumbnail_ = std::move(thumbnail);
                             // Cleared before the signals, so that a slot of finished() may start
                             // the next export without losing its parameters to this one.
                             self->parameters_.reset();
                             self->setState(State::done);
                             emit self->finished(true);
                         });
}

void ExportJob::fail(const QString& reason) {
    // error_ is never left empty after a failure, so a reader always has a text to show.
    error_ = reason.isEmpty() ? QStringLiteral("unknown") : reason;
    parameters_.reset();
    // Like the parameters, the work is let go before the signals: a slot of finished() that calls
    // start() again gets a new one, which nothing here resets afterwards.
    work_.reset();
    setState(State::failed);
    emit finished(false);
}

}  // namespace brimlux
