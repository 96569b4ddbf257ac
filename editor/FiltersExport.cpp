// SPDX-License-Identifier: MIT
// Export: the full-size photo through the applied look, saved as a new photo
// in the library, confirmed on the button and the gallery button.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <memory>

#include "ExportButton.h"
#include "FiltersViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/RenderJpeg.h"
#include "platform/photos/CreationMetadata.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/ViewProperties.h"
#include "platform/ui/WorkInProgress.h"

namespace brimlux {
namespace {

QString sizeParameter(const imaging::Picture& picture) {
    return QStringLiteral("{%1, %2}").arg(picture.width()).arg(picture.height());
}

QString dustParameter(engine::Dust dust) {
    const auto name = engine::textureName(dust);
    return name ? QString::fromStdString(*name) : QStringLiteral("none");
}

/// Calls `then` with the open library once access is granted and the library
/// is open, asking for access first when it was never asked; with nullptr and
/// the reason when there is no library to save into.
void withOpenLibrary(std::function<void(photos::PhotoLibrary*, const QString&)> then) {
    auto& shared = photos::SharedPhotoLibrary::shared();
    if (shared.library()) return then(shared.library(), {});
    const auto status = shared.authorizationStatus();
    if (status == photos::AuthorizationStatus::notDetermined) {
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
        if (!*id) return;
        library.unregisterChangeObserver(*id);
        *id = 0;
        if (library.library())
            then(library.library(), {});
        else
            then(nullptr, QString::fromStdString(library.openError()));
    });
}

}  // namespace

void FiltersViewController::requestFullSizePhoto() {
    // Without its photo yet (the view was built before the browser handed it
    // over) the request waits for the appearance.
    if (!photoAsset && !photoFilePath) return;
    fullSizeRequested_ = true;
    QPointer<FiltersViewController> self(this);
    auto deliver = [self](std::optional<imaging::Picture> picture, std::string error) {
        if (self) self->fullSizePhotoArrived(std::move(picture), error);
    };
    if (photoFilePath) {
        dispatch::globalQueue(dispatch::QoS::userInitiated).async([path = *photoFilePath, deliver] {
            auto decoded = imaging::decodeImageFile(path);
            std::optional<imaging::Picture> picture;
            std::string error;
            if (decoded)
                picture = imaging::Picture(decoded->bitmap, 1.0, decoded->metadata.orientation);
            else
                error = decoded.error();
            dispatch::mainQueue().async([deliver, picture = std::move(picture), error] { deliver(picture, error); });
        });
        return;
    }
    photos::ImageRequestOptions options;
    options.deliveryMode = photos::DeliveryMode::highQuality;
    options.resizeMode = photos::ResizeMode::none;
    options.networkAccessAllowed = true;
    options.progressHandler = [alive = alive_](double, bool& stop) {
        if (!*alive) stop = true;
    };
    fullSizeRequest_ = photos::SharedPhotoLibrary::shared().requestImage(
        *photoAsset, photos::kMaximumSize, photos::ContentMode::aspectFit, options,
        [self, deliver](std::optional<imaging::Picture> picture, const photos::ImageResultInfo& info) {
            if (info.cancelled || info.degraded) return;
            if (self) self->fullSizeRequest_ = 0;
            deliver(std::move(picture), info.error.empty() ? std::string("the photo could not be read") : info.error);
        });
}

void FiltersViewController::fullSizePhotoArrived(std::optional<imaging::Picture> picture, const std::string& error) {
    if (!picture || picture->empty()) {
        // Remembered, so that an export tapped later asks again instead of
        // waiting for a photo that is not coming.
        originalFullSizePhotoFailed = true;
        if (savingWaitsForOriginalImage) {
            savingWaitsForOriginalImage = false;
            saveParameters.reset();
            exportFailed(QString::fromStdString(error));
        }
        return;
    }
    originalFullSizePhotoFailed = false;
    originalFullSizePhoto = std::move(picture);
    originalFullSizePhotoCI = imaging::Image::fromPicture(*originalFullSizePhoto);
    foundation::EventReporter::shared().logEvent(QStringLiteral("FiltersVC.OriginalImageSize"),
                                                 {{QStringLiteral("Size"), sizeParameter(*originalFullSizePhoto)}});
    scheduleDetail();  // a zoomed-in photo can show its own pixels now
    if (savingWaitsForOriginalImage && saveParameters) {
        const SaveParameters parameters = *saveParameters;
        saveParameters.reset();
        savingWaitsForOriginalImage = false;
        exportFilteredPhoto(*originalFullSizePhoto, originalFullSizePhotoCI, parameters.filter, parameters.intensity,
                            parameters.thumbnailSize);
    }
}

