// SPDX-License-Identifier: MIT
#include "editor/FiltersCollectionViewCell.h"

#include <QLabel>

#include "platform/ui/Animation.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/ViewProperties.h"
#include "ui_FiltersCollectionViewCell.h"

namespace brimlux {
namespace {

// Switches one cell between two states: the thumbnail with grey labels, and the details view with
// coloured labels. configure sets either state at once, while activate and deactivate cross-fade
// between them in 0.2 seconds; showStill is the instant path that also ends a running fade. They
// share active_, which the end of an activation checks before it hides the thumbnail. The whole
// name stays in name_, so that showName can cut the label's text afresh when the cell is resized.
const QColor kLightGray(170, 170, 170);

}  // namespace

FiltersCollectionViewCell::FiltersCollectionViewCell(QWidget* parent)
    : ui::CollectionViewCell(parent), form_(std::make_unique<Ui::FiltersCollectionViewCell>()) {
    form_->setupUi(this);
    // These pointers refer to widgets that setupUi creates, so they can only be filled after it
    // has run.
    filterExampleImage = form_->filterExampleImage;
    filterLabel = form_->filterLabel;
    filterDescriptionLabel = form_->filterDescriptionLabel;
    filterDetailsView = form_->filterDetailsView;
    filterExampleImage->setContentMode(ui::ViewContentMode::scaleAspectFill);
    ui::setCornerRadius(filterExampleImage, 4, true);
    setLabelColours(kLightGray, kLightGray);
}

// Defined here, where the form's class is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
FiltersCollectionViewCell::~FiltersCollectionViewCell() = default;

void FiltersCollectionViewCell::setLabelColours(const QColor& name, const QColor& category) {
    auto paint = [](QLabel* label, const QColor& colour) {
        // Changes a copy of the label's own palette, so its other colour roles stay as they were.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    };
    paint(filterLabel, name);
    paint(filterDescriptionLabel, category);
}

void FiltersCollectionViewCell::configure(const engine::Look& filter, bool isActive, const imaging::Picture& thumbnail) {
    name_ = QString::fromStdString(engine::displayName(filter));
    showName();
    // A person's name for a look can be longer than the cell: whole in the tip.
    setToolTip(filter.personal() ? name_ : QString());
    filterExampleImage->setImage(ui::toQImage(thumbnail));
    filterDescriptionLabel->setText(QString::fromStdString(engine::subtitle(filter)));
    filterExampleImage->setAccessibilityIgnoresInvertColors(true);
    active_ = isActive;
    setLabelColours(isActive ? Colors::accent() : kLightGray, isActive ? QColor(Qt::white) : kLightGray);
    filterDetailsView->setVisible(isActive);
    filterExampleImage->setVisible(!isActive);
    showStill(isActive);
}

void FiltersCollectionViewCell::showStill(bool isActive) {
    // An instant change of the same properties takes over a fade still
    // running from the item this cell showed before.
    QPointer<ui::ImageView> image(filterExampleImage);
    QPointer<QWidget> details(filterDetailsView);
    ui::animate(0, [image, details, isActive](ui::Animator& animator) {
        animator.set(image, "alpha", isActive ? 0.0 : 1.0);
        // Opaque in both states, since visibility is what hides this view. deactivate leaves it
        // shown at alpha 0, and without this reset the cell's next applied look would have an
        // invisible panel.
        animator.set(details, "alpha", 1.0);
    });
}

void FiltersCollectionViewCell::activate() {
    active_ = true;
    setLabelColours(Colors::accent(), Qt::white);
    // Made transparent before it is shown, so that the panel does not flash up in full ahead of
    // its fade.
    ui::setAlpha(filterDetailsView, 0);
    filterDetailsView->show();
    QPointer<ui::ImageView> image(filterExampleImage);
    QPointer<QWidget> details(filterDetailsView);
    ui::animate(
        0.2, 0,
        [image, details](ui::Animator& animator) {
            animator.set(image, "alpha", 0.0);
            animator.set(details, "alpha", 1.0);
        },
        [this, image](bool) {
            // The image is tested first: it is a child of this cell, so once the cell is gone the
            // pointer is null and active_ is not read.
            if (image && active_) image->hide();
        });
}

void FiltersCollectionViewCell::deactivate() {
    active_ = false;
    setLabelColours(kLightGray, kLightGray);
    ui::setAlpha(filterDetailsView, 1);
    // A finished activation or configure may have hidden the thumbnail, and raising its alpha
    // alone would not bring it back.
    filterExampleImage->show();
    QPointer<ui::ImageView> image(filterExampleImage);
    QPointer<QWidget> details(filterDetailsView);
    ui::animate(0.2, 0, [image, details](ui::Animator& animator) {
        animator.set(details, "alpha", 0.0);
        animator.set(image, "alpha", 1.0);
    });
}

void FiltersCollectionViewCell::showName() {
    // Cut to the cell: a long name would otherwise widen the label past it.
    // Whole until the strip has given the cell its size.
    const int room = testAttribute(Qt::WA_Resized) ? width() : QWIDGETSIZE_MAX;
    // Cuts from name_ and not from the label's present text, so a cell that grows wider gets its
    // lost letters back.
    filterLabel->setText(filterLabel->fontMetrics().elidedText(name_, Qt::ElideRight, room));
}

void FiltersCollectionViewCell::resizeEvent(QResizeEvent* event) {
    ui::CollectionViewCell::resizeEvent(event);
    showName();
}

void FiltersCollectionViewCell::prepareForReuse() {
    // A recycled cell shows nothing of its former look until it is configured.
    active_ = false;
    filterExampleImage->setImage({});
    // Cleared along with the label, because a later resize calls showName, which would write the
    // former name back.
    name_.clear();
    filterLabel->clear();
    setToolTip({});
    filterDescriptionLabel->clear();
    filterDetailsView->hide();
    filterExampleImage->show();
    showStill(false);
    ui::setAlpha(this, 1);
}

}  // namespace brimlux
