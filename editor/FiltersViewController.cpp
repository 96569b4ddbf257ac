// SPDX-License-Identifier: MIT
#include "editor/FiltersViewController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include "editor/ExportButton.h"
#include "editor/PersonalLooks.h"
#include "editor/PhotoDetail.h"
#include "editor/RatingPrompt.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/imaging/Orientation.h"
#include "platform/photos/Resampling.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewProperties.h"
#include "ui_FiltersViewController.h"

namespace brimlux {

using foundation::localizedText;

// Runs the editor screen: it takes the photo, hands it to the thumbnails and the preview pipeline,
// and shows what comes back. A choice of look, dust or strength goes through renderPreview, and
// its result arrives later in previewRendered, which stores it and puts it on the photo view. The
// photo may be set before or after the view is built, so both setOriginalImage and viewDidLoad can
// show it. setupView fills the widget pointers that viewDidLoad and the rest use. Strip changes
// reach the screen through the PersonalLooks signal connected here.
FiltersViewController::FiltersViewController(std::shared_ptr<engine::LutManager> lutManager, QWidget* parent)
    : ui::ViewController(parent),
      filterManager_(std::make_shared<engine::FilterManager>(std::move(lutManager))),
      dustAvailable_(engine::kAllDust.begin(), engine::kAllDust.end()),
      strip_(PersonalLooks::looks(), &PersonalLooks::stampOf),
      exportJob_(new ExportJob(filterManager_, this)),
      previews_(filterManager_, [this](uint64_t generation, const PreviewPipeline::Settings& settings,
                                       imaging::BitmapPtr bitmap) { previewRendered(generation, settings, std::move(bitmap)); }) {
    Q_ASSERT_X(filterManager_->lutManager(), "FiltersViewController", "the editor needs the application's cube loader");
    connect(&PersonalLooks::shared(), &PersonalLooks::changed, this, [this] { reloadLooks(); });
    connectExportJob();
}

// The export job goes with the screen: the full-size download stops, an
// export in flight is saved without the screen.
FiltersViewController::~FiltersViewController() = default;

// The widget's own screen comes first, as screens can differ in scale; the application's ratio
// serves while the widget has none.
double FiltersViewController::screenScale() const {
    if (const QScreen* screen = this->screen()) return screen->devicePixelRatio();
    return qGuiApp->devicePixelRatio();
}

// Makes this the photo that previews and thumbnails are rendered from. The source image is derived
// first because both are fed from it. A filtered preview already on screen is left alone, so a
// caller that swaps the photo under an applied look has to render again, as replaceCameraPreview
// does.
void FiltersViewController::setOriginalImage(imaging::Picture image, bool cameraPreview) {
    originalImage_ = std::move(image);
    originalIsCameraPreview_ = cameraPreview;
    sourceCIImage_ = imaging::Image::fromPicture(*originalImage_);
    previews_.setPhoto(sourceCIImage_, strip_.looks());
    filterManager_->setScreenScale(screenScale());
    filterManager_->generateThumbnails(sourceCIImage_, strip_.looks());
    // Handed over after the view was built (the view is laid out early for
    // the zoom transition): shown now, as the set-up would have.
    if (isViewLoaded() && !imageFiltered_) {
        showOnPhotoView(*originalImage_);
        photoZoomScrollView_->setZoomingViewSize({originalImage_->width(), originalImage_->height()});
        updateMinZoomScale();
    }
}

// Swaps the camera's quick picture for the developed one without moving anything on screen. The
// new pixels are turned upright and brought to the old pixel size, and they keep the old scale. A
// developed photo of 4000 by 3000 replacing a preview of 2000 by 1500 is thus resampled to 2000 by
// 1500. Without an original there is no size to match, and nothing happens.
void FiltersViewController::replaceCameraPreview(const imaging::Picture& developed) {
    if (!originalImage_) return;
    originalIsCameraPreview_ = false;
    // Size and scale are read here on the calling thread, so the background work never touches the
    // screen's members.
    const photos::PixelSize size{originalImage_->pixelWidth(), originalImage_->pixelHeight()};
    const double scale = originalImage_->scale();
    QPointer<FiltersViewController> self(this);
    dispatch::globalQueue(dispatch::QoS::userInitiated).async([self, developed, size, scale] {
        imaging::Bitmap upright = imaging::applyOrientation(*developed.bitmap(), developed.orientation());
        if (upright.width() != size.width || upright.height() != size.height) upright = photos::resampleArea(upright, size);
        imaging::Picture picture(std::make_shared<const imaging::Bitmap>(std::move(upright)), scale);
        // Back to the main queue, since widgets may be used only there. The screen can have closed
        // during the work, so `self` is tested before use.
        dispatch::mainQueue().async([self, picture = std::move(picture)] {
            if (!self) return;
            self->setOriginalImage(picture);
            // With a filtered preview showing, setOriginalImage changed nothing on screen; this
            // render brings the look onto the new pixels.
            if (self->activeFilterIndexPath())
                self->renderPreview(self->activeFilter(), self->currentDust(), self->previousIntensity() / 100.0);
        });
    });
}

// The picture is kept even if it cannot be shown yet: viewDidLoad puts it on the button when the
// view is built later, and an export already shown there is not replaced.
void FiltersViewController::setLastGalleryImage(imaging::Picture image) {
    lastGalleryImage_ = std::move(image);
    if (isViewLoaded() && !galleryShowsExport_) setGalleryButtonImage(*lastGalleryImage_);
}

void FiltersViewController::setGalleryButtonImage(const std::optional<imaging::Picture>& picture) {
    if (!picture || picture->empty()) return photoGalleryButton_->setIcon(QIcon());
    // The button is square and shows its photo filling it, as a thumbnail does.
    const QImage image = ui::toQImage(*picture);
    // The largest centred square: an image of 400 by 300 gives a side of 300, cut from x = 50 and
    // y = 0.
    const int side = std::min(image.width(), image.height());
    photoGalleryButton_->setIcon(
        QIcon(QPixmap::fromImage(image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side))));
}

