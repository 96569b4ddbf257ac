// SPDX-License-Identifier: MIT
#include "PhotoPickerCollectionViewCell.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewProperties.h"
#include "platform/ui/VisualEffectView.h"
#include "ui_PhotoPickerCollectionViewCell.h"

namespace brimlux {

PhotoPickerCollectionViewCell::PhotoPickerCollectionViewCell(QWidget* parent)
    : ui::CollectionViewCell(parent), form_(std::make_unique<Ui::PhotoPickerCollectionViewCell>()) {
    form_->setupUi(this);
    photo = form_->photo;
    downloadingIndicator = form_->downloadingIndicator;
    downloadingIndicatorBackgroundView = form_->downloadingIndicatorBackgroundView;
    photo->setContentMode(ui::ViewContentMode::scaleAspectFill);
    downloadingIndicator->setHidesWhenStopped(true);
    downloadingIndicator->stopAnimating();
    downloadingIndicatorBackgroundView->hide();
}

PhotoPickerCollectionViewCell::~PhotoPickerCollectionViewCell() = default;

void PhotoPickerCollectionViewCell::prepareForReuse() {
    photo->setImage({});
    ui::setAlpha(this, 1);  // a cell recycled while pressed must not come back dimmed
    representedAssetIdentifier_.clear();
    setDownloading(false);
}

void PhotoPickerCollectionViewCell::setDownloading(bool downloading) {
    downloadingIndicatorBackgroundView->setVisible(downloading);
    if (downloading) downloadingIndicator->startAnimating();
    else downloadingIndicator->stopAnimating();
}

}  // namespace brimlux
