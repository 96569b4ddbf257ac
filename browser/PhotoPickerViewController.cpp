// SPDX-License-Identifier: MIT
#include "browser/PhotoPickerViewController.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QUrl>

#include "browser/FeedbackAlert.h"
#include "browser/PhotoPickerCollectionViewCell.h"
#include "editor/FiltersViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/ViewProperties.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/WebPages.h"
#include "ui_PhotoPickerViewController.h"

namespace brimlux {
namespace {

/// The settings panel's card: the overlay's child tagged 1.
QWidget* viewWithTag(QWidget* root, int tag) {
    // The search covers nested children too. A widget without the property reads as 0, so 0 cannot
    // serve as a tag here.
    for (QWidget* child : root->findChildren<QWidget*>())
        if (child->property("tag").toInt() == tag) return child;
    return nullptr;
}

// Shared by itemSizeFor and the grid's layout in setupView; if the two differed, a row would no
// longer fill the width exactly.
constexpr double kGap = 4;
constexpr double kIndexNoteSeconds = 6;

}  // namespace

// A row has one gap more than it has columns, counting both sides. For width 375 and 4 columns:
// (375 - 20) / 4 = 88.75.
double PhotoPickerViewController::itemSizeFor(double width, double columns) { return (width - kGap * (columns + 1)) / columns; }

// The match is exact and case-sensitive; any other model name gets 8 columns.
double PhotoPickerViewController::columnsForDeviceModel(const QString& model) { return model == QLatin1String("iPhone") ? 4 : 8; }

// A given device model takes the place of the real one and so fixes the column count, which the
// shown methods do not change later.
PhotoPickerViewController::PhotoPickerViewController(QWidget* parent, std::optional<QString> deviceModel)
    : ui::ViewController(parent),
      photoLibrary_(photos::SharedPhotoLibrary::shared()),
      numberOfItems_(columnsForDeviceModel(deviceModel.value_or(foundation::deviceModel()))) {
    // Lets the animator ask for the cell's place at the time it needs it, since the grid may have
    // scrolled or changed while the editor was open.
    animator_.currentPhotoFrame = [this] { return selectedPhotoFrame(); };
}

PhotoPickerViewController::~PhotoPickerViewController() {
    // The observer's callback holds a bare pointer to this screen, so it must not stay registered
    // once the screen is gone.
    if (observer_) photoLibrary_.unregisterChangeObserver(*observer_);
}

// Builds the form and copies its widget pointers into members that the other methods use. It must
// run before viewDidLoad, which fills in these widgets.
void PhotoPickerViewController::setupView() {
    form_ = std::make_unique<Ui::PhotoPickerViewController>();
    form_->setupUi(this);
    // Backgrounds of the form's style sheet.
    setAttribute(Qt::WA_StyledBackground);
    visualEffectsBg = form_->visualEffectsBg;
    allowAccessButton_ = form_->allowAccessButton;
    allowAccellSubtitleLabel = form_->allowAccellSubtitleLabel;
    allowAccessTitleLabel = form_->allowAccessTitleLabel;
    selectPhotoTitleLabel = form_->selectPhotoTitleLabel;
    permissionRequestView_ = form_->permissionRequestView;
    photoPickerView_ = form_->photoPickerView;
    photoPickerCollectionView_ = form_->photoPickerCollectionView;
    settingsView_ = form_->settingsView;
    appDescription = form_->appDescription;
    feedbackButton = form_->feedbackButton;

    connect(allowAccessButton_, &QPushButton::clicked, this, [this] { requestPhotoLibraryAuthorization(); });
    connect(form_->refuseAccessButton, &QPushButton::clicked, this, [this] { refusePhotoLibraryAuthorization(); });
    connect(form_->settingsButton, &QPushButton::clicked, this, [this] { showSettingsView(); });
    connect(form_->hashtagButton, &QPushButton::clicked, this, [this] { hashtagTapped(); });
    connect(feedbackButton, &QPushButton::clicked, this, [this] { feedbackButtonPressed(); });
    form_->settingsButton->setToolTip(
        foundation::localizedText("PhotoPickerVC.SettingsButton", "Tooltip of the button that shows the about panel"));
    form_->libraryOpeningIndicator->setHidesWhenStopped(true);
    form_->libraryOpeningIndicator->stopAnimating();

    // The cell class is registered under the identifier that cellForItemAt asks for, before the
    // grid gets its data source and can request cells.
    photoPickerCollectionView_->registerCell(itemReusableID, [] { return new PhotoPickerCollectionViewCell; });
    photoPickerCollectionView_->setDataSource(this);
    photoPickerCollectionView_->setDelegate(this);
    ui::FlowLayout layout;  // 4-point gaps between items and at both sides
    layout.minimumInteritemSpacing = kGap;
    layout.minimumLineSpacing = kGap;
    layout.sectionInset = {kGap, kGap, kGap, kGap};
    photoPickerCollectionView_->setLayout(layout);
    QPalette gridPalette = photoPickerCollectionView_->palette();
    gridPalette.setColor(QPalette::Base, QColor(18, 18, 18));
    gridPalette.setColor(QPalette::Window, QColor(18, 18, 18));
    photoPickerCollectionView_->setPalette(gridPalette);
    // The viewport paints its own background, so without this the palette colour might not show
    // behind the cells.
    photoPickerCollectionView_->viewport()->setAutoFillBackground(true);
    visualEffectsBg->setTintColor(QColor(38, 38, 42, 215));

    // The panel starts hidden and lets touches through to the grid. A panel
    // that has faded out is also taken out of the way of the keyboard.
    ui::setAlpha(settingsView_, 0);
    // Opacity alone would leave the faded panel able to take the keyboard focus; hiding it
    // prevents that. setSettingsViewShown does the reverse.
    settingsView_->hide();

    // Only while the panel shows: a second Escape shortcut in the window (a
    // presented screen's) would make the key ambiguous and close nothing.
    settingsEscape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    settingsEscape_->setEnabled(false);
    connect(settingsEscape_, &QShortcut::activated, this, [this] { setSettingsViewShown(false); });
}

void PhotoPickerViewController::viewDidLoad() {
    ui::setCornerRadius(visualEffectsBg, 12, true);

    selectPhotoTitleLabel->setText(foundation::localizedText("PhotoPickerVC.VC.Title", "Title for Select Photo ViewController"));
    allowAccessTitleLabel->setText(
        foundation::localizedText("PhotoPickerVC.AllowAccessTitle", "First screen allow access text, title"));
    allowAccellSubtitleLabel->setText(
        foundation::localizedText("PhotoPickerVC.AllowAccessSubtitle", "First screen allow access text, subtitle"));
    form_->refuseAccessButton->setText(
        foundation::localizedText("PhotoPickerVC.AccessPrompt.DontAllow", "Button that refuses access to the photo library"));
    allowAccessButton_->setText(
        foundation::localizedText("PhotoPickerVC.AllowAccess.AllowButton", "Allow photo library access 'allow' button title"));

    appDescription->setText(foundation::localizedText("PhotoPickerVC.Settings.AppDescription", "Settings View") +
                            QStringLiteral(" V.") + foundation::Bundle::main().shortVersionString());
    feedbackButton->setText(
        foundation::localizedText("FiltersVC.Feedback.Feedback", "Filters View Controller Feedback Form, Feedback button"));

    // Sets itemSize_ for the first time, which also lets resizeEvent start adjusting it.
    applyItemSize(width());

    new ui::TapGestureRecognizer(selectPhotoTitleLabel, [this](ui::GestureRecognizer&) { selectPhotoTitleTapped(); });
    auto* settingsTap = new ui::TapGestureRecognizer(
        settingsView_, [this](ui::GestureRecognizer& gesture) { settingsBackgroundTappedWithGesture(gesture); });
    // The tap is recognised on the whole overlay, card included; this test keeps taps on the
    // card's contents from closing the panel.
    settingsTap->shouldBegin = [this](ui::GestureRecognizer& gesture) { return gestureRecognizerShouldBegin(gesture); };
}

void PhotoPickerViewController::resizeEvent(QResizeEvent* event) {
    ui::ViewController::resizeEvent(event);
    // Size changes reach an appeared screen as transitions; a window laid out
    // before it first appears resizes the screen without one.
    if (isViewLoaded() && !isAppeared() && itemSize_ && event->size().width() != event->oldSize().width()) applyItemSize(width());
    // Null until setupView has run, and a resize can come earlier.
    if (settingsView_) {
        settingsView_->setGeometry(rect());
        if (QWidget* card = viewWithTag(settingsView_, 1)) {
            // The card is 360 wide, at least 230 high, and centred: in a 1000 by 800 window a card
            // of minimum height sits at (320, 285). In a window narrower than 360 its left edge
            // becomes negative.
            const QSize size(360, std::max(card->sizeHint().height(), 230));
            card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
        }
    }
}

// ---- access

void PhotoPickerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Asked again at each appearance, so an answer changed on the Settings page takes effect when
    // the user comes back to the grid.
    checkPhotoLibraryAuthorization();
}

