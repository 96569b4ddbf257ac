// SPDX-License-Identifier: MIT
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include "platform/ui/FormLocalization.h"
#include "platform/ui/Presentation.h"

namespace brimlux::ui {

void TransitionCoordinator::animateAlongsideTransition(std::function<void()> alongside, std::function<void()> completion) {
    if (alongside) alongside();
    if (completion) completions_.push_back(std::move(completion));
}

void TransitionCoordinator::finish() {
    auto completions = std::exchange(completions_, {});
    for (auto& completion : completions) completion();
}

ViewController::ViewController(QWidget* parent) : QWidget(parent) {}

ViewController::~ViewController() {
    // What this controller presented cannot outlive it: nothing could dismiss it.
    if (presented_ && presented_->container_) delete presented_->container_.data();
}

void ViewController::loadViewIfNeeded() {
    if (loaded_) return;
    loaded_ = true;
    // A Designer form resizes its widget to the size it was drawn at; the
    // screen keeps the size its window gave it.
    const QSize size = this->size();
    setupView();
    resize(size);
    localizeFormTexts(*this);
    viewDidLoad();
}

void ViewController::setTitle(const QString& title) {
    title_ = title;
    if (isTopScreen()) applyWindowTitle();
}

void ViewController::present(ViewController* controller, bool animated, std::function<void()> completion) {
    detail::Presentation::present(this, controller, animated, std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    detail::Presentation::dismiss(this, animated, std::move(completion));
}

bool ViewController::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Polish:
            // Polishing precedes the first show and layout: building the view
            // here lets the new children be shown with their parent.
            loadViewIfNeeded();
            break;
        case QEvent::Show:
            loadViewIfNeeded();
            if (!event->spontaneous() && !presenting_ && appearance_ == Appearance::disappeared) {
                beginAppearanceTransition(true, false);
                // "Did appear" once the window has been shown and laid out.
                QTimer::singleShot(0, this, [this] {
                    if (appearance_ == Appearance::appearing && isVisible()) endAppearanceTransition();
                });
            }
            break;
        case QEvent::Hide:
            if (!event->spontaneous() && !presenting_ && appearance_ != Appearance::disappeared) {
                beginAppearanceTransition(false, false);
                endAppearanceTransition();
            }
            break;
        default: break;
    }
    return QWidget::event(event);
}

void ViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Controllers on screen hear of it, including one covered by what it
    // presented; not while appearing or disappearing, when an animator may
    // be changing the size frame by frame.
    const bool onScreen =
        appearance_ == Appearance::appeared || (appearance_ == Appearance::disappeared && presented_ && isVisible());
    if (!onScreen || !event->oldSize().isValid() || event->oldSize() == event->size()) return;
    TransitionCoordinator coordinator;
    viewWillTransitionToSize(event->size(), coordinator);
    coordinator.finish();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    appearanceAnimated_ = animated;
    if (appearing) {
        if (appearance_ == Appearance::appearing || appearance_ == Appearance::appeared) return;
        loadViewIfNeeded();
        appearance_ = Appearance::appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappearing || appearance_ == Appearance::disappeared) return;
        appearance_ = Appearance::disappearing;
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(appearanceAnimated_);
        if (isTopScreen()) applyWindowTitle();
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(appearanceAnimated_);
    }
}

bool ViewController::isTopScreen() const {
    if (presented_) return false;
    if (presenting_) return true;
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<ViewController*>(ancestor)) return false;
    }
    return true;
}

void ViewController::applyWindowTitle() {
    // A screen without a title of its own is the application's: the title of
    // a screen that was shown before never stays behind.
    window()->setWindowTitle(title_.isEmpty() ? QGuiApplication::applicationDisplayName() : title_);
}

void broadcastMemoryWarning() {
    QList<QPointer<ViewController>> controllers;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* controller = qobject_cast<ViewController*>(widget)) controllers << controller;
    }
    // A controller may let go of others while handling the warning.
    for (const auto& controller : controllers) {
        if (controller) controller->didReceiveMemoryWarning();
    }
}

}  // namespace brimlux::ui
