// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux::ui {

/// Routes dispatch::mainQueue() items onto the Qt event loop of the calling
/// thread, which must be the main thread with a QCoreApplication alive. Items
/// may be submitted from any thread; they run in submission order. The route
/// is removed again when the application object is destroyed.
void installQtMainQueue();

}  // namespace brimlux::ui