void PhotoPickerViewController::registerAsObserver() {
    if (observer_) return;  // registering twice would deliver every change twice
    observer_ =
        photoLibrary_.registerChangeObserver([this](const photos::LibraryChange& change) { photoLibraryDidChange(change); });
}

// Takes the width as a parameter because a transition passes the width to come, which width() does
// not yet give. cellForItemAt also reads itemSize_ to choose the thumbnail size.
void PhotoPickerViewController::applyItemSize(double width) {
    itemSize_ = itemSizeFor(width, numberOfItems_);
    photoPickerCollectionView_->setItemSize({*itemSize_, *itemSize_});
}

// Observing starts before showGrid fetches the photos, so a change that falls between the two is
// not missed. From here on, a non-null imageManager means that access was granted.
void PhotoPickerViewController::accessGranted() {
    registerAsObserver();
    imageManager = &photoLibrary_;
    photoLibraryPermissionDetermined_ = true;
}

// Call accessGranted first: filling the grid requests thumbnails through imageManager, which
// cellForItemAt does not test for null.
void PhotoPickerViewController::showGrid() {
    permissionRequestView_->hide();
    photoPickerView_->show();
    fetchUserPhotos();
    photoPickerCollectionView_->setFocus();  // the arrow keys move through the grid at once
}

