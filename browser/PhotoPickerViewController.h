// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QRectF>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

#include "browser/FiltersSegueAnimator.h"
#include "platform/imaging/Result.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

class QLabel;
class QShortcut;

namespace Ui {
class PhotoPickerViewController;
}

namespace brimlux::ui {
class GestureRecognizer;
class TapGestureRecognizer;
class VisualEffectView;
}  // namespace brimlux::ui

namespace brimlux {

class BriefMessageView;
class FiltersViewController;

/// The storyboard identifier of the editor.
inline constexpr const char* kFiltersScene = "FiltersVC";

/// The first screen: asks for access to the photo library, then shows it as a
/// grid, newest first, that follows the library folder live. Carries the
/// settings panel about the application.
class PhotoPickerViewController : public ui::ViewController,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate {
    Q_OBJECT
public:
    /// `deviceModel` stands for the machine's model string (tests and demos).
    explicit PhotoPickerViewController(QWidget* parent = nullptr, std::optional<QString> deviceModel = std::nullopt);
    ~PhotoPickerViewController() override;

    // What other screens and the tests read; the state itself is private.
    ui::CollectionView* photoPickerCollectionView() const { return photoPickerCollectionView_; }
    QWidget* photoPickerView() const { return photoPickerView_; }
    QWidget* permissionRequestView() const { return permissionRequestView_; }
    QPushButton* allowAccessButton() const { return allowAccessButton_; }
    QWidget* settingsView() const { return settingsView_; }
    photos::SharedPhotoLibrary& photoLibrary() const { return photoLibrary_; }
    /// The library's photos, newest first, once access is granted.
    const std::optional<photos::FetchResult>& userPhotosAssets() const { return userPhotosAssets_; }
    /// The photo last tapped in the grid.
    const std::optional<photos::Asset>& selectedAsset() const { return selectedAsset_; }
    /// Side of a grid item in points; set when the view loads.
    std::optional<double> itemSize() const { return itemSize_; }
    /// Grid columns: 4 on a phone, 8 elsewhere.
    double numberOfItems() const { return numberOfItems_; }
    bool photoLibraryPermissionDetermined() const { return photoLibraryPermissionDetermined_; }
    /// Animates every presentation of the editor and its way back.
    const FiltersSegueAnimator& animator() const { return animator_; }

    /// The side of a square item that fits `columns` items and their 4-point gaps into `width`.
    static double itemSizeFor(double width, double columns);
    /// The column count for a device model string.
    static double columnsForDeviceModel(const QString& model);

    void setupView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillTransitionToSize(QSize size, ui::TransitionCoordinator& coordinator) override;

    void requestPhotoLibraryAuthorization();
    /// The card's Don't Allow: the answer is kept, and the way back is the Settings page.
    void refusePhotoLibraryAuthorization();
    QPushButton* refuseAccessButton() const;
    void checkPhotoLibraryAuthorization();
    void fetchUserPhotos();

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didHighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didUnhighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void selectPhotoTitleTapped();
    void photoLibraryDidChange(const photos::LibraryChange& change);

    /// Opens a photo file straight in the editor, as a file manager asks: decoded
    /// in the background at the editor's size, then presented. A file that is no
    /// readable image is named, with the reason, in a short message on the grid.
    /// The path is absolute, its bytes as they are (a name need not be UTF-8).
    void openPhotoFile(const std::string& absolutePath);
    /// The editor from the moment it is handed to the presentation until it is gone.
    FiltersViewController* openEditor() const;
    /// Where the chosen photo's cell stands now, in this view; nothing when it is off screen.
    std::optional<QRectF> selectedPhotoFrame() const;

    void showSettingsView();
    void settingsBackgroundTappedWithGesture(ui::GestureRecognizer& gesture);
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& gesture);
    void hashtagTapped();
    void feedbackButtonPressed();
    void setSettingsViewShown(bool shown);
    bool isSettingsViewShown() const { return settingsShown_; }

    /// Whether every grid item on screen shows its thumbnail (or the open library is empty).
    bool visibleThumbnailsShown() const;

