// SPDX-License-Identifier: MIT
// The strip of looks: its cells, the quick-tap flash and the selection.
#include <QDateTime>
#include <QPushButton>

#include "editor/AnalyticsParameters.h"
#include "editor/ExportButton.h"
#include "editor/FiltersViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux {
namespace {

/// Seconds since a fixed moment, with sub-millisecond resolution.
double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}  // namespace

int FiltersViewController::numberOfItemsInSection(ui::CollectionView&, int section) { return strip_.numberOfItems(section); }

// Joins three sources in one cell: the look from the strip model, the applied mark from comparing
// paths, and the picture from the filter manager's map. The cast relies on setupView registering
// FiltersCollectionViewCell under this identifier.
ui::CollectionViewCell* FiltersViewController::cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    const engine::Look& filter = strip_.lookAt(indexPath);
    auto* cell =
        static_cast<FiltersCollectionViewCell*>(collectionView.dequeueReusableCell(availableFilterReusableID_, indexPath));
    const auto& thumbnails = filterManager_->filterThumbnails();
    const auto thumbnail = thumbnails.find(filter);
    // Named at once; the picture comes with the renderer's report of new
    // thumbnails, which reloads every cell the strip holds.
    cell->configure(filter, strip_.applied() == indexPath,
                    thumbnail == thumbnails.end() ? imaging::Picture{} : thumbnail->second);
    return cell;
}

// Stores the moment the press began: highlightDuration_ holds a time, not a length, and
// didUnhighlightItemAt subtracts it from the time of release.
void FiltersViewController::didHighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    highlightDuration_ = now();
    if (auto* cell = collectionView.cellForItem(indexPath)) ui::setAlpha(cell, 0.5);
}

// Decides whether the press was too short for its dimming to be seen. Pressed at 10.000 s and
// released at 10.003 s gives true, released at 10.120 s gives false; didSelectItemAt then plays a
// flash for the true case.
void FiltersViewController::didUnhighlightItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    if (!highlightDuration_)
        showAnimatedHighlight_.reset();
    else
        showAnimatedHighlight_ = now() - *highlightDuration_ < 0.005;
    if (auto* cell = collectionView.cellForItem(indexPath)) ui::setAlpha(cell, 1.0);
}

// Call this only while a look is applied: appliedLook dereferences the optional path, and the
// assertion stops a wrong call only in builds that keep Q_ASSERT.
engine::Look FiltersViewController::activeFilter() const {
    Q_ASSERT(strip_.applied());
    return strip_.appliedLook();
}

int FiltersViewController::confirmedIntensity(const engine::Look& filter) const { return strip_.confirmedIntensity(filter); }

// The first tap on a look applies it at its confirmed strength; a tap on the look already applied
// opens the intensity panel and renders nothing.
void FiltersViewController::didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    collectionView.scrollToItem(indexPath, ui::ScrollPosition::centeredHorizontally, true);
    const engine::Look filter = strip_.lookAt(indexPath);

    if (showAnimatedHighlight_.value_or(false)) {
        if (QPointer<ui::CollectionViewCell> cell = collectionView.cellForItem(indexPath)) {
            ui::animate(
                0.1, 0, [cell](ui::Animator& animator) { animator.set(cell, "alpha", 0.8); },
                [cell](bool) {
                    // The strip may have deleted the cell while the animation ran, which the
                    // QPointer shows as null.
                    if (cell) ui::setAlpha(cell, 1.0);
                });
        }
    }

    foundation::EventReporter::shared().logEvent(QStringLiteral("FiltersVC.SelectFilter"),
                                                 {{QStringLiteral("Filter"), QString::fromStdString(engine::displayName(filter))},
                                                  {QStringLiteral("Dust"), dustParameter(currentDust())}});

    if (strip_.applied() == indexPath) {
        openIntensityPanel(QString::fromStdString(engine::displayName(filter)));
    } else {
        // The old cell has to be found before setApplied overwrites its path. A cell out of view
        // may give null here; cellForItemAt sets the mark afresh when that look is next
        // configured.
        if (strip_.applied())
            if (auto* previous = static_cast<FiltersCollectionViewCell*>(collectionView.cellForItem(*strip_.applied())))
                previous->deactivate();
        strip_.setApplied(indexPath);
        if (auto* cell = static_cast<FiltersCollectionViewCell*>(collectionView.cellForItem(indexPath))) cell->activate();
        hapticEngine_.lightImpactFeedbackGenerator.impactOccurred();
        const int intensity = confirmedIntensity(filter);
        intensitySlider_->setValue(double(intensity));
        // Kept in percent for the renders that start elsewhere, such as stepDust, which divide it
        // by 100 again.
        previousIntensity_ = intensity;
        renderPreview(filter, currentDust(), intensity / 100.0);
    }
    saveFilteredPhotoButton_->setHidden(false);
}

}  // namespace brimlux
