// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

namespace brimlux {

/// The application's look: dark and calm, so photos carry the colour.
void applyAppearance(QApplication& application);

}  // namespace brimlux