void PhotoPickerViewController::checkPhotoLibraryAuthorization() {
    const photos::AuthorizationStatus status = photoLibrary_.authorizationStatus();
    if (status == photos::AuthorizationStatus::authorized) {
        accessGranted();
        showGrid();
        return;
    }
    // Any status but notDetermined counts as answered, a refusal included.
    photoLibraryPermissionDetermined_ = status != photos::AuthorizationStatus::notDetermined;
    // Set just by accessGranted, so it tells a withdrawn access apart from one that was not yet
    // given.
    if (imageManager) {
        // Access was withdrawn on the Settings page while the grid showed: the
        // photos go and the request for access comes back, rather than a grid
        // that goes on showing what the user no longer allows us to read.
        if (observer_) photoLibrary_.unregisterChangeObserver(*observer_);
        observer_.reset();
        imageManager = nullptr;
        // Must precede reloadData: with no assets the grid counts 0 items and asks for no cells,
        // which could not load anything now that imageManager is null.
        userPhotosAssets_.reset();
        photoPickerCollectionView_->reloadData();
        photoPickerView_->hide();
        permissionRequestView_->show();
    }
    // Refusing makes sense just while the question is open; after an answer the button disappears.
    form_->refuseAccessButton->setVisible(!photoLibraryPermissionDetermined_);
}

// Has two uses: before an answer it stores the permission and opens the grid; after one it leads
// to the Settings page, as the stored answer is not changed from here.
void PhotoPickerViewController::requestPhotoLibraryAuthorization() {
    if (photoLibraryPermissionDetermined_) {
        // Already answered: the way to change the answer is the Settings page.
        const QUrl settings(QStringLiteral("app-settings:"));
        if (!settings.isValid()) return;
        // Queued so that the click is fully handled before another page opens.
        dispatch::mainQueue().async([settings] { ui::openApplicationUrl(settings); });
        return;
    }
    // The card is the question: its Allow is the answer, with no second one.
    if (photoLibrary_.authorizationStatus() == photos::AuthorizationStatus::notDetermined)
        photoLibrary_.setStoredAuthorization(photos::AuthorizationStatus::authorized);
    QPointer<PhotoPickerViewController> self(this);
    // The callback may come after the screen is gone, so the pointer is tested here and again in
    // the queued block.
    photoLibrary_.requestAuthorization([self](photos::AuthorizationStatus status) {
        if (!self) return;
        if (status == photos::AuthorizationStatus::authorized) {
            self->accessGranted();
            // The state is set at once, but the grid is shown in a later turn of the main queue,
            // after this callback has returned.
            dispatch::mainQueue().async([self] {
                if (self) self->showGrid();
            });
        } else {
            self->photoLibraryPermissionDetermined_ = true;
        }
    });
}

QPushButton* PhotoPickerViewController::refuseAccessButton() const { return form_->refuseAccessButton; }

