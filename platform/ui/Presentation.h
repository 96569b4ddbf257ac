// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

namespace brimlux::ui::detail {

/// The layer a presented controller lives in: a child of the window that
/// covers it above everything else, follows its size, and keeps input from
/// reaching the screens beneath.
class PresentationContainer final : public QWidget {
    Q_OBJECT
public:
    PresentationContainer(QWidget* window, ViewController* presented, ModalPresentationStyle style);
    ~PresentationContainer() override;

    /// Where the presented controller rests, in this container's coordinates.
    QRect presentedFrame() const;
    void setTransition(std::unique_ptr<TransitionContext> context);
    void endTransition();
    bool isTransitioning() const { return transitioning_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPointer<ViewController> presented_;
    QMetaObject::Connection presentedGone_;
    ModalPresentationStyle style_;
    std::unique_ptr<TransitionContext> context_;
    bool transitioning_ = false;
};

/// Modal presentation and dismissal between view controllers.
class Presentation {
public:
    static void present(ViewController* presenting, ViewController* presented, bool animated, std::function<void()> completion);
    static void dismiss(ViewController* controller, bool animated, std::function<void()> completion);

private:
    static void dismissPresented(ViewController* presenting, bool animated, std::function<void()> completion);
    static void removeWithoutTransition(ViewController* presented);
    static void runTransition(PresentationContainer* container, ViewController* from, ViewController* to, bool presenting,
                              bool animated, std::function<void()> done);
};

}  // namespace brimlux::ui::detail
