// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux {

/// Registers every screen of the application under its identifier; the photo
/// browser is the first.
void registerScenes();

inline constexpr const char* kPhotoPickerScene = "PhotoPickerVC";
inline constexpr const char* kSettingsScene = "SettingsVC";

}  // namespace brimlux