void PhotoPickerViewController::refusePhotoLibraryAuthorization() {
    // Stored just while the question is open, so a call after an answer cannot overwrite it.
    if (!photoLibraryPermissionDetermined_) photoLibrary_.setStoredAuthorization(photos::AuthorizationStatus::denied);
    photoLibraryPermissionDetermined_ = true;
    form_->refuseAccessButton->hide();  // asked and answered; Allow now leads to the Settings page
}

// ---- the grid

void PhotoPickerViewController::fetchUserPhotos() {
    // The new result must be in place before reloadData, because the grid reads its count and
    // cells from userPhotosAssets_.
    userPhotosAssets_ = photoLibrary_.fetchAssets();
    photoPickerCollectionView_->reloadData();
    updateEmptyState();
}

void PhotoPickerViewController::updateEmptyState() {
    // While the library opens (the first reading of a large folder takes a
    // few seconds) the grid is empty but not yet known to be: a spinner says so.
    const bool opening = photoLibrary_.isOpening();
    // True when the library has finished opening and still has no photos. Without a fetch result
    // nothing is known yet, so the label stays hidden.
    const bool empty = userPhotosAssets_ && userPhotosAssets_->empty() && !opening;
    form_->emptyLibraryLabel->setVisible(empty);
    if (empty) {
        const std::string& error = photoLibrary_.openError();
        // An empty error means the folder was read and holds no photos; otherwise the text names
        // the folder, and the tooltip below gives the error itself.
        form_->emptyLibraryLabel->setText(
            error.empty() ? foundation::localizedText("PhotoPickerVC.EmptyLibrary",
                                                      "Shown in place of the grid when the library folder holds no photos")
                          : foundation::localizedText("PhotoPickerVC.LibraryUnavailable",
                                                      "Shown in place of the grid when the library folder cannot be read")
                                .arg(QDir::toNativeSeparators(QString::fromStdString(photoLibrary_.configuration().folder))));
        // Set in both cases, so the tooltip of an earlier error is cleared once the error is gone.
        form_->emptyLibraryLabel->setToolTip(QString::fromStdString(error));
    }
    // The spinner stops as soon as there are photos to show, even if the library is still opening.
    if (opening && userPhotosAssets_ && userPhotosAssets_->empty())
        form_->libraryOpeningIndicator->startAnimating();
    else
        form_->libraryOpeningIndicator->stopAnimating();
    noteIndexNotKept();
}

void PhotoPickerViewController::noteIndexNotKept() {
    // Once per opened library: every photo is there, only the next start reads the folder again.
    const photos::PhotoLibrary* library = photoLibrary_.library();
    // The library object shown last is remembered by its address, so a different library may show
    // its own note. This runs after each update of the grid, hence the test.
    if (!library || library == indexNoteShownFor_ || library->indexNote().empty()) return;
    indexNoteShownFor_ = library;
    showBriefMessage(foundation::localizedText("PhotoPickerVC.IndexNotKept",
                                               "Short message on the photo grid, once, when the library's index cannot be saved "
                                               "where it belongs (a read-only or full disk)"),
                     kIndexNoteSeconds);
}

// The new item size is applied inside the transition, so the cells change together with the
// screen. The width is copied, as the size parameter is gone by the time the block may run.
void PhotoPickerViewController::viewWillTransitionToSize(QSize size, ui::TransitionCoordinator& coordinator) {
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    QPointer<PhotoPickerViewController> self(this);
    coordinator.animateAlongsideTransition([self, width = size.width()] {
        if (!self || !self->isViewLoaded()) return;
        self->applyItemSize(width);
    });
}

// Counts 0 both before the first fetch and after access was withdrawn, which keeps cellForItemAt
// from being called without assets.
int PhotoPickerViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return userPhotosAssets_ ? int(userPhotosAssets_->size()) : 0;
}

