// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/Picture.h"

class QAbstractButton;

namespace brimlux::ui {
class ViewController;
}

namespace brimlux::classic {

/// Storyboard identifiers of the classic screens.
inline constexpr const char* kClassicStartScene = "ClassicVC";
inline constexpr const char* kClassicBrowserScene = "OmbrevoVC";
inline constexpr const char* kTestFiltersScene = "TestFiltersVC";
inline constexpr const char* kTestScrollScene = "TestScrollVC";

/// The bundle's image that the developer screens show.
inline constexpr const char* kTestImageName = "Test";

/// Registers the four classic scenes with the storyboard.
void registerClassicScenes();

/// The bundle's image of that name, or an empty picture when it is missing.
imaging::Picture bundledImage(const char* name);

/// `button` and Escape close `screen` (it dismisses itself, and whatever it presented).
void connectCloseButton(ui::ViewController& screen, QAbstractButton& button);

}  // namespace brimlux::classic
