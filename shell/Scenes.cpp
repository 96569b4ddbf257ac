// SPDX-License-Identifier: MIT
#include "shell/Scenes.h"

#include "browser/PhotoPickerViewController.h"
#include "classic/ClassicScenes.h"
#include "editor/FiltersViewController.h"
#include "platform/ui/Storyboard.h"
#include "shell/SettingsViewController.h"

namespace brimlux {

// Tells the storyboard how to make each screen and which comes first, and so must run before a
// MainWindow is built. The editor's factory holds its own shared_ptr, keeping the one lutManager
// alive while it stays registered.
void registerScenes(std::shared_ptr<engine::LutManager> lutManager) {
    ui::Storyboard::registerScene(kPhotoPickerScene, [] { return new PhotoPickerViewController; });
    ui::Storyboard::registerScene(kFiltersScene, [lutManager] { return new FiltersViewController(lutManager); });
    ui::Storyboard::registerScene(kSettingsScene, [] { return new SettingsViewController; });
    classic::registerClassicScenes();
    ui::Storyboard::setInitialScene(kPhotoPickerScene);
}

}  // namespace brimlux
