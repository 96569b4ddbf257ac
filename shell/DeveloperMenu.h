// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux {

class MainWindow;

/// Adds the Developer menu to the window's menu bar: the classic looks and the
/// two developer screens, each opened over whatever screen is on top.
void installDeveloperMenu(MainWindow& window);

}  // namespace brimlux
