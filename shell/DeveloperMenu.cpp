// SPDX-License-Identifier: MIT
#include "shell/DeveloperMenu.h"

#include <QMenu>
#include <QMenuBar>

#include "classic/ClassicScenes.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/Storyboard.h"
#include "shell/MainWindow.h"

namespace brimlux {
namespace {

// Adds a Developer menu to the window's menu bar and opens its screens over whatever is showing.
// An action keeps only its scene's name; when triggered, it finds the topmost presented
// controller, asks the storyboard for the scene and presents it there. Without a first screen or a
// controller for the scene, nothing happens.
void openScene(MainWindow& window, const char* scene) {
    ui::ViewController* top = window.rootViewController();
    if (!top) return;
    while (top->presentedViewController()) top = top->presentedViewController();
    ui::ViewController* controller = ui::Storyboard::instantiateViewController(QLatin1String(scene));
    if (!controller) return;
    top->present(controller, true);
}

}  // namespace

void installDeveloperMenu(MainWindow& window) {
    using foundation::localizedText;
    QMenuBar* bar = window.menuBar();
    auto* menu =
        new QMenu(localizedText("Menu.Developer", "Menu bar: the Developer menu, shown when started with --developer"), bar);
    // Help stays the last menu, as desktops expect.
    const QList<QAction*> menus = bar->actions();
    // Inserted before the last menu, so "File, Help" becomes "File, Developer, Help". The other
    // menus must therefore be in place already; on an empty bar the null position simply appends.
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.last(), menu);
    menu->setObjectName(QStringLiteral("developerMenu"));
    const struct {
        const char* objectName;
        const char* textKey;
        const char* comment;
        const char* scene;
    } items[] = {
        {"classicLooksAction", "Menu.ClassicLooks",
         "Developer menu: opens the classic start screen, which picks a photo for the 30 classic looks",
         classic::kClassicStartScene},
        {"testFiltersAction", "Menu.TestFilters", "Developer menu: opens the screen that switches a vignette on and off",
         classic::kTestFiltersScene},
        {"testScrollAction", "Menu.TestScroll", "Developer menu: opens the screen that zooms an image and keeps it centred",
         classic::kTestScrollScene},
    };
    for (const auto& item : items) {
        QAction* action = menu->addAction(localizedText(item.textKey, item.comment));
        action->setObjectName(QLatin1String(item.objectName));
        // The scene pointer is copied because the table is gone once this function returns. Using
        // the window as context ends the connection with it.
        QObject::connect(action, &QAction::triggered, &window, [&window, scene = item.scene] { openScene(window, scene); });
    }
}

}  // namespace brimlux
