// SPDX-License-Identifier: MIT
// Opening a photo in the editor: from a tap on the grid, or from a file.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "browser/BriefMessageView.h"
#include "browser/PhotoFileDecoding.h"
#include "browser/PhotoPickerCollectionViewCell.h"
#include "browser/PhotoPickerViewController.h"
#include "browser/ZoomTarget.h"
#include "editor/FiltersViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Storyboard.h"

namespace brimlux {
namespace {

// Opens the editor by two paths, and both end in presentEditor. A tap on the grid builds the
// editor at once, keeps it in photoRequest_ and presents it from photoArrived when the picture
// comes. A file is decoded on a background queue and handed to photoFileDecoded, which builds the
// editor then. Taps are numbered through newestTap_, so late progress or results of an earlier
// choice can be told apart and dropped. openEditor_ blocks both paths while an editor is up, and
// failures end as a brief message over the grid.
constexpr double kDownloadFailedMessageSeconds = 4;
constexpr double kUnreadableFileMessageSeconds = 8;

// Rounds to the nearest pixel, halves away from zero: 100.5 by 80.2 becomes 101 by 80.
photos::PixelSize pixelSize(QSizeF size) { return {int(std::lround(size.width())), int(std::lround(size.height()))}; }

/// The reason alone, when the error begins with the file's path.
QString reasonOf(const std::string& error, const QString& path) {
    // With path "/p/a.jpg", the error "/p/a.jpg: truncated" yields "truncated"; an error that
    // starts otherwise comes back unchanged.
    QString reason = QString::fromStdString(error);
    const QString prefix = path + QStringLiteral(": ");
    if (reason.startsWith(prefix)) reason.remove(0, prefix.size());
    return reason;
}

QString unreadableFileMessage(const QString& fileName, const QString& reason) {
    // Both values go into one arg call, which fills the places in a single pass, so a file name
    // that itself contains "%2" is not replaced by the reason.
    return foundation::localizedText("PhotoPickerVC.PhotoFileUnreadable",
                                     "Short message on the photo grid when a photo file given to the app cannot be "
                                     "opened; %1 is the file name, %2 the reason")
        .arg(fileName, reason);
}

}  // namespace

// Gives the last component of the path: "2024/a.jpg" becomes "a.jpg".
QString PhotoPickerViewController::fileNameOf(const photos::Asset& asset) {
    return QFileInfo(QString::fromStdString(asset.relativePath)).fileName();
}

void PhotoPickerViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    if (!userPhotosAssets_ || !imageManager || indexPath.item < 0 || size_t(indexPath.item) >= userPhotosAssets_->size()) return;
    // One editor at a time: while one opens, shows or leaves, the grid beneath chooses nothing.
    if (openEditor_) return;
    // A copy, because photoLibraryDidChange may replace the fetch result while this photo is still
    // downloading.
    const photos::Asset asset = (*userPhotosAssets_)[size_t(indexPath.item)];
    // Chosen again while it downloads: that download goes on.
    if (photoRequest_ && photoRequest_->assetIdentifier == asset.localIdentifier) return;

    selectedIndexPath = indexPath;
    selectedAsset_ = asset;
    // The new number makes earlier progress handlers see that they are out of date, even before
    // the cancellation below reaches them.
    const uint64_t tap = ++*newestTap_;
    if (photoRequest_) {
        // Given up at once rather than at its next progress report.
        imageManager->cancelImageRequest(photoRequest_->request);
        // Must come before the reset, which destroys the identifier. The reset also destroys the
        // editor that was waiting for the old photo.
        setDownloadIndicator(photoRequest_->assetIdentifier, false);
        photoRequest_.reset();
    }
    const double scale = devicePixelRatioF();

    // A first value for the flight's start; photoArrived replaces it if the selected cell is still
    // in view by then.
    const QRectF cellFrame = itemFrame(indexPath.item);
    auto* flyIn = new ui::ImageView;
    flyIn->setContentMode(ui::ViewContentMode::scaleAspectFill);
    flyIn->setAccessibilityIgnoresInvertColors(true);
    flyIn->setGeometry(cellFrame.toRect());
    const QSizeF zoomTarget = zoomTargetSize(QSizeF(asset.pixelWidth, asset.pixelHeight), QSizeF(size()), scale);

    photos::ImageRequestOptions options;
    options.deliveryMode = photos::DeliveryMode::highQuality;
    options.resizeMode = photos::ResizeMode::fast;
    options.networkAccessAllowed = true;

