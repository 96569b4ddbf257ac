// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QKeyEvent;
class QTimer;

namespace brimlux::ui {

/// Marks a held key's repeats as repeats. Some X servers deliver each repeat
/// of a held key as a release and a press with one timestamp, and Qt then
/// reports both as real: a hold (Space for the original) would end at the
/// first repeat. Installed on the application, this holds back every key
/// release for a moment; a press of the same key with the same timestamp
/// turns both into auto-repeat events, anything else lets the release through.
///
/// Threads: the main thread only.
class KeyRepeatFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyRepeatFilter(QObject* parent = nullptr);

    /// How long a release waits for its press, in milliseconds: far below a
    /// person's quickest second tap of a key.
    static constexpr int kPairWindowMs = 30;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldRelease {
        QPointer<QObject> receiver;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint64 timestamp;
        quint32 nativeScanCode, nativeVirtualKey, nativeModifiers;
    };
    void sendHeldRelease();
    void resend(QObject* receiver, QKeyEvent& event);

    std::optional<HeldRelease> held_;
    QTimer* timer_;
    bool resending_ = false;
};

}  // namespace brimlux::ui
