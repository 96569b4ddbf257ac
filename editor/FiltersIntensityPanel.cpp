// SPDX-License-Identifier: MIT
// The strength panel: opened by a second click on the applied look.
#include <QLabel>

#include "FiltersViewController.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux {

void FiltersViewController::openIntensityPanel(const QString& name) {
    uneditedFilteredImage = visibleFilteredImage;
    filterEditingInProgress = true;
    intensityPanelView->show();
    intensityPanelView->raise();
    intensityTitleLabel->setText(foundation::localizedText("FiltersVC.intensityLabel", "Intensity label") + QLatin1Char(' ') +
                                 name);
    intensityValueLabel->setText(QString::number(int(intensitySlider->value())));
    QPointer<QWidget> filtersPanel(filtersPanelView);
    QPointer<QWidget> intensityPanel(intensityPanelView);
    ui::animate(
        0.2, 0, [filtersPanel](ui::Animator& animator) { animator.set(filtersPanel, "alpha", 1.0); },
        [intensityPanel](bool) {
            ui::animate(0.2, [intensityPanel](ui::Animator& animator) { animator.set(intensityPanel, "alpha", 1.0); });
        });
}

void FiltersViewController::intensityChanged() {
    // Truncated toward zero: 99.9 is 99, as the label shows it.
    const int value = int(intensitySlider->value());
    intensityValueLabel->setText(QString::number(value));
    if (value == previousIntensity) return;
    previousIntensity = value;
    if (filterEditingInProgress && strip_.applied()) renderPreview(activeFilter(), currentDust(), value / 100.0);
}

void FiltersViewController::intensityEditDone() {
    uneditedFilteredImage.reset();
    strip_.confirmIntensity(activeFilter(), previousIntensity);
    filterEditingInProgress = false;
    closeIntensityPanel();
}

void FiltersViewController::intencityEditCancel() {
    filterEditingInProgress = false;
    // The strength in use is the confirmed one again: later dust changes
    // render with it, not with the value that was cancelled.
    previousIntensity = confirmedIntensity(activeFilter());
    if (uneditedFilteredImage) {
        visibleFilteredImage = uneditedFilteredImage;
        uneditedFilteredImage.reset();
        // Renders still running for values of the cancelled edit must not come
        // back over the restored preview.
        previews_.cancel();
        if (shownLook_) shownLook_->intensity = previousIntensity / 100.0;
        if (!originalIsShown) showOnPhotoView(*visibleFilteredImage);
    } else {
        // The panel opened before the look's first preview arrived: there is
        // nothing to restore, so the confirmed strength is rendered afresh.
        renderPreview(activeFilter(), currentDust(), previousIntensity / 100.0);
    }
    closeIntensityPanel();
}

void FiltersViewController::closeIntensityPanel() {
    QPointer<FiltersViewController> self(this);
    QPointer<QWidget> intensityPanel(intensityPanelView);
    ui::animate(
        0.2, 0, [intensityPanel](ui::Animator& animator) { animator.set(intensityPanel, "alpha", 0.0); },
        [self](bool) {
            if (!self) return;
            // Reopened meanwhile: the panel stays.
            if (!self->filterEditingInProgress) self->intensityPanelView->hide();
            if (self->activeFilterIndexPath())
                self->intensitySlider->setValue(double(self->confirmedIntensity(self->activeFilter())));
            QPointer<QWidget> filtersPanel(self->filtersPanelView);
            ui::animate(0.2, [filtersPanel](ui::Animator& animator) { animator.set(filtersPanel, "alpha", 1.0); });
        });
}

}  // namespace brimlux