    animator_.setPickerImageView(flyIn);
    animator_.originalPhotoFrame = cellFrame;
    animator_.imageSize = zoomTarget;

    std::unique_ptr<FiltersViewController> editor = makeEditor();
    if (!editor) return;
    // Called before the progress handler is set, as the small gallery picture must not drive the
    // spinner of the chosen photo.
    requestLastGalleryImage(*editor, options, scale);
    editor->setPhotoAsset(asset);

    QPointer<PhotoPickerViewController> self(this);
    // Holds its own copy of the pointer to the tap counter, so it can compare numbers without
    // touching the controller. Work on the controller is sent to the main queue, where the guarded
    // pointer is tested first.
    options.progressHandler = [self, newestTap = newestTap_, tap, identifier = asset.localIdentifier](double progress,
                                                                                                      bool& stop) {
        const bool chosen = newestTap->load() == tap;
        if (!chosen) stop = true;  // another photo was chosen since
        // If tap 3 is followed by tap 4, the handler of tap 3 reads 4, asks to stop and reports
        // false. For the current tap, progress 1.0 also reports false and so ends the spinner.
        const bool downloading = chosen && progress < 1.0;
        dispatch::mainQueue().async([self, tap, identifier, downloading] {
            if (self) self->photoDownloadProgressed(tap, identifier, downloading);
        });
    };
    // Stored with request id 0, which the next statement fills in. That statement uses
    // photoRequest_ after requestImage returns, so the result handler must not run inside the
    // call: photoArrived empties photoRequest_.
    photoRequest_ = PhotoRequest{tap, asset.localIdentifier, 0, std::move(editor)};
    photoRequest_->request =
        imageManager->requestImage(asset, pixelSize(zoomTarget), photos::ContentMode::aspectFill, options,
                                   [self, tap](std::optional<imaging::Picture> picture, const photos::ImageResultInfo& info) {
                                       if (self) self->photoArrived(tap, std::move(picture), info);
                                   });
}

FiltersViewController* PhotoPickerViewController::openEditor() const { return openEditor_; }

// Reports for a given-up photo still pass through to turn its spinner off. They are dropped just
// when the same photo has a newer request running.
void PhotoPickerViewController::photoDownloadProgressed(uint64_t tap, const std::string& assetIdentifier, bool downloading) {
    const bool current = photoRequest_ && photoRequest_->tap == tap;
    // A late report of a photo that was chosen again must not stop its newer download's spinner.
    if (!current && photoRequest_ && photoRequest_->assetIdentifier == assetIdentifier) return;
    // A report that is no longer current counts as not downloading, whatever it says.
    setDownloadIndicator(assetIdentifier, current && downloading);
}

void PhotoPickerViewController::photoArrived(uint64_t tap, std::optional<imaging::Picture> picture,
                                             const photos::ImageResultInfo& info) {
    if (!photoRequest_ || photoRequest_->tap != tap) return;  // given up for another photo
    // Moved into a local, so the early returns below destroy the waiting editor, and a new tap on
    // the same photo is no longer taken for a running download.
    PhotoRequest arrived = std::move(*photoRequest_);
    photoRequest_.reset();
    // A download that breaks off reports no last progress: the spinner stops here in every case.
    setDownloadIndicator(arrived.assetIdentifier, false);
    // Giving up a request is not a failure, so it shows no message.
    if (info.cancelled) return;
    // Tested before the general failure below: a file that arrived but cannot be decoded gets its
    // name and reason, not the download message.
    if (!picture && info.unreadable) {
        const photos::PhotoLibrary* library = photoLibrary_.library();
        // selectedAsset_ is still the photo of this request, because a newer tap would have
        // changed the tap number tested above.
        const QString name = selectedAsset_ ? fileNameOf(*selectedAsset_) : QString();
        const QString path =
            library && selectedAsset_ ? QString::fromStdString(library->absolutePath(*selectedAsset_)) : QString();
        showBriefMessage(unreadableFileMessage(name, reasonOf(info.error, path)), kUnreadableFileMessageSeconds);
        return;
    }
    if (!picture) {
        showBriefMessage(
            foundation::localizedText("PhotoPickerVC.DownloadFailed",
                                      "Short message on the photo grid when a photo could not be downloaded to open it"),
            kDownloadFailedMessageSeconds);
        return;
    }
    // A photo file may have opened an editor while this photo was downloading; the result is then
    // dropped.
    if (openEditor_) return;
    if (ui::ImageView* flyIn = animator_.pickerImageView()) flyIn->setImage(ui::toQImage(*picture));
    // The grid may have scrolled while the photo downloaded: the flight starts where the cell is now.
    if (std::optional<QRectF> frame = selectedPhotoFrame()) animator_.originalPhotoFrame = *frame;
    arrived.editor->setOriginalImage(*picture, info.embeddedPreview);
    presentEditor(std::move(arrived.editor));
}

