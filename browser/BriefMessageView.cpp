// SPDX-License-Identifier: MIT
#include "browser/BriefMessageView.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/ViewProperties.h"

namespace brimlux {
namespace {

// Shows a word-wrapped message label near the bottom of its parent widget and fades it in and out.
// showMessage measures and places the label, starts the fade in and arms the single-shot timer;
// when that fires, fadeOut runs and hides the label at the end. The constructor installs the label
// as an event filter on the parent, so a parent resize places it again.
constexpr int kBottomMargin = 28;
constexpr int kSideMargin = 24;
constexpr int kMaximumWidth = 520;
constexpr double kFadeDuration = 0.2;

}  // namespace

BriefMessageView::BriefMessageView(QWidget* screen) : QLabel(screen), hideTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("briefMessage"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_StyledBackground);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(
        QStringLiteral("#briefMessage { background: rgba(44, 44, 46, 235); color: #f2f2f2; border-radius: 10px;"
                       " padding: 10px 16px; font-size: 14px; }"));
    hideTimer_->setSingleShot(true);
    connect(hideTimer_, &QTimer::timeout, this, [this] { fadeOut(); });
    screen->installEventFilter(this);
    hide();
}

// The text is set before place(), which measures it. Starting a timer that is already running
// restarts it, so a replacing message gets its own full time.
void BriefMessageView::showMessage(const QString& text, double seconds) {
    setText(text);
    place();
    raise();
    show();
    ui::setAlpha(this, 0);
    ui::animate(kFadeDuration, [this](ui::Animator& animator) { animator.set(this, "alpha", 1.0); });
    hideTimer_->start(int(seconds * 1000));
}

void BriefMessageView::fadeOut() {
    // The animation callbacks can run after the label is destroyed, so they hold a guarded pointer
    // instead of `this`.
    QPointer<BriefMessageView> self(this);
    ui::animate(
        kFadeDuration, 0, [self](ui::Animator& animator) { animator.set(self, "alpha", 0.0); },
        [self](bool finished) {
            // A message shown again meanwhile stays.
            if (finished && self && !self->hideTimer_->isActive()) self->hide();
        });
}

void BriefMessageView::place() {
    const QWidget* screen = parentWidget();
    if (!screen) return;
    ensurePolished();  // the style sheet's font and padding
    const int natural = fontMetrics().horizontalAdvance(text()) + contentsMargins().left() + contentsMargins().right() + 34;
    // On a screen 400 wide, text needing 600 gets min(600, 520, 400 - 48) = 352, which leaves 24
    // on each side. The max keeps the width from going negative on a very narrow screen.
    const int width = std::min({natural, kMaximumWidth, std::max(0, screen->width() - 2 * kSideMargin)});
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((screen->width() - width) / 2, screen->height() - kBottomMargin - height, width, height);
}

bool BriefMessageView::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it goes on to the base class, so the screen still handles its
    // own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}

}  // namespace brimlux