void FiltersViewController::saveFilteredImage() {
    if (savingInProgress || !activeFilterIndexPath) return;
    savingInProgress = true;
    exportWork_ = ui::WorkInProgress::shared().begin();
    saveFilteredPhotoButton->startLoading();
    const engine::Look filter = activeFilter();
    const int intensity = confirmedIntensity(filter);
    const double thumbnailSize = kGalleryButtonSide * screenScale();
    if (originalFullSizePhoto && !originalFullSizePhotoCI.empty()) {
        exportFilteredPhoto(*originalFullSizePhoto, originalFullSizePhotoCI, filter, intensity, thumbnailSize);
    } else {
        saveParameters = SaveParameters{filter, intensity, thumbnailSize};
        savingWaitsForOriginalImage = true;
        if (originalFullSizePhotoFailed) {
            originalFullSizePhotoFailed = false;
            requestFullSizePhoto();  // the earlier attempt failed: try again for this export
        }
    }
    foundation::EventReporter::shared().logEvent(QStringLiteral("FiltersVC.ExportButton"),
                                                 {{QStringLiteral("Filter"), QString::fromStdString(engine::displayName(filter))},
                                                  {QStringLiteral("Dust"), dustParameter(currentDust())}});
}

void FiltersViewController::exportFilteredPhoto(const imaging::Picture& /*photo: its pixels are photoCI*/,
                                                const imaging::Image& photoCI, const engine::Look& filter, int intensity,
                                                double thumbnailSize) {
    // The dust is the one in use when the render starts, not at the tap.
    const engine::Dust dust = currentDust();
    // Where the camera metadata comes from; the saved photo keeps it.
    std::string sourcePath;
    if (photoFilePath)
        sourcePath = *photoFilePath;
    else if (photoAsset && photos::SharedPhotoLibrary::shared().library())
        sourcePath = photos::SharedPhotoLibrary::shared().library()->absolutePath(*photoAsset);

    // From here on nothing needs the screen: leaving the editor lets the save
    // finish, and only the confirmation is dropped.
    // Quitting waits for the export while either of these may still be called.
    QPointer<FiltersViewController> self(this);
    auto fail = [self, work = exportWork_](const QString& reason) {
        if (self) self->exportFailed(reason);
    };
    auto saved = [self, thumbnailSize, work = exportWork_](const std::string& identifier) {
        if (self) self->exportSaved(identifier, thumbnailSize);
    };
    // The previews' background work waits for the export a person is waiting for.
    std::shared_ptr<void> hold = previewComposer() ? previewComposer()->holdBackground() : nullptr;
    dispatch::globalQueue(dispatch::QoS::userInitiated)
        .async([manager = filterManager, photoCI, filter, intensity, dust, sourcePath, fail, saved,
                hold = std::move(hold)]() mutable {
            // The camera's metadata of the source, dated now, so the new photo
            // stands first; the render is upright, and the file says so.
            std::optional<imaging::PhotoMetadata> source;
            if (!sourcePath.empty())
                if (auto info = imaging::readImageInfo(sourcePath)) source = info->metadata;
            const int64_t now =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
            auto metadata = photos::metadataForNewPhoto(source ? &*source : nullptr, now);
            if (!metadata)
                return dispatch::mainQueue().async([fail, error = metadata.error()] { fail(QString::fromStdString(error)); });
            const imaging::Image chain = manager->filterChain(filter, dust, photoCI, true, intensity / 100.0);
            if (!chain) return dispatch::mainQueue().async([fail] { fail(QStringLiteral("the photo could not be rendered")); });
            imaging::JpegEncodeOptions options;
            options.metadata = &*metadata;
            options.orientation = imaging::Orientation::up;
            // Rendered in bands straight into the encoder, as the command line does.
            auto jpeg = imaging::renderJpeg(manager->context(), chain, photoCI.extent(), options);
            hold.reset();
            if (!jpeg) return dispatch::mainQueue().async([fail, error = jpeg.error()] { fail(QString::fromStdString(error)); });
            dispatch::mainQueue().async([jpeg = std::make_shared<std::vector<uint8_t>>(std::move(*jpeg)), fail, saved] {
                withOpenLibrary([jpeg, fail, saved](photos::PhotoLibrary* library, const QString& reason) {
                    if (!library) return fail(reason);
                    auto identifier = std::make_shared<std::string>();
                    library->performChanges(
                        [&](photos::ChangeRequest& request) {
                            *identifier = request.creationRequestForAsset(std::move(*jpeg)).placeholderLocalIdentifier;
                        },
                        [identifier, fail, saved](bool ok, const std::string& error) {
                            if (!ok) return fail(QString::fromStdString(error));
                            saved(*identifier);
                        });
                });
            });
        });
}