// Fills the editor's gallery button with the first photo of the fetch result. Takes the options by
// value, so clearing the handler here leaves the caller's copy alone.
void PhotoPickerViewController::requestLastGalleryImage(FiltersViewController& editor, photos::ImageRequestOptions options,
                                                        double scale) {
    if (!imageManager || !userPhotosAssets_ || userPhotosAssets_->empty()) return;
    options.progressHandler = nullptr;
    // The button's side is in points, the request in device pixels, hence the scale.
    const int side = int(std::lround(FiltersViewController::kGalleryButtonSide * scale));
    // The editor may be destroyed before the picture comes, for example when another photo is
    // tapped; the pointer is then null and the picture is dropped.
    QPointer<FiltersViewController> target(&editor);
    imageManager->requestImage(userPhotosAssets_->front(), {side, side}, photos::ContentMode::aspectFill, options,
                               [target](std::optional<imaging::Picture> picture, const photos::ImageResultInfo&) {
                                   if (target && picture) target->setLastGalleryImage(std::move(*picture));
                               });
}

// Returns null if the storyboard's scene is of another class. The assertion stops debug builds
// there; release builds go on to the null, which callers must test.
std::unique_ptr<FiltersViewController> PhotoPickerViewController::makeEditor() const {
    // Owned from the start, so a scene that fails the cast is deleted on return. Ownership is
    // released after the cast has succeeded and passes to the typed pointer.
    std::unique_ptr<ui::ViewController> scene(ui::Storyboard::instantiateViewController(kFiltersScene));
    auto* editor = qobject_cast<FiltersViewController*>(scene.get());
    Q_ASSERT_X(editor, "PhotoPickerViewController", "the storyboard's FiltersVC scene is not the editor");
    if (!editor) return nullptr;
    (void)scene.release();
    return std::unique_ptr<FiltersViewController>(editor);
}

// The editor must have its image by now. The style and the transition delegate are set before
// present, which reads them to choose the transition.
void PhotoPickerViewController::presentEditor(std::unique_ptr<FiltersViewController> editor) {
    editor->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    editor->setTransitioningDelegate(&animator_);
    // Recorded before release empties the unique_ptr, and before present runs, so a tap during the
    // opening transition already finds an editor open.
    openEditor_ = editor.get();
    present(editor.release(), true);
}

void PhotoPickerViewController::setDownloadIndicator(const std::string& assetIdentifier, bool downloading) {
    // The identifier is remembered besides being shown, because cellForItemAt reads it to restore
    // the spinner on a cell that scrolls back into view. Stopping one photo leaves another photo's
    // mark in place.
    if (downloading)
        downloadingAsset_ = assetIdentifier;
    else if (downloadingAsset_ == assetIdentifier)
        downloadingAsset_.clear();
    if (!photoPickerCollectionView_) return;
    for (const ui::IndexPath& path : photoPickerCollectionView_->indexPathsForVisibleItems()) {
        auto* cell = static_cast<PhotoPickerCollectionViewCell*>(photoPickerCollectionView_->cellForItem(path));
        // Cells are reused, so they are matched by the photo they show now, not by their position.
        if (cell && cell->representedAssetIdentifier() == assetIdentifier) cell->setDownloading(downloading);
    }
}

// Goes from grid content to viewport to this screen. An item at y 900 with the grid scrolled by
// 800 lies at y 100 in the viewport; if the viewport starts 44 below the screen's top, the result
// is y 144. The grid must exist and lie inside this widget.
QRectF PhotoPickerViewController::itemFrame(int item) const {
    const ui::CollectionView& grid = *photoPickerCollectionView_;
    const QRectF frame = grid.frameForItem(item).translated(-grid.contentOffset());
    return QRectF(grid.viewport()->mapTo(this, frame.topLeft()), frame.size());
}

