// SPDX-License-Identifier: MIT
#include "platform/ui/WorkInProgress.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace brimlux::ui {

WorkInProgress& WorkInProgress::shared() {
    // Lives as long as the process (tokens may outlive main()), and reports
    // on the main thread whichever thread asked first.
    static auto* work = [] {
        auto* made = new WorkInProgress;
        if (QCoreApplication::instance()) made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return *work;
}

std::shared_ptr<void> WorkInProgress::begin() {
    ++count_;
    return std::shared_ptr<void>(nullptr, [this](void*) {
        if (--count_ == 0)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (count_ == 0) emit allDone();
                },
                Qt::QueuedConnection);
    });
}

}  // namespace brimlux::ui
