// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorShortcuts.h"
#include "editor/ExportJob.h"
#include "editor/FiltersCollectionViewCell.h"
#include "editor/FiltersStripModel.h"
#include "editor/PreviewPipeline.h"
#include "engine/FilterManager.h"
#include "engine/PreviewComposer.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Picture.h"
#include "platform/photos/Asset.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/HapticEngine.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class QLabel;
class QPushButton;
class QShortcut;
class QTimer;

namespace Ui {
class FiltersViewController;
}

namespace brimlux::ui {
class GestureRecognizer;
class ImageView;
class Slider;
}  // namespace brimlux::ui

namespace brimlux {

class ExportButton;
class PhotoDetailRenderer;
struct PhotoDetail;

/// The editing screen: the photo large in a zooming view, the strip of the
/// 33 looks and the person's own made from it, the strength panel, dust swipes, hold to compare, and
/// the export of the full-size result into the library.
///
/// Threads: every member is read and written on the main thread. Background
/// renders and the export hand their results back through the main queue.
class FiltersViewController : public ui::ViewController,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate,
                              public ui::ScrollViewDelegate,
                              public engine::FilterManagerDelegate {
    Q_OBJECT
public:
    /// `lutManager` is the application's one cube loader.
    explicit FiltersViewController(std::shared_ptr<engine::LutManager> lutManager, QWidget* parent = nullptr);
    ~FiltersViewController() override;

    // Views of the form (outlets), for the transition and for tests.
    const QPointer<QLabel>& copiedLabel() const { return copiedLabel_; }
    const QPointer<QWidget>& copiedView() const { return copiedView_; }
    const QPointer<QPushButton>& hashtagButton() const { return hashtagButton_; }
    const QPointer<QLabel>& originalLabel() const { return originalLabel_; }
    const QPointer<QWidget>& originalLabelView() const { return originalLabelView_; }
    const QPointer<ui::ImageView>& photoImageView() const { return photoImageView_; }
    const QPointer<QWidget>& filtersPanelView() const { return filtersPanelView_; }
    const QPointer<ExportButton>& saveFilteredPhotoButton() const { return saveFilteredPhotoButton_; }
    const QPointer<QLabel>& titleLabel() const { return titleLabel_; }
    const QPointer<QPushButton>& photoGalleryButton() const { return photoGalleryButton_; }
    const QPointer<ui::CollectionView>& filtersCollectionView() const { return filtersCollectionView_; }
    const QPointer<QWidget>& intensityPanelView() const { return intensityPanelView_; }
    const QPointer<QLabel>& intensityTitleLabel() const { return intensityTitleLabel_; }
    const QPointer<QLabel>& intensityValueLabel() const { return intensityValueLabel_; }
    const QPointer<ui::Slider>& intensitySlider() const { return intensitySlider_; }
    const QPointer<QPushButton>& filterIntensityDoneButton() const { return filterIntensityDoneButton_; }
    const QPointer<QPushButton>& filterIntensityCancelButton() const { return filterIntensityCancelButton_; }
    const QPointer<ui::ScrollView>& photoZoomScrollView() const { return photoZoomScrollView_; }
    /// A short banner that says an export did not reach the library.
    const QPointer<QWidget>& notSavedView() const { return notSavedView_; }
    const QPointer<QLabel>& notSavedLabel() const { return notSavedLabel_; }

    HapticEngine& hapticEngine() { return hapticEngine_; }
    const QString& availableFilterReusableID() const { return availableFilterReusableID_; }

    /// The photo being edited, when it comes from the library; set before the
    /// view loads (the full-size photo is fetched with it).
    const std::optional<photos::Asset>& photoAsset() const { return photoAsset_; }
    void setPhotoAsset(photos::Asset asset) { photoAsset_ = std::move(asset); }
    /// A photo opened from outside the library (a file given on the command
    /// line), used in place of `photoAsset`.
    const std::optional<std::string>& photoFilePath() const { return photoFilePath_; }
    void setPhotoFilePath(std::string path) { photoFilePath_ = std::move(path); }

    /// The preview-size photo. Setting it makes the render source and starts
    /// the strip's thumbnails.
    const std::optional<imaging::Picture>& originalImage() const { return originalImage_; }
    /// `cameraPreview`: the picture is a raw file's embedded preview, a first
    /// look only; the full-size photo developed from its data replaces it.
    void setOriginalImage(imaging::Picture image, bool cameraPreview = false);
    const imaging::Image& sourceCIImage() const { return sourceCIImage_; }
    /// The newest preview delivered.
    const std::optional<imaging::Picture>& visibleFilteredImage() const { return visibleFilteredImage_; }
    /// The newest library photo, small, for the gallery button. It arrives on
    /// its own time, often after the view was built: the button takes it as
    /// long as no saved photo has taken its place.
    const std::optional<imaging::Picture>& lastGalleryImage() const { return lastGalleryImage_; }
    void setLastGalleryImage(imaging::Picture image);

    const std::shared_ptr<engine::FilterManager>& filterManager() const { return filterManager_; }
    /// The strip: the built-in looks, then the person's own ("Yours"), the
    /// applied one and the confirmed strengths (the strip's model holds them).
    const std::vector<std::vector<engine::Look>>& filtersAvailable() const { return strip_.sections(); }
    const std::optional<ui::IndexPath>& activeFilterIndexPath() const { return strip_.applied(); }
    const std::map<engine::Look, int>& filtersIntensity() const { return strip_.intensities(); }
    const std::vector<engine::Dust>& dustAvailable() const { return dustAvailable_; }
    /// Index into dustAvailable of the dust in use.
    int activeDust() const { return activeDust_; }
    double lastZoomScale() const { return lastZoomScale_; }
    /// The original is shown while the photo is held.
    bool originalIsShown() const { return originalIsShown_; }
    /// A preview has been delivered.
    bool imageFiltered() const { return imageFiltered_; }
    /// When a strip item was last highlighted, and whether the next selection
    /// flashes its cell (a quick tap).
    const std::optional<double>& highlightDuration() const { return highlightDuration_; }
    const std::optional<bool>& showAnimatedHighlight() const { return showAnimatedHighlight_; }

    // Export (FiltersExport.cpp): its state is the ExportJob's.
    using SaveParameters = ExportJob::Parameters;
    /// An export is under way: waiting for the full-size photo, rendering or saving.
    bool savingInProgress() const;
    /// An export waits for the full-size photo, with these parameters.
    bool savingWaitsForOriginalImage() const;
    std::optional<SaveParameters> saveParameters() const;
    /// The full-size photo, once arrived, and its recipe.
    const std::optional<imaging::Picture>& originalFullSizePhoto() const;
    const imaging::Image& originalFullSizePhotoCI() const;

    // Strength panel: the preview as it was when it opened, the strength in
    // use (0 to 100), whether it is open.
    const std::optional<imaging::Picture>& uneditedFilteredImage() const { return uneditedFilteredImage_; }
    int previousIntensity() const { return previousIntensity_; }
    bool filterEditingInProgress() const { return filterEditingInProgress_; }

    /// Side of the gallery button, in points.
    static constexpr double kGalleryButtonSide = 50;

    // Life cycle.
    void setupView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(QSize size, ui::TransitionCoordinator& coordinator) override;

    // The screen (FiltersViewController.cpp).
    void filterThumbnailsDidUpdate() override;
    /// Renders the chain in the background and shows it unless the original is
    /// shown; only the newest request's result is ever shown.
    void renderPreview(const engine::Look& filter, engine::Dust dust, double intensity);
    void hashtagButtonTapped();
    void openGallery();

    // The strip (FiltersStrip.cpp).
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didHighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didUnhighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    engine::Look activeFilter() const;
    engine::Dust currentDust() const { return dustAvailable_[size_t(activeDust_)]; }
    /// Confirmed strength of a look, 100 without one.
    int confirmedIntensity(const engine::Look& filter) const;

    // The strength panel (FiltersIntensityPanel.cpp).
    void openIntensityPanel(const QString& name);
    void intensityChanged();
    void intensityEditDone();
    void intencityEditCancel();
    void closeIntensityPanel();

    // The photo view and its gestures (FiltersPhotoView.cpp).
    QWidget* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void updateMinZoomScale();
    void updatePhotoConstraints();
    void photoImageViewTappedWithGesture(ui::GestureRecognizer& gesture);
    void photoDoubleTapWithGesture(ui::GestureRecognizer& gesture);
    void dustSwipedLeftWithGesture(ui::GestureRecognizer& gesture);
    void dustSwipedRightWithGesture(ui::GestureRecognizer& gesture);
    /// Zoom steps of the keyboard: +1 in, -1 out, 0 fit.
    void zoomStep(int direction);

    // Export (FiltersExport.cpp).
    void requestFullSizePhoto();
    void saveFilteredImage();
    void exportFilteredPhoto(const imaging::Picture& photo, const imaging::Image& photoCI, const engine::Look& filter,
                             int intensity, double thumbnailSize);
    void animateGalleryButton(std::optional<imaging::Picture> thumbnail);
    void registerExport();

    // The keyboard (FiltersKeyboard.cpp).
    void perform(EditorAction action);
    void stepDust(int step);

    /// What the previews of the current photo are made from; empty before it is set.
    const std::shared_ptr<engine::PreviewComposer>& previewComposer() const { return previews_.composer(); }

    /// How many previews have been asked for and the one on screen (tests).
    uint64_t previewRequests() const { return previews_.requested(); }
    uint64_t shownPreviewRequest() const { return previews_.shown(); }
    /// How many sharp details of the zoomed photo have been asked for (tests).
    uint64_t photoDetailRequests() const;
    /// Replaces the preview render (tests that make renders finish out of order).
    using PreviewRenderer = PreviewPipeline::Renderer;
    void setPreviewRendererForTesting(PreviewRenderer renderer) { previews_.setRendererForTesting(std::move(renderer)); }
    /// Why the last export failed, empty when none did.
    const QString& lastExportError() const { return exportJob_->error(); }

signals:
    /// A preview has been put on screen (benchmarks and tests wait for it).
    void previewShown(quint64 request);
    /// An export has ended: saved into the library, or not.
    void exportFinished(bool saved);
    /// The zoomed-in photo shows its own pixels where it is seen.
    void photoDetailShown();

private:
    /// Pixels per point of the screen the editor is on.
    double screenScale() const;
    /// Reads the person's looks again and shows them after the built-in ones;
    /// the applied look stays applied, or the photo is shown without a look
    /// when it is gone.
    void reloadLooks();
    /// The menu of a person's look (Remove Look...) at `globalPosition`;
    /// nothing for a built-in look.
    void showLookMenu(ui::IndexPath indexPath, QPoint globalPosition);
    /// The photo without a look, as the editor opens.
    void showWithoutLook();
    /// Ends an export that could not reach the library: the button comes
    /// back, another export may start, and a short banner says so.
    void exportFailed(const QString& reason);
    void selectNeighbourFilter(int step);
    /// The applied look's menu, under its cell (the Menu key, Shift+F10).
    void showAppliedLookMenu();
    void installKeyboardShortcuts();
    void setGalleryButtonImage(const std::optional<imaging::Picture>& picture);
    /// Fades `banner` in; out again after a moment, or with the next change
    /// a person makes when `untilNextAction`.
    void showBanner(QWidget* banner, bool untilNextAction = false);
    void hideKeptBanner();
    /// A short line over the photo (the hashtag copied, the dust now on,
    /// where an export went).
    void showNotice(const QString& text);
    void previewRendered(uint64_t generation, const PreviewPipeline::Settings& settings, imaging::BitmapPtr bitmap);
    /// Puts `picture` (a preview or the original) on the photo view; a
    /// zoomed-in view is made sharp for it anew.
    void showOnPhotoView(const imaging::Picture& picture);
    /// Asks for the sharp detail of the zoomed-in photo once zoom and pan have
    /// rested a moment; what is shown meanwhile stays.
    void scheduleDetail();
    void refineZoomedPhoto();
    void photoDetailRendered(const PhotoDetail& detail);
    void connectExportJob();
    /// Looks are previewed on a raw file's data, not on its camera's rendering:
    /// the developed photo, brought to the first picture's size, takes its place.
    void replaceCameraPreview(const imaging::Picture& developed);
    /// The export is in the library: said on screen and on the gallery button.
    void exportSaved();

    std::unique_ptr<Ui::FiltersViewController> form_;
    QPointer<QLabel> copiedLabel_;
    QPointer<QWidget> copiedView_;
    QPointer<QPushButton> hashtagButton_;
    QPointer<QLabel> originalLabel_;
    QPointer<QWidget> originalLabelView_;
    QPointer<ui::ImageView> photoImageView_;
    QPointer<QWidget> filtersPanelView_;
    QPointer<ExportButton> saveFilteredPhotoButton_;
    QPointer<QLabel> titleLabel_;
    QPointer<QPushButton> photoGalleryButton_;
    QPointer<ui::CollectionView> filtersCollectionView_;
    QPointer<QWidget> intensityPanelView_;
    QPointer<QLabel> intensityTitleLabel_;
    QPointer<QLabel> intensityValueLabel_;
    QPointer<ui::Slider> intensitySlider_;
    QPointer<QPushButton> filterIntensityDoneButton_;
    QPointer<QPushButton> filterIntensityCancelButton_;
    QPointer<ui::ScrollView> photoZoomScrollView_;
    QPointer<QWidget> notSavedView_;
    QPointer<QLabel> notSavedLabel_;

    HapticEngine hapticEngine_;
    const QString availableFilterReusableID_ = QStringLiteral("Filter");
    std::optional<photos::Asset> photoAsset_;
    std::optional<std::string> photoFilePath_;
    imaging::Image sourceCIImage_;
    std::optional<imaging::Picture> visibleFilteredImage_;
    std::optional<imaging::Picture> lastGalleryImage_;
    const std::shared_ptr<engine::FilterManager> filterManager_;
    const std::vector<engine::Dust> dustAvailable_;
    int activeDust_ = 1;         // the screen starts with D1
    double lastZoomScale_ = -1;  // the first fitting never adds the small step
    bool originalIsShown_ = false;
    bool imageFiltered_ = false;
    std::optional<double> highlightDuration_;
    std::optional<bool> showAnimatedHighlight_;
    std::optional<imaging::Picture> uneditedFilteredImage_;
    int previousIntensity_ = 100;
    bool filterEditingInProgress_ = false;
    FiltersStripModel strip_;
    std::optional<imaging::Picture> originalImage_;
    bool originalIsCameraPreview_ = false;
    /// The look, dust and strength of the preview on screen.
    std::optional<PreviewPipeline::Settings> shownLook_;
    /// The zoomed-in photo's sharp details, and the pause after zoom and pan
    /// before one is asked for.
    std::unique_ptr<PhotoDetailRenderer> photoDetail_;
    QTimer* detailTimer_ = nullptr;
    double shownDetailScale_ = 0;
    /// The export and the full-size photo it is made from; a child of the screen.
    ExportJob* exportJob_;
    /// The previews of the photo, newest first.
    PreviewPipeline previews_;
    /// The banner that stays until the next change (a failed export's reason).
    QPointer<QWidget> keptBanner_;
    /// The third export was made: the rating question comes as the editor closes.
    bool reviewDue_ = false;
    /// The gallery button shows a photo saved from this screen.
    bool galleryShowsExport_ = false;
    /// What the renderer holds weakly as its delegate: owned by the screen
    /// alone, so it expires with the screen even while a thumbnail run keeps
    /// the renderer alive.
    std::shared_ptr<engine::FilterManagerDelegate> delegateHandle_;
};

}  // namespace brimlux
