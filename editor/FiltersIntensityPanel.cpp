// SPDX-License-Identifier: MIT
// The strength panel: opened by a second click on the applied look.
#include <QLabel>

#include "editor/FiltersViewController.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PictureImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux {

void FiltersViewController::openIntensityPanel(const QString& name) {
    uneditedFilteredImage_ = visibleFilteredImage_;
    filterEditingInProgress_ = true;
    intensityPanelView_->show();
    intensityPanelView_->raise();
    intensityTitleLabel_->setText(foundation::localizedText("FiltersVC.intensityLabel", "Intensity label") + QLatin1Char(' ') +
                                  name);
    intensityValueLabel_->setText(QString::number(int(intensitySlider_->value())));
    QPointer<QWidget> filtersPanel(filtersPanelView_);
    QPointer<QWidget> intensityPanel(intensityPanelView_);
    ui::animate(
        0.2, 0, [filtersPanel](ui::Animator& animator) { animator.set(filtersPanel, "alpha", 1.0); },
        [intensityPanel](bool) {
            ui::animate(0.2, [intensityPanel](ui::Animator& animator) { animator.set(intensityPanel, "alpha", 1.0); });
        });
}

void FiltersViewController::intensityChanged() {
    // Truncated toward zero: 99.9 is 99, as the label shows it.
    const int value = int(intensitySlider_->value());
    intensityValueLabel_->setText(QString::number(value));
    if (value == previousIntensity_) return;
    previousIntensity_ = value;
    if (filterEditingInProgress_ && strip_.applied()) renderPreview(activeFilter(), currentDust(), value / 100.0);
}

void FiltersViewController::intensityEditDone() {
    uneditedFilteredImage_.reset();
    strip_.confirmIntensity(activeFilter(), previousIntensity_);
    filterEditingInProgress_ = false;
    closeIntensityPanel();
}

void FiltersViewController::intencityEditCancel() {
    filterEditingInProgress_ = false;
    // The strength in use is the confirmed one again: later dust changes
    // render with it, not with the value that was cancelled.
    previousIntensity_ = confirmedIntensity(activeFilter());
    if (uneditedFilteredImage_) {
        visibleFilteredImage_ = uneditedFilteredImage_;
        uneditedFilteredImage_.reset();
        // Renders still running for values of the cancelled edit must not come
        // back over the restored preview.
        previews_.cancel();
        if (shownLook_) shownLook_->intensity = previousIntensity_ / 100.0;
        if (!originalIsShown_) showOnPhotoView(*visibleFilteredImage_);
    } else {
        // The panel opened before the look's first preview arrived: there is
        // nothing to restore, so the confirmed strength is rendered afresh.
        renderPreview(activeFilter(), currentDust(), previousIntensity_ / 100.0);
    }
    closeIntensityPanel();
}

void FiltersViewController::closeIntensityPanel() {
    QPointer<FiltersViewController> self(this);
    QPointer<QWidget> intensityPanel(intensityPanelView_);
    ui::animate(
        0.2, 0, [intensityPanel](ui::Animator& animator) { animator.set(intensityPanel, "alpha", 0.0); },
        [self](bool) {
            if (!self) return;
            // Reopened meanwhile: the panel stays.
            if (!self->filterEditingInProgress_) self->intensityPanelView_->hide();
            if (self->activeFilterIndexPath())
                self->intensitySlider_->setValue(double(self->confirmedIntensity(self->activeFilter())));
            QPointer<QWidget> filtersPanel(self->filtersPanelView_);
            ui::animate(0.2, [filtersPanel](ui::Animator& animator) { animator.set(filtersPanel, "alpha", 1.0); });
        });
}

}  // namespace brimlux
