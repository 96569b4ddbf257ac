// SPDX-License-Identifier: MIT
#include "classic/OmbrevoViewController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "classic/ClassicScenes.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "ui_OmbrevoViewController.h"

namespace brimlux::classic {
namespace {

// Shows a picked photo with a horizontal strip of numbered looks and renders the look that is
// clicked. setupView() wires the form and makes the screen the strip's data source and delegate,
// then viewDidLoad() shows the unfiltered photo. A click reaches didSelectItemAt(), which moves
// the highlight, renders from sourceImage, and either replaces the shown picture or displays a
// message. Clicks do nothing unless both image and sourceImage are set. cellForItemAt() reads the
// same selectedItem_, so cells handed out later carry the right highlight.
const QString kFiltersCell = QStringLiteral("Filters");

/// One look of the collection: its place in the list, no name.
class FiltersCell : public ui::CollectionViewCell {
public:
    FiltersCell() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        number_ = new QLabel(this);
        number_->setAlignment(Qt::AlignCenter);
        layout->addWidget(number_);
        // A plain widget subclass does not paint a style sheet's background without this
        // attribute.
        setAttribute(Qt::WA_StyledBackground);
    }
    // Sets the text and the whole style in both states, because a reused cell still carries those
    // of its former item. Numbers start at one: item 0 reads "1".
    void configure(int item, bool selected) {
        number_->setText(QString::number(item + 1));
        setStyleSheet(
            selected
                ? QStringLiteral("background: #e6e6e6; border-radius: 8px; color: #121212; font-size: 15px; font-weight: 700;")
                : QStringLiteral("background: #262626; border-radius: 8px; color: #d8d8d8; font-size: 15px;"));
    }

private:
    QLabel* number_;
};

}  // namespace

// The order of this list fixes the number on each cell: cubeFilter is at index 11, so its cell
// reads 12. The screen scale is read once, from the primary screen, and handed to Filters before
// any look is rendered here.
OmbrevoViewController::OmbrevoViewController(QWidget* parent)
    : ui::ViewController(parent),
      filtersAvailable{FilterTypeO::filter1,
                       FilterTypeO::filter2,
                       FilterTypeO::filter3,
                       FilterTypeO::filter4,
                       FilterTypeO::filter5,
                       FilterTypeO::filter6,
                       FilterTypeO::filter7,
                       FilterTypeO::filter8,
                       FilterTypeO::filter9,
                       FilterTypeO::filter10,
                       FilterTypeO::filter11,
                       FilterTypeO::cubeFilter,
                       FilterTypeO::cubeFilter1,
                       FilterTypeO::cubeFilter2,
                       FilterTypeO::cubeFilter3,
                       FilterTypeO::cubeFilter4,
                       FilterTypeO::cubeFilter5,
                       FilterTypeO::cubeFilter6,
                       FilterTypeO::cubeFilter7,
                       FilterTypeO::instantChrome,
                       FilterTypeO::huePurpleAdjust,
                       FilterTypeO::huePurpleChrome,
                       FilterTypeO::hueGreenSepia,
                       FilterTypeO::sharpenLuminanceFade,
                       FilterTypeO::transferFade,
                       FilterTypeO::unsharpMaskMono,
                       FilterTypeO::unsharpMaskMonochrome,
                       FilterTypeO::gammaExposureColorControls,
                       FilterTypeO::chromeFadeUnsharpMaskColorControls,
                       FilterTypeO::sepiaColorControlsMatrix} {
    // Stretched dust is drawn at the scale of the screen it is shown on.
    if (QScreen* screen = QGuiApplication::primaryScreen()) Filters::setMainScreenScale(screen->devicePixelRatio());
}

// Defined here because form_ can only be deleted where the generated form class is complete; the
// header merely declares it.
OmbrevoViewController::~OmbrevoViewController() = default;

