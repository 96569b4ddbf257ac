// SPDX-License-Identifier: MIT
// The person's own looks in the strip: following the folder, and the menu
// that removes one.
#include <QLabel>
#include <QMenu>

#include <algorithm>

#include "FiltersViewController.h"
#include "PersonalLooks.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Slider.h"

namespace brimlux {

namespace {

bool contains(const std::vector<engine::Look>& looks, const engine::Look& look) {
    return std::find(looks.begin(), looks.end(), look) != looks.end();
}

}  // namespace

void FiltersViewController::reloadLooks() {
    std::vector<engine::Look> strip = engine::builtInLooks();
    for (engine::Look& look : PersonalLooks::looks()) strip.push_back(std::move(look));
    const std::optional<engine::Look> applied = activeFilterIndexPath ? std::optional(activeFilter()) : std::nullopt;

    // New looks, and looks whose file was replaced under the same name.
    std::vector<engine::Look> added;
    std::map<std::string, std::string> stamps;
    for (const engine::Look& look : strip) {
        if (!look.personal()) continue;
        const std::string stamp = PersonalLooks::stampOf(look);
        const auto before = lookStamps_.find(look.personal()->path);
        if (!contains(filtersAvailable[0], look) || (before != lookStamps_.end() && before->second != stamp))
            added.push_back(look);
        stamps[look.personal()->path] = stamp;
    }
    lookStamps_ = std::move(stamps);
    // A look that went, or came under a name that was used before, keeps
    // nothing of what was made for the earlier one.
    std::vector<engine::Look> changed = added;
    for (const engine::Look& look : filtersAvailable[0])
        if (!contains(strip, look)) changed.push_back(look);
    for (const engine::Look& look : changed) {
        filterManager->forgetLook(look);
        if (previewComposer()) previewComposer()->forget(look);
        filtersIntensity.erase(look);
    }

    filtersAvailable[0] = std::move(strip);
    if (previewComposer()) previewComposer()->setStrip(filtersAvailable[0]);
    if (!sourceCIImage.empty() && !added.empty()) filterManager->generateThumbnails(sourceCIImage, added);
    if (applied) {
        const auto& looks = filtersAvailable[0];
        const auto at = std::find(looks.begin(), looks.end(), *applied);
        if (at == looks.end())
            showWithoutLook();
        else
            activeFilterIndexPath = ui::IndexPath{0, int(at - looks.begin())};
    }
    if (isViewLoaded()) filtersCollectionView->reloadData();
}

void FiltersViewController::showWithoutLook() {
    activeFilterIndexPath.reset();
    if (filterEditingInProgress) {
        filterEditingInProgress = false;
        uneditedFilteredImage.reset();
        closeIntensityPanel();
    }
    // Renders still on their way for the look that went must not come back.
    previews_.cancel();
    visibleFilteredImage.reset();
    imageFiltered = false;
    previousIntensity = 100;
    if (!isViewLoaded()) return;
    intensitySlider->setValue(100);
    originalIsShown = false;
    originalLabelView->hide();
    shownLook_.reset();
    if (originalImage_) showOnPhotoView(*originalImage_);
}

void FiltersViewController::showLookMenu(ui::IndexPath indexPath, QPoint globalPosition) {
    const auto& looks = filtersAvailable[0];
    if (indexPath.section != 0 || indexPath.item < 0 || indexPath.item >= int(looks.size())) return;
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
    if (!activeFilterIndexPath) return;
    filtersCollectionView->scrollToItem(*activeFilterIndexPath, false);
    QWidget* cell = filtersCollectionView->cellForItem(*activeFilterIndexPath);
    QWidget* anchor = cell ? cell : static_cast<QWidget*>(filtersCollectionView);
    showLookMenu(*activeFilterIndexPath, anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() / 2)));
}

}  // namespace brimlux
