// SPDX-License-Identifier: MIT
// Export: the full-size photo through the applied look, saved as a new photo
// in the library (the ExportJob), confirmed on the button and the gallery button.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "editor/AnalyticsParameters.h"
#include "editor/ExportButton.h"
#include "editor/ExportJob.h"
#include "editor/FiltersViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux {
namespace {

// Connects the editor's controls to the export job and shows how each export ended.
// saveFilteredImage starts one from the applied look, and exportFilteredPhoto renders a photo
// handed to it; both put the button into its loading state. The job reports back through the
// connections made in connectExportJob, which must exist before an export starts, or its end would
// go unnoticed and the button would keep loading. Its finished signal leads to exportSaved or
// exportFailed, and both of them stop the button and emit exportFinished.
QString sizeParameter(const imaging::Picture& picture) {
    return QStringLiteral("{%1, %2}").arg(picture.width()).arg(picture.height());
}

}  // namespace

void FiltersViewController::connectExportJob() {
    // A function and not a value, so the job gets the dust in use at the moment it asks, not the
    // dust from when it was connected.
    exportJob_->currentDust = [this] { return currentDust(); };
    // With no preview composer there is no background work to hold, and the job receives a null
    // holder.
    exportJob_->holdBackground = [this] { return previewComposer() ? previewComposer()->holdBackground() : nullptr; };
    connect(exportJob_, &ExportJob::photoArrived, this, [this] {
        foundation::EventReporter::shared().logEvent(QStringLiteral("FiltersVC.OriginalImageSize"),
                                                     {{QStringLiteral("Size"), sizeParameter(*exportJob_->photo())}});
        if (originalIsCameraPreview_) replaceCameraPreview(*exportJob_->photo());
        scheduleDetail();  // a zoomed-in photo can show its own pixels now
    });
    connect(exportJob_, &ExportJob::finished, this, [this](bool saved) {
        if (saved)
            exportSaved();
        else
            exportFailed(exportJob_->error());
    });
}

bool FiltersViewController::savingInProgress() const { return exportJob_->inProgress(); }

bool FiltersViewController::savingWaitsForOriginalImage() const {
    return exportJob_->state() == ExportJob::State::waitingForPhoto;
}

// Has a value only while the export waits for its photo. Once rendering starts it is empty, even
// though the job may still hold its parameters.
std::optional<FiltersViewController::SaveParameters> FiltersViewController::saveParameters() const {
    if (!savingWaitsForOriginalImage() || !exportJob_->parameters()) return std::nullopt;
    return exportJob_->parameters();
}

const std::optional<imaging::Picture>& FiltersViewController::originalFullSizePhoto() const { return exportJob_->photo(); }

const imaging::Image& FiltersViewController::originalFullSizePhotoCI() const { return exportJob_->photoImage(); }

void FiltersViewController::requestFullSizePhoto() {
    // Without its photo yet (the view was built before the browser handed it
    // over) the request waits for the appearance.
    exportJob_->requestPhoto({photoAsset_, photoFilePath_});
}

void FiltersViewController::saveFilteredImage() {
    // Needs an applied look and no export under way, so a second press during an export neither
    // restarts the button nor logs another event.
    if (savingInProgress() || !strip_.applied()) return;
    // Comes before start, so that an export ending within that call would still find the button
    // loading and stop it.
    saveFilteredPhotoButton_->startLoading();
    const engine::Look filter = activeFilter();
    // The job wants the thumbnail's side in pixels, hence the screen scale: at a scale of 2 it is
    // twice the button's side.
    exportJob_->start({filter, confirmedIntensity(filter), kGalleryButtonSide * screenScale()});
    // Logs the dust at the time of the click. An export that waits for its photo reads the dust
    // again when its render starts, so the two can differ.
    foundation::EventReporter::shared().logEvent(QStringLiteral("FiltersVC.ExportButton"),
                                                 {{QStringLiteral("Filter"), QString::fromStdString(engine::displayName(filter))},
                                                  {QStringLiteral("Dust"), dustParameter(currentDust())}});
}

