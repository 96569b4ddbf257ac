// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

class QLabel;
class QShortcut;
class QPushButton;

namespace Ui {
class PhotoPickerViewController;
}

namespace brimlux::ui {
class GestureRecognizer;
class TapGestureRecognizer;
class VisualEffectView;
}  // namespace brimlux::ui

namespace brimlux {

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

    // Views of the form.
    QPointer<ui::VisualEffectView> visualEffectsBg;
    QPointer<QPushButton> allowAccessButton;
    QPointer<QLabel> allowAccellSubtitleLabel;
    QPointer<QLabel> allowAccessTitleLabel;
    QPointer<QLabel> selectPhotoTitleLabel;
    const QString itemReusableID = QStringLiteral("Photo");
    photos::SharedPhotoLibrary& photoLibrary;
    /// Set once access is granted.
    photos::SharedPhotoLibrary* imageManager = nullptr;
    QPointer<QWidget> permissionRequestView;
    QPointer<QWidget> photoPickerView;
    QPointer<ui::CollectionView> photoPickerCollectionView;
    /// Side of a grid item in points; set when the view loads.
    std::optional<double> itemSize;
    /// Grid columns: 4 on a phone, 8 elsewhere.
    const double numberOfItems;
    bool photoLibraryPermissionDetermined = false;
    std::optional<photos::FetchResult> userPhotosAssets;
    std::optional<photos::Asset> selectedAsset;
    std::optional<ui::IndexPath> selectedIndexPath;
    QPointer<QWidget> settingsView;
    QPointer<QLabel> appDescription;
    QPointer<QPushButton> feedbackButton;

    /// The side of a square item that fits `columns` items and their 4-point gaps into `width`.
    static double itemSizeFor(double width, double columns);
    /// The column count for a device model string.
    static double columnsForDeviceModel(const QString& model);

    void setupView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillTransitionToSize(QSize size, ui::TransitionCoordinator& coordinator) override;

    void requestPhotoLibraryAuthorization();
    void checkPhotoLibraryAuthorization();
    void fetchUserPhotos();

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didHighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didUnhighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void selectPhotoTitleTapped();
    void photoLibraryDidChange(const photos::LibraryChange& change);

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
    void registerAsObserver();
    /// Observer, image manager and answer, once access is granted.
    void accessGranted();
    /// The grid in place of the access request, freshly fetched.
    void showGrid();
    /// The item side for a screen `width` points wide, applied to the grid.
    void applyItemSize(double width);
    void updateEmptyState();

    std::unique_ptr<Ui::PhotoPickerViewController> form_;
    std::optional<photos::SharedPhotoLibrary::ObserverId> observer_;
    bool settingsShown_ = false;
    QShortcut* settingsEscape_ = nullptr;
};

}  // namespace brimlux
