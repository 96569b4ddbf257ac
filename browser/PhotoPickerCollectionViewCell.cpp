// SPDX-License-Identifier: MIT
#include "browser/PhotoPickerCollectionViewCell.h"

#include <QGridLayout>
#include <QLabel>

#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewProperties.h"
#include "platform/ui/VisualEffectView.h"
#include "ui_PhotoPickerCollectionViewCell.h"

namespace brimlux {

// A photo grid cell that switches between a thumbnail, a download spinner on a backdrop, and a
// label for a photo that cannot be opened. The constructor takes the first three widgets from the
// form, adds the label in code, and starts with the spinner and label hidden. prepareForReuse
// undoes what setDownloading and showUnreadable did, so a recycled cell starts blank.
PhotoPickerCollectionViewCell::PhotoPickerCollectionViewCell(QWidget* parent)
    : ui::CollectionViewCell(parent), form_(std::make_unique<Ui::PhotoPickerCollectionViewCell>()) {
    form_->setupUi(this);
    // A square that waits for its photo (a slow disk, a download) is seen as
    // a place for one, not as empty grid.
    setAttribute(Qt::WA_StyledBackground);
    //setStyleSheet(QStringLiteral("brimlux--PhotoPickerCollectionViewCell { background: #262626; }"));
    photo = form_->photo;
    downloadingIndicator = form_->downloadingIndicator;
    downloadingIndicatorBackgroundView = form_->downloadingIndicatorBackgroundView;
    photo->setContentMode(ui::ViewContentMode::scaleAspectFill);
    // Stopping the spinner also hides it, but its backdrop is a separate view and has to be hidden
    // on its own.
    downloadingIndicator->setHidesWhenStopped(true);
    downloadingIndicator->stopAnimating();
    downloadingIndicatorBackgroundView->hide();
    unreadableLabel = new QLabel(this);
    unreadableLabel->setObjectName(QStringLiteral("unreadableLabel"));
    unreadableLabel->setAlignment(Qt::AlignCenter);
    unreadableLabel->setWordWrap(true);
    // A file name may contain characters that look like markup; plain text shows them literally.
    unreadableLabel->setTextFormat(Qt::PlainText);
    unreadableLabel->setStyleSheet(
        QStringLiteral("QLabel { background: palette(mid); color: palette(window-text); padding: 4px; }"));
    unreadableLabel->hide();
    // The cast is unchecked: the form's top-level layout must stay a QGridLayout.
    static_cast<QGridLayout*>(layout())->addWidget(unreadableLabel, 0, 0);
}

PhotoPickerCollectionViewCell::~PhotoPickerCollectionViewCell() = default;

void PhotoPickerCollectionViewCell::prepareForReuse() {
    photo->setImage({});
    ui::setAlpha(this, 1);  // a cell recycled while pressed must not come back dimmed
    // With the identifier cleared, a thumbnail that arrives late for the previous asset no longer
    // matches this cell.
    representedAssetIdentifier_.clear();
    setDownloading(false);
    unreadableLabel->hide();
}

// Clears the thumbnail and shows the label over the square. The label stays until prepareForReuse
// hides it, so setting an image afterwards does not remove it.
void PhotoPickerCollectionViewCell::showUnreadable(const QString& fileName) {
    photo->setImage({});
    // A broken-image symbol above the name, so the square is told apart from one still loading.
    unreadableLabel->setText(QStringLiteral("\u26A0\n") +
                             foundation::localizedText("PhotoPickerVC.UnreadablePhotoCell",
                                                       "Shown in a photo grid square whose photo cannot be opened (a damaged "
                                                       "or incomplete file); %1 is the file name")
                                 .arg(fileName));
    // The square may be too small for a long file name, so the whole text is also available on
    // hover.
    unreadableLabel->setToolTip(unreadableLabel->text());
    unreadableLabel->show();
}

// Asks whether the label is shown relative to the cell, so the answer holds even while the cell
// itself or the grid is hidden, when isVisible() would be false.
bool PhotoPickerCollectionViewCell::isUnreadable() const { return unreadableLabel->isVisibleTo(this); }

void PhotoPickerCollectionViewCell::setDownloading(bool downloading) {
    downloadingIndicatorBackgroundView->setVisible(downloading);
    if (downloading)
        downloadingIndicator->startAnimating();
    else
        downloadingIndicator->stopAnimating();
}

}  // namespace brimlux
