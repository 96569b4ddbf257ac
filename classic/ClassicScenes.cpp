// SPDX-License-Identifier: MIT
#include "ClassicScenes.h"

#include <QAbstractButton>
#include <QShortcut>

#include "OmbrevoViewController.h"
#include "TestFiltersViewController.h"
#include "TestScrollViewController.h"
#include "ViewController.h"
#include "platform/imaging/AssetStore.h"
#include "platform/ui/Storyboard.h"

namespace brimlux::classic {

void registerClassicScenes() {
    ui::Storyboard::registerScene(kClassicStartScene, [] { return new ViewController; });
    ui::Storyboard::registerScene(kClassicBrowserScene, [] { return new OmbrevoViewController; });
    ui::Storyboard::registerScene(kTestFiltersScene, [] { return new TestFiltersViewController; });
    ui::Storyboard::registerScene(kTestScrollScene, [] { return new TestScrollViewController; });
}

imaging::Picture bundledImage(const char* name) {
    Result<imaging::Picture> picture = imaging::AssetStore::imageNamed(name);
    return picture ? *picture : imaging::Picture{};
}

void connectCloseButton(ui::ViewController& screen, QAbstractButton& button) {
    ui::ViewController* target = &screen;
    QObject::connect(&button, &QAbstractButton::clicked, target, [target] { target->dismiss(true); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), target);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, target, [target] { target->dismiss(true); });
}

}  // namespace brimlux::classic
