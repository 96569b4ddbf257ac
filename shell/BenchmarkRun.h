// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux {

class MainWindow;

/// Measures the browser as a user meets it and prints the figures: the time
/// from process start to the first grid frame whose visible items all show
/// their thumbnails, then the main thread's longest stalls while the grid is
/// scrolled from top to bottom a screenful per frame. Quits when done.
/// Access must already be granted in the settings it runs with.
void runBenchmark(MainWindow& window);

}  // namespace brimlux