void OmbrevoViewController::setupView() {
    // Its button goes back to the picker for another photo; Escape leaves the
    // classic screens, as it does everywhere else, rather than open the picker.
    setUpForm(*this, form_, [this] { leaveClassicScreens(); });
    // The form's widgets exist only after setUpForm(), so these pointers are null until then.
    filteredImage = form_->filteredImage;
    filteredImage->setContentMode(ui::ViewContentMode::scaleAspectFit);
    filteredImage->setAccessibilityIgnoresInvertColors(true);
    filtersPicker = form_->filtersPicker;
    ui::FlowLayout layout;
    layout.itemSize = {64, 64};
    layout.minimumInteritemSpacing = 8;
    layout.minimumLineSpacing = 8;
    layout.sectionInset = {12, 12, 12, 12};
    layout.scrollDirection = ui::ScrollDirection::horizontal;
    filtersPicker->setLayout(layout);
    // cellForItemAt() dequeues under this same identifier, and its cast relies on the factory
    // making FiltersCell objects.
    filtersPicker->registerCell(kFiltersCell, [] { return new FiltersCell; });
    filtersPicker->setDataSource(this);
    filtersPicker->setDelegate(this);
    form_->messageLabel->hide();
}

void OmbrevoViewController::viewDidLoad() {
    // Without a photo, a null image leaves the view empty.
    filteredImage->setImage(image ? ui::toQImage(*image) : QImage());
    filtersPicker->reloadData();
}

int OmbrevoViewController::numberOfItemsInSection(ui::CollectionView&, int) { return int(filtersAvailable.size()); }

ui::CollectionViewCell* OmbrevoViewController::cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    auto* cell = static_cast<FiltersCell*>(collectionView.dequeueReusableCell(kFiltersCell, indexPath));
    cell->configure(indexPath.item, indexPath.item == selectedItem_);
    return cell;
}

void OmbrevoViewController::didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    // Returning before selectedItem_ changes keeps the highlight where it was when there is no
    // photo to render.
    if (indexPath.item < 0 || indexPath.item >= int(filtersAvailable.size()) || !sourceImage || !image) return;
    const FilterTypeO filter = filtersAvailable[size_t(indexPath.item)];
    // Set before scrolling, so that a cell requested while the strip moves already gets the new
    // highlight.
    selectedItem_ = indexPath.item;
    collectionView.scrollToItem(indexPath, ui::ScrollPosition::centeredHorizontally, true);
    // One pass clears the old highlight and sets the new one: going from item 3 to 5, cell 3 gets
    // false and cell 5 true. Items out of view are left to cellForItemAt().
    for (const ui::IndexPath& visible : collectionView.indexPathsForVisibleItems())
        if (auto* cell = static_cast<FiltersCell*>(collectionView.cellForItem(visible)))
            cell->configure(visible.item, visible.item == selectedItem_);

    // The screen waits for the render, as it always did; the cursor says so.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const RecipeResult result = recipeFor(filter)(*sourceImage, context);
    // Override cursors stack, so each set needs its restore; doing it before the result is checked
    // covers the failure path too.
    QGuiApplication::restoreOverrideCursor();
    // Two outcomes count as failure: an error, whose text fills %2, and a result without a usable
    // image, which leaves %2 empty.
    if (!result || !*result) {
        // The photo shown stays as it was; the look that failed says why.
        form_->messageLabel->setText(
            foundation::localizedText(
                "OmbrevoVC.RenderFailed",
                "Classic filter browser: a look could not be rendered; %1 is the look's name, %2 the reason")
                .arg(QString::fromUtf8(nameOf(filter).data(), qsizetype(nameOf(filter).size())),
                     QString::fromStdString(result ? std::string() : result.error())));
        form_->messageLabel->show();
        return;
    }
    form_->messageLabel->hide();
    // The recipe worked on stored pixels, so the photo's scale and orientation are put back here;
    // without them a photo stored sideways would appear sideways.
    filteredImage->setImage(ui::toQImage(imaging::Picture(*result, image->scale(), image->orientation())));
}

// Looks two levels down: the start screen presented this one, and the screen below presented the
// start screen. If either is absent, only this screen is dismissed.
void OmbrevoViewController::leaveClassicScreens() {
    ui::ViewController* start = presentingViewController();
    ui::ViewController* below = start ? start->presentingViewController() : nullptr;
    // What presented the start screen takes it away, and this screen with it.
    if (below)
        below->dismiss(true);
    else
        dismiss(true);
}

// isVisibleTo() asks whether the label itself was hidden, so the text can be read even while the
// window is not on screen. Before setupView() there is no form, and the answer is empty.
QString OmbrevoViewController::message() const {
    return form_ && form_->messageLabel->isVisibleTo(this) ? form_->messageLabel->text() : QString();
}

}  // namespace brimlux::classic