// Builds the widgets and copies the form's pointers into members. Until this has run those members
// point at no widget, which is why the functions that can be called earlier test isViewLoaded
// first.
void FiltersViewController::setupView() {
    form_ = std::make_unique<Ui::FiltersViewController>();
    form_->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    copiedLabel_ = form_->copiedLabel;
    copiedView_ = form_->copiedView;
    hashtagButton_ = form_->hashtagButton;
    originalLabel_ = form_->originalLabel;
    originalLabelView_ = form_->originalLabelView;
    photoImageView_ = form_->photoImageView;
    filtersPanelView_ = form_->filtersPanelView;
    saveFilteredPhotoButton_ = form_->saveFilteredPhotoButton;
    titleLabel_ = form_->titleLabel;
    photoGalleryButton_ = form_->photoGalleryButton;
    filtersCollectionView_ = form_->filtersCollectionView;
    intensityPanelView_ = form_->intensityPanelView;
    intensityTitleLabel_ = form_->intensityTitleLabel;
    intensityValueLabel_ = form_->intensityValueLabel;
    intensitySlider_ = form_->intensitySlider;
    filterIntensityDoneButton_ = form_->filterIntensityDoneButton;
    filterIntensityCancelButton_ = form_->filterIntensityCancelButton;
    photoZoomScrollView_ = form_->photoZoomScrollView;
    notSavedView_ = form_->notSavedView;
    notSavedLabel_ = form_->notSavedLabel;

    connect(hashtagButton_, &QPushButton::clicked, this, [this] { hashtagButtonTapped(); });
    connect(photoGalleryButton_, &QPushButton::clicked, this, [this] { openGallery(); });
    connect(saveFilteredPhotoButton_, &QPushButton::clicked, this, [this] { saveFilteredImage(); });
    connect(intensitySlider_, &ui::Slider::valueChanged, this, [this] { intensityChanged(); });
    connect(filterIntensityDoneButton_, &QPushButton::clicked, this, [this] { intensityEditDone(); });
    connect(filterIntensityCancelButton_, &QPushButton::clicked, this, [this] { intencityEditCancel(); });

    // The strip: one row of looks, scrolling sideways, 20 points clear of its end.
    filtersCollectionView_->registerCell(availableFilterReusableID_, [this] {
        auto* cell = new FiltersCollectionViewCell;
        // A right click on a person's look offers to remove it.
        cell->setContextMenuPolicy(Qt::CustomContextMenu);
        // The strip reuses its cells for other looks, so the path is looked up at the moment of
        // the click; one captured here would go stale. If the cell is no longer among the visible
        // ones, no menu opens.
        connect(cell, &QWidget::customContextMenuRequested, this, [this, cell](const QPoint& at) {
            for (const ui::IndexPath& path : filtersCollectionView_->indexPathsForVisibleItems())
                if (filtersCollectionView_->cellForItem(path) == cell) return showLookMenu(path, cell->mapToGlobal(at));
        });
        return cell;
    });
    ui::FlowLayout layout;
    layout.scrollDirection = ui::ScrollDirection::horizontal;
    layout.itemSize = {84, 128};
    layout.minimumInteritemSpacing = 8;
    layout.minimumLineSpacing = 8;
    layout.sectionInset = {0, 0, 20, 0};
    filtersCollectionView_->setLayout(layout);
    QPalette stripPalette = filtersCollectionView_->palette();
    stripPalette.setColor(QPalette::Base, QColor(18, 18, 18));
    stripPalette.setColor(QPalette::Window, QColor(18, 18, 18));
    filtersCollectionView_->setPalette(stripPalette);
    // The viewport is what a scroll area paints its contents on, so it has to fill itself for the
    // dark palette to show behind the cells.
    filtersCollectionView_->viewport()->setAutoFillBackground(true);

    photoImageView_->setContentMode(ui::ViewContentMode::scaleToFill);
    intensitySlider_->setRange(0, 100);
    // Full strength, the same value the strip model gives a look without a confirmed one.
    intensitySlider_->setValue(100);
    ui::setAlpha(copiedView_, 0);
    ui::setAlpha(notSavedView_, 0);
    ui::setAlpha(intensityPanelView_, 0);
    // Hidden as well as transparent: a widget at zero opacity alone would still take clicks meant
    // for what lies beneath it.
    intensityPanelView_->hide();
    installKeyboardShortcuts();
}