// Finds the selected photo's cell as it is now. The search goes by identifier because library
// changes can shift the index kept at the tap. An empty result means there is no cell to fly from
// or to.
std::optional<QRectF> PhotoPickerViewController::selectedPhotoFrame() const {
    if (!selectedAsset_ || !userPhotosAssets_ || !photoPickerCollectionView_ || !photoPickerCollectionView_->isVisible())
        return std::nullopt;
    const photos::FetchResult& assets = *userPhotosAssets_;
    const auto found = std::find_if(assets.begin(), assets.end(), [&](const photos::Asset& asset) {
        return asset.localIdentifier == selectedAsset_->localIdentifier;
    });
    if (found == assets.end()) return std::nullopt;
    const QRectF frame = itemFrame(int(found - assets.begin()));
    const QWidget* viewport = photoPickerCollectionView_->viewport();
    const QRectF visible(viewport->mapTo(this, QPointF()), QSizeF(viewport->size()));
    // A cell scrolled wholly out of the viewport has a frame, but a flight to it would end outside
    // the grid.
    if (!visible.intersects(frame)) return std::nullopt;
    return frame;
}

void PhotoPickerViewController::showBriefMessage(const QString& text, double seconds) {
    // Created at the first message and reused, so a later message takes the place of an earlier
    // one instead of stacking on it.
    if (!briefMessage_) briefMessage_ = new BriefMessageView(this);
    briefMessage_->showMessage(text, seconds);
}

// ---- a photo file

void PhotoPickerViewController::openPhotoFile(const std::string& path) {
    // Size and scale are read before the work is queued, as widgets may be used on the main thread
    // only. The background block merely carries the guarded pointer along; it is tested back on
    // the main queue.
    const QSizeF box(size());
    const double scale = devicePixelRatioF();
    QPointer<PhotoPickerViewController> self(this);
    dispatch::globalQueue().async([self, path, box, scale] {
        Result<imaging::Picture> picture = decodePhotoForEditor(path, box, scale);
        dispatch::mainQueue().async([self, path, picture] {
            if (self) self->photoFileDecoded(path, picture);
        });
    });
}

void PhotoPickerViewController::photoFileDecoded(const std::string& path, const Result<imaging::Picture>& picture) {
    if (!picture) {
        // Shown as text; the error may hold the name's bytes that are not UTF-8.
        const std::string reason =
            picture.error().rfind(path + ": ", 0) == 0 ? picture.error().substr(path.size() + 2) : picture.error();
        // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is taken as
        // the name.
        const std::string name = path.substr(path.rfind('/') + 1);
        showBriefMessage(unreadableFileMessage(QFile::decodeName(QByteArray::fromStdString(name)),
                                               QFile::decodeName(QByteArray::fromStdString(reason))),
                         kUnreadableFileMessageSeconds);
        return;
    }
    // Tested after decoding rather than before, since an editor may have opened in the meantime.
    if (openEditor_) return;
    std::unique_ptr<FiltersViewController> editor = makeEditor();
    if (!editor) return;
    // A file that belongs to the library is edited as its asset; others are known to the editor by
    // path alone.
    if (std::optional<photos::Asset> asset = libraryAssetForFile(path))
        editor->setPhotoAsset(*asset);
    else
        editor->setPhotoFilePath(path);
    photos::ImageRequestOptions options;
    options.deliveryMode = photos::DeliveryMode::highQuality;
    options.networkAccessAllowed = true;
    requestLastGalleryImage(*editor, options, devicePixelRatioF());
    // No cell to fly from: the editor fades in, and out again.
    animator_.setPickerImageView(nullptr);
    editor->setOriginalImage(*picture);
    presentEditor(std::move(editor));
}

// Maps a file to its library asset by its path relative to the library folder. Gives nothing
// without access, for a file outside the folder, or for one the library does not list.
std::optional<photos::Asset> PhotoPickerViewController::libraryAssetForFile(const std::string& path) const {
    if (!imageManager) return std::nullopt;  // the library is read only with access
    // Compared as bytes, links resolved: a name need not be UTF-8.
    const auto real = [](const std::string& p) {
        char buffer[PATH_MAX];
        // realpath fails for a path that does not exist; the empty string stands for that and is
        // tested below.
        return ::realpath(p.c_str(), buffer) ? std::string(buffer) : std::string();
    };
    const std::string root = real(photoLibrary_.configuration().folder);
    const std::string file = real(path);
    if (root.empty() || file.empty()) return std::nullopt;
    // The closing slash keeps "/pics2/a.jpg" from matching the folder "/pics". The root folder
    // already ends in one.
    const std::string prefix = root == "/" ? root : root + "/";
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    // With the prefix "/pics/", the file "/pics/2024/a.jpg" is looked up as "2024/a.jpg".
    const photos::FetchResult found = photoLibrary_.fetchAssets({photos::localIdentifierForPath(file.substr(prefix.size()))});
    if (found.empty()) return std::nullopt;
    return found.front();
}

}  // namespace brimlux
