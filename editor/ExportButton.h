// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QPushButton>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/HapticEngine.h"

namespace brimlux {

/// The editor's export button: a spinner in place of its title while an
/// export runs, a light tap when it ends.
class ExportButton : public QPushButton {
    Q_OBJECT
public:
    explicit ExportButton(QWidget* parent = nullptr);

    HapticEngine tapticEngine;
    QPointer<ui::ActivityIndicator> activityIndicator;

    void startLoading();
    void stopLoading();
    bool isLoading() const { return activityIndicator != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace brimlux
