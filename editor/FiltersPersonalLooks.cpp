// SPDX-License-Identifier: MIT
// The person's own looks in the strip: following the folder, and the menu
// that removes one.
#include <QLabel>
#include <QMenu>

#include "editor/FiltersViewController.h"
#include "editor/PersonalLooks.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Slider.h"

namespace brimlux {

// Keeps the strip, the thumbnails and the photo in step with the person's own looks. A new reading
// goes into the strip model first, and the model's answer steers the rest: what was made for
// changed looks is dropped before thumbnails of the added ones are asked for, and the photo goes
// back to the original when the applied look went. The menu functions only ask PersonalLooks for a
// removal; the strip itself changes in reloadLooks.
void FiltersViewController::reloadLooks() {
    const FiltersStripModel::Reload reload = strip_.reload(PersonalLooks::looks());
    for (const engine::Look& look : reload.changed) {
        filterManager_->forgetLook(look);
        if (previewComposer()) previewComposer()->forget(look);
    }
    if (previewComposer()) previewComposer()->setStrip(strip_.looks());
    if (!sourceCIImage_.empty() && !reload.added.empty()) filterManager_->generateThumbnails(sourceCIImage_, reload.added);
    if (reload.appliedGone) showWithoutLook();
    if (isViewLoaded()) filtersCollectionView_->reloadData();
}

void FiltersViewController::showWithoutLook() {
    strip_.setApplied(std::nullopt);
    if (filterEditingInProgress_) {
        filterEditingInProgress_ = false;
        uneditedFilteredImage_.reset();
        closeIntensityPanel();
    }
    // Renders still on their way for the look that went must not come back.
    previews_.cancel();
    visibleFilteredImage_.reset();
    imageFiltered_ = false;
    previousIntensity_ = 100;
    if (!isViewLoaded()) return;
    intensitySlider_->setValue(100);
    // A hold on the photo may be under way. With imageFiltered_ now false its end is ignored, so
    // the flag and the label have to be reset here.
    originalIsShown_ = false;
    originalLabelView_->hide();
    shownLook_.reset();
    if (originalImage_) showOnPhotoView(*originalImage_);
}

void FiltersViewController::showLookMenu(ui::IndexPath indexPath, QPoint globalPosition) {
    const auto& looks = strip_.looks();
    if (indexPath.section != 0 || indexPath.item < 0 || indexPath.item >= int(looks.size())) return;
    // A copy, because the menu stays open after this function returns, and a reload in the
    // meantime replaces the contents of the vector behind `looks`.
    const engine::Look look = looks[size_t(indexPath.item)];
    if (!look.personal()) return;  // the built-in looks cannot be removed
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("lookMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove =
        menu->addAction(foundation::localizedText("Looks.Remove.Menu", "Menu item of a person's look that removes it"));
    connect(remove, &QAction::triggered, this, [this, look] { PersonalLooks::shared().confirmRemoval(look, this); });
    menu->popup(globalPosition);
}

void FiltersViewController::showAppliedLookMenu() {
    if (!strip_.applied()) return;
    // Scrolled without animation, so that the cell can already be there for the lookup below; if
    // there is none, the menu opens at the middle of the strip.
    filtersCollectionView_->scrollToItem(*strip_.applied(), false);
    QWidget* cell = filtersCollectionView_->cellForItem(*strip_.applied());
    QWidget* anchor = cell ? cell : static_cast<QWidget*>(filtersCollectionView_);
    showLookMenu(*strip_.applied(), anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() / 2)));
}

}  // namespace brimlux
