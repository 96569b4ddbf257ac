// SPDX-License-Identifier: MIT
#include "platform/ui/KeyRepeatFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

namespace brimlux::ui {

// Holds back one key release at a time until the next real key event, or the timer, shows what it
// was. eventFilter() stores the release in held_ and starts the timer; a press with the same key
// and timestamp sends the pair on as auto-repeat, while a different press, another release or the
// timeout sends the release on as it was. Events sent from here meet the filter again, and
// resending_ lets them pass.
KeyRepeatFilter::KeyRepeatFilter(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(kPairWindowMs);
    connect(timer_, &QTimer::timeout, this, [this] { sendHeldRelease(); });
}

void KeyRepeatFilter::resend(QObject* receiver, QKeyEvent& event) {
    // The receiver may have been destroyed while its release was held; the QPointer then gives
    // null and the event is dropped.
    if (!receiver) return;
    resending_ = true;
    QCoreApplication::sendEvent(receiver, &event);
    resending_ = false;
}

void KeyRepeatFilter::sendHeldRelease() {
    timer_->stop();
    if (!held_) return;
    // Copied out and cleared before sending, because a handler can cause further key events and
    // must not find the same release still held.
    const HeldRelease release = *held_;
    held_.reset();
    QKeyEvent event(QEvent::KeyRelease, release.key, release.modifiers, release.nativeScanCode, release.nativeVirtualKey,
                    release.nativeModifiers, release.text);
    event.setTimestamp(release.timestamp);
    resend(release.receiver, event);
}

bool KeyRepeatFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Spontaneous events are those from the window system; key events the program sends itself are
    // not delayed.
    if (resending_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease) || !event->spontaneous() ||
        !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;  // told apart already
    if (type == QEvent::KeyRelease) {
        sendHeldRelease();  // another key's release, now in its order
        held_ = HeldRelease{watched,
                            key->key(),
                            key->modifiers(),
                            key->text(),
                            key->timestamp(),
                            key->nativeScanCode(),
                            key->nativeVirtualKey(),
                            key->nativeModifiers()};
        timer_->start();
        return true;
    }
    // A release and a press of one key both stamped 5000 are a repeat; a press stamped 5020 is a
    // real second tap, even inside the timer's window.
    if (held_ && held_->key == key->key() && held_->timestamp == key->timestamp()) {
        // A repeat: the held key never went up.
        const HeldRelease release = *held_;
        held_.reset();
        timer_->stop();
        QKeyEvent up(QEvent::KeyRelease, release.key, release.modifiers, release.nativeScanCode, release.nativeVirtualKey,
                     release.nativeModifiers, release.text, true);
        up.setTimestamp(release.timestamp);
        resend(release.receiver, up);
        QKeyEvent down(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), true);
        down.setTimestamp(key->timestamp());
        resend(watched, down);
        return true;
    }
    sendHeldRelease();  // a real press follows a real release
    return false;
}

}  // namespace brimlux::ui
