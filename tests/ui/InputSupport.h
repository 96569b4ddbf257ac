// SPDX-License-Identifier: MIT
#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

// Input sent to a widget through its window, so that it travels the way real
// input does (hit testing, mouse grab, propagation to parents).
namespace brimlux::ui::testing {

inline QPoint inWindow(QWidget* widget, QPoint point) { return widget->mapTo(widget->window(), point); }

inline void press(QWidget* widget, QPoint point) {
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, point));
}

inline void release(QWidget* widget, QPoint point) {
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, point));
}

inline void tap(QWidget* widget, QPoint point) {
    press(widget, point);
    release(widget, point);
}

/// Presses at `from`, moves to `to` in `steps` equal steps `stepDelay` ms
/// apart (real time; -1 for none), and releases there.
inline void drag(QWidget* widget, QPoint from, QPoint to, int steps = 4, int stepDelay = -1) {
    press(widget, from);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        QTest::mouseMove(widget->window()->windowHandle(), inWindow(widget, at), stepDelay);
    }
    release(widget, to);
}

}  // namespace brimlux::ui::testing