// Connects the finished widgets to their texts, data and gestures. The order matters in places:
// the strip gets its data source before its first reload, and the detail renderer exists before
// the timer that drives it.
void FiltersViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // This shared pointer owns a one-byte dummy but points at the screen. Releasing the last copy
    // frees the byte and never deletes the screen, whose lifetime is managed elsewhere.
    delegateHandle_ = std::shared_ptr<engine::FilterManagerDelegate>(std::make_shared<char>(0), this);
    filterManager_->delegate = delegateHandle_;

    originalLabel_->setText(
        localizedText("FiltersVC.HoldPhoto.OriginalTitle", "Hold photo to view original title: 'Original'").toUpper());
    saveFilteredPhotoButton_->setText(localizedText("FiltersVC.ExportButton.Title", "Export Button Title").toUpper());
    filterIntensityCancelButton_->setText(localizedText("FiltersVC.IntenticyView.Cancel", "Intensity view cancel button title"));
    filterIntensityDoneButton_->setText(localizedText("FiltersVC.IntenticyView.Done", "Intensity view done button title"));
    titleLabel_->setText(localizedText("FiltersVC.titleLabel", "Title string on filters screen"));
    notSavedLabel_->setText(
        localizedText("FiltersVC.Export.NotSaved", "Banner when an export could not be saved to the library"));

    // Set directly instead of through showOnPhotoView: the detail renderer and its timer are made
    // further down, so there is nothing to cancel or refine yet.
    if (originalImage_) photoImageView_->setImage(ui::toQImage(*originalImage_));
    photoImageView_->setAccessibilityIgnoresInvertColors(true);
    photoDetail_ =
        std::make_unique<PhotoDetailRenderer>(filterManager_, [this](const PhotoDetail& detail) { photoDetailRendered(detail); });
    detailTimer_ = new QTimer(this);
    // Starting a running timer begins its wait again, so only the last scroll counts: scrolls at
    // 0, 50 and 100 ms lead to one detail request at about 220 ms.
    detailTimer_->setSingleShot(true);
    // Long enough to let a pan or an animated zoom go by without rendering
    // every step of it, short enough to feel like the photo sharpening as it stops.
    detailTimer_->setInterval(120);
    connect(detailTimer_, &QTimer::timeout, this, [this] { refineZoomedPhoto(); });
    if (originalImage_) photoZoomScrollView_->setZoomingViewSize({originalImage_->width(), originalImage_->height()});

    ui::setCornerRadius(originalLabelView_, 4, true);
    ui::setCornerRadius(saveFilteredPhotoButton_, 4, false);
    ui::setCornerRadius(copiedView_, 4, true);
    ui::setCornerRadius(notSavedView_, 4, true);

    // Digits of one width, so the value does not jitter while it changes.
    QFont valueFont = intensityValueLabel_->font();
    valueFont.setStyleHint(QFont::Monospace);
    valueFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    valueFont.setWeight(QFont::Normal);
    intensityValueLabel_->setFont(valueFont);

    ui::setAlpha(filtersPanelView_, 0);  // the presentation fades it in

    if (lastGalleryImage_) setGalleryButtonImage(*lastGalleryImage_);

    photoZoomScrollView_->setDelegate(this);
    auto* hold = new ui::LongPressGestureRecognizer(photoZoomScrollView_,
                                                    [this](ui::GestureRecognizer& g) { photoImageViewTappedWithGesture(g); });
    hold->setMinimumPressDuration(0.3);
    auto* doubleTap =
        new ui::TapGestureRecognizer(photoZoomScrollView_, [this](ui::GestureRecognizer& g) { photoDoubleTapWithGesture(g); });
    doubleTap->setNumberOfTapsRequired(2);
    auto* swipeLeft = new ui::SwipeGestureRecognizer(photoZoomScrollView_, ui::SwipeDirection::left,
                                                     [this](ui::GestureRecognizer& g) { dustSwipedLeftWithGesture(g); });
    auto* swipeRight = new ui::SwipeGestureRecognizer(photoZoomScrollView_, ui::SwipeDirection::right,
                                                      [this](ui::GestureRecognizer& g) { dustSwipedRightWithGesture(g); });
    // A drag over a zoomed-in photo moves the photo; only a whole photo swipes.
    auto notPanning = [this](ui::GestureRecognizer&) { return !photoZoomScrollView_->canScroll(); };
    // Asked each time a swipe is about to begin, so the answer follows the current zoom. Without
    // it a pan to the side would also change the dust.
    swipeLeft->shouldBegin = notPanning;
    swipeRight->shouldBegin = notPanning;

    filtersCollectionView_->setDataSource(this);
    filtersCollectionView_->setDelegate(this);
    filtersCollectionView_->reloadData();

    requestFullSizePhoto();
}

