// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux {

/// Started where no window system answers (over SSH, in a container), Qt ends
/// the program with advice to reinstall it, which misleads. While this guard
/// lives (around the making of the QApplication), Qt's messages are held back;
/// if no platform can be started, one line says there is no display and how
/// to get one, and the program exits with status 1. Otherwise the held
/// messages are passed on when the guard goes.
class DisplayConnectionGuard {
public:
    DisplayConnectionGuard();
    ~DisplayConnectionGuard();
    DisplayConnectionGuard(const DisplayConnectionGuard&) = delete;
    DisplayConnectionGuard& operator=(const DisplayConnectionGuard&) = delete;
};

}  // namespace brimlux