void FiltersViewController::exportSaved(const std::string& localIdentifier, double thumbnailSize) {
    exportWork_.reset();  // the photo is in the library; what follows only shows it
    auto& library = photos::SharedPhotoLibrary::shared();
    const photos::FetchResult found = localIdentifier.empty() ? photos::FetchResult{} : library.fetchAssets({localIdentifier});
    if (found.empty()) return exportFailed(QStringLiteral("the saved photo is not in the library"));
    if (auto* opened = library.library()) {
        // Where it went, as the person knows the folder.
        QString folder = QFileInfo(QString::fromStdString(opened->absolutePath(found.front()))).absolutePath();
        const QString home = QDir::homePath();
        if (folder.startsWith(home + QLatin1Char('/'))) folder.replace(0, home.size(), QStringLiteral("~"));
        showNotice(
            foundation::localizedText("FiltersVC.Export.SavedIn", "Notice after an export; %1 is the folder it was saved in")
                .arg(folder));
    }
    photos::ImageRequestOptions options;
    options.deliveryMode = photos::DeliveryMode::highQuality;
    options.resizeMode = photos::ResizeMode::none;
    options.networkAccessAllowed = true;
    const int side = int(std::lround(thumbnailSize));
    QPointer<FiltersViewController> self(this);
    library.requestImage(found.front(), {side, side}, photos::ContentMode::aspectFill, options,
                         [self](std::optional<imaging::Picture> thumbnail, const photos::ImageResultInfo& info) {
                             if (!self || info.degraded) return;
                             // The photo is saved whether or not its thumbnail came.
                             self->savingInProgress = false;
                             self->saveFilteredPhotoButton->stopLoading();
                             self->animateGalleryButton(std::move(thumbnail));
                             self->registerExport();
                             emit self->exportFinished(true);
                         });
}

void FiltersViewController::exportFailed(const QString& reason) {
    qWarning("Export not saved: %s", qPrintable(reason));
    lastExportError_ = reason.isEmpty() ? QStringLiteral("unknown") : reason;
    savingInProgress = false;
    savingWaitsForOriginalImage = false;
    saveParameters.reset();
    exportWork_.reset();
    if (saveFilteredPhotoButton && saveFilteredPhotoButton->isLoading()) saveFilteredPhotoButton->stopLoading();
    // What failed and where, kept on screen until the next change.
    notSavedLabel->setText(foundation::localizedText("FiltersVC.Export.NotSavedBecause",
                                                     "Banner when an export could not be saved; %1 is the reason")
                               .arg(lastExportError_));
    notSavedView->setToolTip(reason);
    showBanner(notSavedView, true);
    emit exportFinished(false);
}

void FiltersViewController::animateGalleryButton(std::optional<imaging::Picture> thumbnail) {
    // The button grows by 14 points about its centre, takes the saved photo
    // and shrinks back.
    galleryShowsExport_ = true;
    QPointer<QPushButton> button(photoGalleryButton);
    QPointer<FiltersViewController> self(this);
    const double grown = (kGalleryButtonSide + 14) / kGalleryButtonSide;
    ui::animate(
        0.2, 0, [button, grown](ui::Animator& animator) { animator.set(button, "scale", grown); },
        [self, button, thumbnail = std::move(thumbnail)](bool) {
            if (!self || !button) return;
            self->setGalleryButtonImage(thumbnail);
            ui::animate(0.2, [button](ui::Animator& animator) { animator.set(button, "scale", 1.0); });
        });
}

void FiltersViewController::registerExport() {
    auto& defaults = foundation::UserDefaults::standard();
    const int count = defaults.integerForKey(QStringLiteral("ExportCount"));
    if (count > 2) return;
    // Asked when the person leaves the editor, not in the middle of work.
    if (count == 2) reviewDue_ = true;
    defaults.setInteger(count + 1, QStringLiteral("ExportCount"));
}

}  // namespace brimlux