// Prepares a new or reused cell and starts its thumbnail request. It relies on userPhotosAssets_
// and imageManager being set and on the index lying within the count given by
// numberOfItemsInSection.
ui::CollectionViewCell* PhotoPickerViewController::cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    auto* cell = static_cast<PhotoPickerCollectionViewCell*>(collectionView.dequeueReusableCell(itemReusableID, indexPath));
    ui::setCornerRadius(cell->downloadingIndicatorBackgroundView, 12, true);
    const photos::Asset& asset = (*userPhotosAssets_)[size_t(indexPath.item)];

    // A cell handed out again stops caring for its old photo: the old request is
    // cancelled and a late result for it is dropped below.
    if (cell->thumbnailRequest) imageManager->cancelImageRequest(cell->thumbnailRequest);
    // Must be set before the request, because the callback compares it with its own copy to
    // recognise results for a photo the cell no longer shows.
    cell->setRepresentedAssetIdentifier(asset.localIdentifier);
    // Restores the spinner when the chosen photo scrolls back into view during its download, and
    // clears one left over from the cell's former photo.
    cell->setDownloading(asset.localIdentifier == downloadingAsset_);
    // Twice the item side, or the cell's own device pixels on a denser
    // screen; a large cell is served from the cache's larger sizes.
    const int side = int(std::lround(std::max(2.0, collectionView.devicePixelRatioF()) * itemSize_.value_or(0)));
    QPointer<PhotoPickerCollectionViewCell> target(cell);
    const int64_t request =
        imageManager->requestImage(asset, {side, side}, photos::ContentMode::aspectFit, {},
                                   [target, identifier = asset.localIdentifier, name = fileNameOf(asset)](
                                       std::optional<imaging::Picture> picture, const photos::ImageResultInfo& info) {
                                       if (!target || target->representedAssetIdentifier() != identifier) return;
                                       // A degraded picture is a preview with a better one to
                                       // follow, so the request id is kept and the cell can still
                                       // cancel it.
                                       if (!info.degraded) target->thumbnailRequest = 0;
                                       if (info.cancelled) return;
                                       if (!picture && info.unreadable) return target->showUnreadable(name);
                                       // Without a picture, an empty image replaces whatever the
                                       // reused cell showed before.
                                       target->photo->setImage(picture ? ui::toQImage(*picture) : QImage());
                                       target->photo->setAccessibilityIgnoresInvertColors(true);
                                   });
    cell->thumbnailRequest = request;
    return cell;
}

// Tells whether the visible part of the grid has settled: its cells must show a picture or be
// marked unreadable. A cell whose thumbnail failed for another reason keeps the answer false.
bool PhotoPickerViewController::visibleThumbnailsShown() const {
    if (!userPhotosAssets_ || !photoPickerCollectionView_) return false;
    const auto visible = photoPickerCollectionView_->indexPathsForVisibleItems();
    // With no cells in view, the grid counts as settled just when the library is open and truly
    // empty, not while it is still loading.
    if (visible.empty()) return photoLibrary_.library() && userPhotosAssets_->empty();
    for (const auto& path : visible) {
        auto* cell = static_cast<PhotoPickerCollectionViewCell*>(photoPickerCollectionView_->cellForItem(path));
        if (!cell || (cell->photo->image().isNull() && !cell->isUnreadable())) return false;
    }
    return true;
}

void PhotoPickerViewController::didHighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    // The grid may have no cell for the item any more, so the pointer is tested, here and when the
    // highlight ends.
    if (auto* cell = collectionView.cellForItem(indexPath)) ui::setAlpha(cell, 0.5);
}

void PhotoPickerViewController::didUnhighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    if (auto* cell = collectionView.cellForItem(indexPath)) ui::setAlpha(cell, 1.0);
}

void PhotoPickerViewController::selectPhotoTitleTapped() { photoPickerCollectionView_->setContentOffset({0, 0}, true); }

// Brings the grid up to date with a library change, in small steps where the change allows it and
// by a full reload otherwise. Changes before the first fetch are ignored, as that fetch will
// include them.
void PhotoPickerViewController::photoLibraryDidChange(const photos::LibraryChange& change) {
    if (!isViewLoaded() || !photoPickerCollectionView_) return;
    // Observers are called on the main queue, where the grid lives.
    if (!userPhotosAssets_) return;
    // The differences are worked out against the result the grid shows now, so this must come
    // before it is replaced.
    const photos::ChangeDetails details = change.changeDetailsFor(*userPhotosAssets_);
    // Replaced before the grid is updated: during the updates the grid asks for counts and cells,
    // which must already match the new state.
    userPhotosAssets_ = details.fetchResultAfterChanges;
    if (details.hasIncrementalChanges) {
        auto paths = [](const std::vector<size_t>& indexes) {
            std::vector<ui::IndexPath> result;
            result.reserve(indexes.size());
            for (size_t index : indexes) result.push_back({0, int(index)});
            return result;
        };
        // The block captures locals by reference, so it has to run before performBatchUpdates
        // returns. Deletions, insertions, reloads and moves go into one batch, so the grid passes
        // from the old state to the new one as a whole.
        photoPickerCollectionView_->performBatchUpdates([&] {
            if (!details.removedIndexes.empty()) photoPickerCollectionView_->deleteItems(paths(details.removedIndexes));
            if (!details.insertedIndexes.empty()) photoPickerCollectionView_->insertItems(paths(details.insertedIndexes));
            if (!details.changedIndexes.empty()) photoPickerCollectionView_->reloadItems(paths(details.changedIndexes));
            for (const photos::Move& move : details.moves)
                photoPickerCollectionView_->moveItem({0, int(move.from)}, {0, int(move.to)});
        });
    } else {
        photoPickerCollectionView_->reloadData();
    }
    // The last photo may have gone or the first one come, so the label and the spinner are set
    // anew.
    updateEmptyState();
}