void FiltersViewController::exportFilteredPhoto(const imaging::Picture& /*photo: its pixels are photoCI*/,
                                                const imaging::Image& photoCI, const engine::Look& filter, int intensity,
                                                double thumbnailSize) {
    // render returns false while another export is in progress, and the button is then left alone.
    // The second test avoids starting a loading state that is already on.
    if (exportJob_->render(photoCI, {filter, intensity, thumbnailSize}) && !saveFilteredPhotoButton_->isLoading())
        saveFilteredPhotoButton_->startLoading();
}

void FiltersViewController::exportSaved() {
    if (auto* opened = photos::SharedPhotoLibrary::shared().library(); opened && exportJob_->savedAsset()) {
        // Where it went, as the person knows the folder.
        QString folder = QFileInfo(QString::fromStdString(opened->absolutePath(*exportJob_->savedAsset()))).absolutePath();
        const QString home = QDir::homePath();
        // The slash keeps the match to whole folder names: with the home /home/me,
        // /home/me/Pictures becomes ~/Pictures, while /home/media/Pictures stays as it is.
        if (folder.startsWith(home + QLatin1Char('/'))) folder.replace(0, home.size(), QStringLiteral("~"));
        showNotice(
            foundation::localizedText("FiltersVC.Export.SavedIn", "Notice after an export; %1 is the folder it was saved in")
                .arg(folder));
    }
    saveFilteredPhotoButton_->stopLoading();
    // The thumbnail may be empty even though the photo was saved; the animation runs all the same
    // and passes the empty value on.
    animateGalleryButton(exportJob_->savedThumbnail());
    // Done before the signal, so that reviewDue_ is already up to date when a listener reacts to
    // the end of the export.
    registerExport();
    emit exportFinished(true);
}

void FiltersViewController::exportFailed(const QString& reason) {
    qWarning("Export not saved: %s", qPrintable(reason));
    // Tests the loading state first, since a failure can also come from an export that did not set
    // the button loading.
    if (saveFilteredPhotoButton_ && saveFilteredPhotoButton_->isLoading()) saveFilteredPhotoButton_->stopLoading();
    // What failed and where, kept on screen until the next change.
    notSavedLabel_->setText(foundation::localizedText("FiltersVC.Export.NotSavedBecause",
                                                      "Banner when an export could not be saved; %1 is the reason")
                                .arg(reason));
    notSavedView_->setToolTip(reason);
    showBanner(notSavedView_, true);
    emit exportFinished(false);
}

void FiltersViewController::animateGalleryButton(std::optional<imaging::Picture> thumbnail) {
    // The button grows by 14 points about its centre, takes the saved photo
    // and shrinks back.
    galleryShowsExport_ = true;
    QPointer<QPushButton> button(photoGalleryButton_);
    QPointer<FiltersViewController> self(this);
    // The scale that adds 14 points to the side: a side of 14 would give 28 / 14 = 2.
    const double grown = (kGalleryButtonSide + 14) / kGalleryButtonSide;
    ui::animate(
        0.2, 0, [button, grown](ui::Animator& animator) { animator.set(button, "scale", grown); },
        [self, button, thumbnail = std::move(thumbnail)](bool) {
            // Runs after the growth has ended, when the editor or the button may be gone; both are
            // watched pointers and read null then.
            if (!self || !button) return;
            self->setGalleryButtonImage(thumbnail);
            ui::animate(0.2, [button](ui::Animator& animator) { animator.set(button, "scale", 1.0); });
        });
}

// Counts successful exports up to 3 and then stops writing. From a stored 0, the first two exports
// store 1 and 2; the third finds 2, sets reviewDue_ and stores 3; later ones return early, so
// reviewDue_ is not set here again.
void FiltersViewController::registerExport() {
    auto& defaults = foundation::UserDefaults::standard();
    const int count = defaults.integerForKey(QStringLiteral("ExportCount"));
    if (count > 2) return;
    // Asked when the person leaves the editor, not in the middle of work.
    if (count == 2) reviewDue_ = true;
    defaults.setInteger(count + 1, QStringLiteral("ExportCount"));
}

}  // namespace brimlux