void FiltersViewController::viewWillAppear(bool animated) { ui::ViewController::viewWillAppear(animated); }

void FiltersViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Asks for the full-size photo only if the export job has no request yet, so appearing again
    // does not start a second one.
    if (!exportJob_->photoRequested()) requestFullSizePhoto();
    // Fitting gives up while the scroll view has no size, so it is done again now that the view is
    // on screen.
    updateMinZoomScale();
    // The photo holds the keyboard: Space shows the original from there.
    photoZoomScrollView_->setFocus();
}

// The fitting reads the scroll view's own width and height, not `size`, so it runs inside the
// transition and not at once. The screen may be gone by then, hence the guarded pointer.
void FiltersViewController::viewWillTransitionToSize(QSize size, ui::TransitionCoordinator& coordinator) {
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    QPointer<FiltersViewController> self(this);
    coordinator.animateAlongsideTransition([self] {
        if (!self) return;
        self->updateMinZoomScale();
        self->updatePhotoConstraints();
    });
}

void FiltersViewController::filterThumbnailsDidUpdate() {
    // The strip is ready: what the first look will need is prepared now, so
    // it does not compete with the thumbnails a person is waiting for.
    if (previewComposer() && !strip_.applied()) previewComposer()->warmAround(strip_.looks()[0], currentDust());
    if (!filtersCollectionView_) return;
    // The cells just outside the view too: they come into it without being asked for again.
    const auto prepared = filtersCollectionView_->indexPathsForPreparedItems();
    // Only the cells that already exist need this; one made later finds its thumbnail in
    // cellForItemAt.
    filtersCollectionView_->performBatchUpdates([&] { filtersCollectionView_->reloadItems(prepared); });
}

// ---- the preview

