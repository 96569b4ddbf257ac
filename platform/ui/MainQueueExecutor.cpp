// SPDX-License-Identifier: MIT
#include "platform/ui/MainQueueExecutor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include "platform/dispatch/Dispatch.h"

namespace brimlux::ui {
namespace {

// Queued calls need a receiver that lives on the main thread; this one dies
// with the application, and takes the route with it so that later items wait
// in the main queue instead of being posted to a dead object.
class MainQueueContext final : public QObject {
public:
    using QObject::QObject;
    ~MainQueueContext() override { dispatch::setMainQueueExecutor({}); }
};

MainQueueContext* g_context = nullptr;

}  // namespace

void installQtMainQueue() {
    auto* app = QCoreApplication::instance();
    Q_ASSERT(app && QThread::currentThread() == app->thread());
    if (g_context && g_context->parent() == app) return;
    g_context = new MainQueueContext(app);
    QObject::connect(g_context, &QObject::destroyed, [] { g_context = nullptr; });
    QObject* context = g_context;
    dispatch::setMainQueueExecutor([context](dispatch::WorkItem item) {
        QMetaObject::invokeMethod(
            context, [item = std::move(item)] { item(); }, Qt::QueuedConnection);
    });
}

}  // namespace brimlux::ui
