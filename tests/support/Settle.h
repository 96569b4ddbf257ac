// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>

#include "platform/dispatch/Dispatch.h"

namespace brimlux::test {

/// Lets the work already begun come to its end, however slow the machine:
/// every item on the global queue finishes, then the main queue runs what they
/// left for it. A late result that could do harm has done it by then.
inline void settle() {
    dispatch::waitForGlobalQueue();
    QCoreApplication::sendPostedEvents();
}

}  // namespace brimlux::test