void FiltersViewController::hideKeptBanner() {
    if (!keptBanner_) return;
    QPointer<QWidget> view(keptBanner_);
    // Forgotten before the fade starts, so a second call during the fade returns early. The local
    // pointer keeps the banner reachable for the animation.
    keptBanner_.clear();
    ui::animate(0.2, [view](ui::Animator& animator) { animator.set(view, "alpha", 0.0); });
}

// Every change of look, dust or strength in the preview comes through here. `intensity` runs from
// 0 to 1, while the slider and the strip model count to 100, so callers divide: 70 becomes 0.7.
// Nothing is returned; the picture arrives in previewRendered.
void FiltersViewController::renderPreview(const engine::Look& filter, engine::Dust dust, double intensity) {
    hideKeptBanner();  // a reason for a failure stays until the next change
    // A detail still on its way is of the look on screen until now; the one
    // shown goes with its preview when the new one arrives.
    if (photoDetail_) photoDetail_->cancel();
    previews_.render({filter, dust, intensity});
}

// Takes a finished preview from the pipeline. Without a bitmap or an original it leaves the last
// picture and its settings as they were.
void FiltersViewController::previewRendered(uint64_t generation, const PreviewPipeline::Settings& settings,
                                            imaging::BitmapPtr bitmap) {
    if (!bitmap || !originalImage_) return;
    // Set before the picture is shown, because showOnPhotoView goes on to refineZoomedPhoto, which
    // renders the sharp detail with these settings.
    shownLook_ = settings;
    visibleFilteredImage_ = imaging::Picture(std::move(bitmap), originalImage_->scale(), originalImage_->orientation());
    imageFiltered_ = true;
    // While a person holds the photo to see the original, the new preview is only stored; the end
    // of the hold shows it.
    if (!originalIsShown_) showOnPhotoView(*visibleFilteredImage_);
    emit previewShown(generation);
}

// ---- hashtag and leaving

void FiltersViewController::hashtagButtonTapped() {
    ui::setPasteboardString(QStringLiteral("#brimlux"));
    showNotice(localizedText("FiltersVC.Hashtag.Copied", "Filters View Controller Hashtag, Copied"));
}

void FiltersViewController::showNotice(const QString& text) {
    copiedLabel_->setText(text);
    showBanner(copiedView_);
}

// Fades a banner in, and in the usual case out again by itself. With untilNextAction it stays up
// and is remembered in keptBanner_, until hideKeptBanner takes it away at the next renderPreview.
// A plain notice lasts about 1.8 s: 0.3 s fading in, 1.2 s standing, 0.3 s fading out.
void FiltersViewController::showBanner(QWidget* banner, bool untilNextAction) {
    QPointer<QWidget> view(banner);
    view->raise();
    if (untilNextAction) {
        keptBanner_ = view;
        ui::animate(0.3, [view](ui::Animator& animator) { animator.set(view, "alpha", 1.0); });
        return;
    }
    ui::animate(
        // Up to full opacity on a translucent card: a banner at 40 % could not
        // be read over a light photo.
        0.3, 0, [view](ui::Animator& animator) { animator.set(view, "alpha", 1.0); },
        [view](bool finished) {
            if (!finished) return;  // a newer notice took the banner over
            ui::AnimationOptions options;
            options.allowUserInteraction = true;
            ui::animateKeyframes(
                0.3, 1.2,
                [view](ui::KeyframeAnimator& keyframes) {
                    // The one keyframe spans the whole animation, from 0 to 1 of its length, so
                    // this is a plain fade.
                    keyframes.add(0, 1, [view](ui::Animator& a) { a.set(view, "alpha", 0.0); });
                },
                {}, options);
        });
}

// Leaves the editor, and asks for a review afterwards if one is due.
void FiltersViewController::openGallery() {
    foundation::EventReporter::shared().logEvent(QStringLiteral("FiltersVC.OpenLibrary"));
    hapticEngine_.lightImpactFeedbackGenerator.impactOccurred();
    if (!reviewDue_) return dismiss(true);
    // Cleared before the dismissal, so a second tap while the screen closes cannot ask twice.
    reviewDue_ = false;
    // The completion may run after this screen is gone, so it holds the window and not `this`, and
    // the window too is checked before use.
    QPointer<QWidget> window(this->window());
    dismiss(true, [window] {
        if (window) requestReview(window);
    });
}

}  // namespace brimlux
