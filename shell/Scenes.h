// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace brimlux {

namespace engine {
class LutManager;
}

/// Registers every screen of the application under its identifier; the photo
/// browser is the first. Every editor is made with the application's one `lutManager`.
void registerScenes(std::shared_ptr<engine::LutManager> lutManager);

inline constexpr const char* kPhotoPickerScene = "PhotoPickerVC";
inline constexpr const char* kSettingsScene = "SettingsVC";

}  // namespace brimlux
