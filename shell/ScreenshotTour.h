// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brimlux {

class MainWindow;

/// Photographs every screen into `folder` (permission request, grid, settings
/// panel, settings screen, Settings page, the classic and developer screens)
/// and quits the application. Run it
/// with a settings file of its own: it answers the access question.
void runScreenshotTour(MainWindow& window, const QString& folder);

}  // namespace brimlux
