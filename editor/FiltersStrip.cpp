// SPDX-License-Identifier: MIT
// The strip of looks: its cells, the quick-tap flash and the selection.
#include <QDateTime>
#include <QPushButton>

#include "AnalyticsParameters.h"
#include "ExportButton.h"
#include "FiltersViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux {
namespace {

/// Seconds since a fixed moment, with sub-millisecond resolution.
double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}  // namespace

int FiltersViewController::numberOfItemsInSection(ui::CollectionView&, int section) {
    return section < int(filtersAvailable.size()) ? int(filtersAvailable[size_t(section)].size()) : 0;
}

ui::CollectionViewCell* FiltersViewController::cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    const engine::Look& filter = filtersAvailable[size_t(indexPath.section)][size_t(indexPath.item)];
    auto* cell =
        static_cast<FiltersCollectionViewCell*>(collectionView.dequeueReusableCell(availableFilterReusableID, indexPath));
    const auto& thumbnails = filterManager->filterThumbnails();
    const auto thumbnail = thumbnails.find(filter);
    // Named at once; the picture comes with the renderer's report of new
    // thumbnails, which reloads every cell the strip holds.
    cell->configure(filter, activeFilterIndexPath == indexPath,
                    thumbnail == thumbnails.end() ? imaging::Picture{} : thumbnail->second);
    return cell;
}

void FiltersViewController::didHighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    highlightDuration = now();
    if (auto* cell = collectionView.cellForItem(indexPath)) ui::setAlpha(cell, 0.5);
}

void FiltersViewController::didUnhighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    if (!highlightDuration)
        showAnimatedHighlight.reset();
    else
        showAnimatedHighlight = now() - *highlightDuration < 0.005;
    if (auto* cell = collectionView.cellForItem(indexPath)) ui::setAlpha(cell, 1.0);
}

engine::Look FiltersViewController::activeFilter() const {
    Q_ASSERT(activeFilterIndexPath);
    return filtersAvailable[size_t(activeFilterIndexPath->section)][size_t(activeFilterIndexPath->item)];
}

int FiltersViewController::confirmedIntensity(const engine::Look& filter) const {
    const auto entry = filtersIntensity.find(filter);
    return entry == filtersIntensity.end() ? 100 : entry->second;
}

void FiltersViewController::didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    collectionView.scrollToItem(indexPath, ui::ScrollPosition::centeredHorizontally, true);
    const engine::Look filter = filtersAvailable[size_t(indexPath.section)][size_t(indexPath.item)];

    if (showAnimatedHighlight.value_or(false)) {
        if (QPointer<ui::CollectionViewCell> cell = collectionView.cellForItem(indexPath)) {
            ui::animate(
                0.1, 0, [cell](ui::Animator& animator) { animator.set(cell, "alpha", 0.8); },
                [cell](bool) {
                    if (cell) ui::setAlpha(cell, 1.0);
                });
        }
    }

    foundation::EventReporter::shared().logEvent(QStringLiteral("FiltersVC.SelectFilter"),
                                                 {{QStringLiteral("Filter"), QString::fromStdString(engine::displayName(filter))},
                                                  {QStringLiteral("Dust"), dustParameter(currentDust())}});

    if (activeFilterIndexPath == indexPath) {
        openIntensityPanel(QString::fromStdString(engine::displayName(filter)));
    } else {
        if (activeFilterIndexPath)
            if (auto* previous = static_cast<FiltersCollectionViewCell*>(collectionView.cellForItem(*activeFilterIndexPath)))
                previous->deactivate();
        activeFilterIndexPath = indexPath;
        if (auto* cell = static_cast<FiltersCollectionViewCell*>(collectionView.cellForItem(indexPath))) cell->activate();
        hapticEngine.lightImpactFeedbackGenerator.impactOccurred();
        const int intensity = confirmedIntensity(filter);
        intensitySlider->setValue(double(intensity));
        previousIntensity = intensity;
        renderPreview(filter, currentDust(), intensity / 100.0);
    }
    saveFilteredPhotoButton->setHidden(false);
}

}  // namespace brimlux
