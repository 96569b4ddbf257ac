// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

class QTimer;

namespace brimlux {

/// A short message near the bottom of a screen that fades away by itself and
/// never stands in the way of a click.
class BriefMessageView final : public QLabel {
    Q_OBJECT
public:
    explicit BriefMessageView(QWidget* screen);

    /// Shows `text` for `seconds`, replacing a message still on screen.
    void showMessage(const QString& text, double seconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void fadeOut();

    QTimer* hideTimer_;
};

}  // namespace brimlux