// ---- the settings panel

void PhotoPickerViewController::showSettingsView() { setSettingsViewShown(true); }

// Closes the panel without looking at the position; gestureRecognizerShouldBegin has already
// filtered the taps.
void PhotoPickerViewController::settingsBackgroundTappedWithGesture(ui::GestureRecognizer&) { setSettingsViewShown(false); }

bool PhotoPickerViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& gesture) {
    // Gestures other than taps are not restricted here.
    if (!dynamic_cast<ui::TapGestureRecognizer*>(&gesture)) return true;
    if (!settingsView_) return false;
    const QPoint location = gesture.locationInView(settingsView_).toPoint();
    // childAt finds no child outside the panel either, so this case is simply let through without
    // asking.
    if (!settingsView_->rect().contains(location)) return true;
    // Only the dimmed area closes the panel: nothing of the card is hit there.
    return settingsView_->childAt(location) == nullptr;
}

// The one place that opens and closes the panel, so that the flag, the Escape shortcut and the
// animations stay in step. The panel must contain the card tagged 1.
void PhotoPickerViewController::setSettingsViewShown(bool shown) {
    QWidget* card = viewWithTag(settingsView_, 1);
    Q_ASSERT_X(card, "PhotoPickerViewController", "the settings panel has no card (tag 1)");
    // Set at once, not when the animation ends, because the completion of the fade-out reads it.
    settingsShown_ = shown;
    settingsEscape_->setEnabled(shown);
    if (shown) {
        // Shown before the animation, since closing leaves the panel hidden and a change of
        // opacity alone would not bring it back. Raising it puts it above the other widgets of the
        // screen.
        settingsView_->show();
        ui::setAlpha(settingsView_, 1);
        settingsView_->raise();
        // The card starts a tenth too large and springs back to its normal size.
        ui::setScale(card, 1.1);
        ui::AnimationOptions options;
        options.allowUserInteraction = true;
        ui::animateWithSpring(
            0.25, 0, 0.2, 4, [card](ui::Animator& animator_) { animator_.set(card, "scale", 1.0); }, {}, options);
        return;
    }
    // The fade can outlast the panel or the screen, so its blocks hold guarded pointers.
    QPointer<QWidget> overlay(settingsView_);
    QPointer<PhotoPickerViewController> self(this);
    ui::animate(
        0.225, 0, [overlay](ui::Animator& animator_) { animator_.set(overlay, "alpha", 0.0); },
        [overlay, self](bool finished) {
            // If the panel is opened again during the fade, settingsShown_ is true by now and the
            // panel must stay visible. An interrupted fade does not hide it either.
            if (finished && overlay && self && !self->settingsShown_) overlay->hide();
        });
    // The card grows back to the size the opening starts from, in 0.15 against 0.225 for the fade,
    // so it has finished growing before the panel is gone.
    ui::animate(0.15, [card](ui::Animator& animator_) { animator_.set(card, "scale", 1.1); });
}

QUrl PhotoPickerViewController::hashtagPageUrl() {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("www.instagram.com"));
    url.setPath(QStringLiteral("/explore/tags/brimlux/"));
    return url;
}

void PhotoPickerViewController::hashtagTapped() {
    const QUrl url = hashtagPageUrl();
    // An invalid address ends here, so neither the page is opened nor the tap logged.
    if (!url.isValid()) return;
    // The desktop's web view is the user's browser.
    ui::openWebPage(url);
    foundation::EventReporter::shared().logEvent(QStringLiteral("SettingsVC.HashBrimlux.Tapped"));
}

void PhotoPickerViewController::feedbackButtonPressed() { FeedbackAlert::presentFeedbackForm(this); }

}  // namespace brimlux