    /// The tag page the hashtag button opens.
    static QUrl hashtagPageUrl();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Views of the form.
    QPointer<ui::VisualEffectView> visualEffectsBg;
    QPointer<QPushButton> allowAccessButton_;
    QPointer<QLabel> allowAccellSubtitleLabel;
    QPointer<QLabel> allowAccessTitleLabel;
    QPointer<QLabel> selectPhotoTitleLabel;
    QPointer<QWidget> permissionRequestView_;
    QPointer<QWidget> photoPickerView_;
    QPointer<ui::CollectionView> photoPickerCollectionView_;
    QPointer<QWidget> settingsView_;
    QPointer<QLabel> appDescription;
    QPointer<QPushButton> feedbackButton;
    const QString itemReusableID = QStringLiteral("Photo");
    photos::SharedPhotoLibrary& photoLibrary_;
    /// Set once access is granted.
    photos::SharedPhotoLibrary* imageManager = nullptr;
    std::optional<double> itemSize_;
    const double numberOfItems_;
    bool photoLibraryPermissionDetermined_ = false;
    std::optional<photos::FetchResult> userPhotosAssets_;
    std::optional<photos::Asset> selectedAsset_;
    std::optional<ui::IndexPath> selectedIndexPath;
    FiltersSegueAnimator animator_;

    void registerAsObserver();
    /// Observer, image manager and answer, once access is granted.
    void accessGranted();
    /// The grid in place of the access request, freshly fetched.
    void showGrid();
    /// The item side for a screen `width` points wide, applied to the grid.
    void applyItemSize(double width);
    void updateEmptyState();
    /// Tells, once per opened library, that its index could not be kept.
    void noteIndexNotKept();

    // Opening a photo (PhotoPickerOpening.cpp).
    std::unique_ptr<FiltersViewController> makeEditor() const;
    void requestLastGalleryImage(FiltersViewController& editor, photos::ImageRequestOptions options, double scale);
    void photoDownloadProgressed(uint64_t tap, const std::string& assetIdentifier, bool downloading);
    void photoArrived(uint64_t tap, std::optional<imaging::Picture> picture, const photos::ImageResultInfo& info);
    void photoFileDecoded(const std::string& path, const Result<imaging::Picture>& picture);
    std::optional<photos::Asset> libraryAssetForFile(const std::string& path) const;
    void presentEditor(std::unique_ptr<FiltersViewController> editor);
    /// Shows or stops the spinner on the cell showing the asset, and on any cell handed out for it later.
    void setDownloadIndicator(const std::string& assetIdentifier, bool downloading);
    /// The item's frame in this view, wherever it is scrolled to.
    QRectF itemFrame(int item) const;
    void showBriefMessage(const QString& text, double seconds);
    /// The name the user knows the asset's file by.
    static QString fileNameOf(const photos::Asset& asset);

    std::unique_ptr<Ui::PhotoPickerViewController> form_;
    std::optional<photos::SharedPhotoLibrary::ObserverId> observer_;
    bool settingsShown_ = false;
    QShortcut* settingsEscape_ = nullptr;

    /// The tapped photo on its way to its editor; a tap on another photo replaces it.
    struct PhotoRequest {
        uint64_t tap = 0;
        std::string assetIdentifier;
        photos::ImageRequestId request = 0;
        std::unique_ptr<FiltersViewController> editor;
    };
    std::optional<PhotoRequest> photoRequest_;
    /// Counts the taps; written on the main thread, read by download-progress
    /// handlers on the library's threads to learn that their photo was given up.
    std::shared_ptr<std::atomic<uint64_t>> newestTap_ = std::make_shared<std::atomic<uint64_t>>(0);
    /// The asset whose photo downloads now: a cell handed out for it shows the spinner too.
    std::string downloadingAsset_;
    QPointer<FiltersViewController> openEditor_;
    BriefMessageView* briefMessage_ = nullptr;
    /// The library whose index note was shown (compared, never used).
    const photos::PhotoLibrary* indexNoteShownFor_ = nullptr;
};

}  // namespace brimlux
