// SPDX-License-Identifier: MIT
#include "Scenes.h"

#include "SettingsViewController.h"
#include "browser/PhotoPickerViewController.h"
#include "platform/ui/Storyboard.h"

namespace brimlux {

void registerScenes() {
    ui::Storyboard::registerScene(kPhotoPickerScene, [] { return new PhotoPickerViewController; });
    ui::Storyboard::registerScene(kSettingsScene, [] { return new SettingsViewController; });
    ui::Storyboard::setInitialScene(kPhotoPickerScene);
}

}  // namespace brimlux
