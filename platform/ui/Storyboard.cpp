// SPDX-License-Identifier: MIT
#include "platform/ui/Storyboard.h"

#include <QDebug>
#include <QHash>

#include "platform/ui/ViewController.h"

namespace brimlux::ui {
namespace {

// Keeps a process-wide table from scene identifiers to factories, plus the identifier of the
// initial scene. Looking up the initial scene goes through the same path as any other, so it may
// be named before it is registered. An unknown identifier yields a warning and nullptr.
struct Scenes {
    QHash<QString, std::function<ViewController*()>> factories;
    QString initial;
};

Scenes& scenes() {
    static Scenes registry;
    return registry;
}

}  // namespace

void Storyboard::registerScene(const QString& identifier, std::function<ViewController*()> factory) {
    Q_ASSERT(factory);
    // Registering an identifier again replaces its factory.
    scenes().factories.insert(identifier, std::move(factory));
}

ViewController* Storyboard::instantiateViewController(const QString& identifier) {
    // A copy, so the factory may change the table while it runs; a missing entry gives an empty
    // function.
    const auto factory = scenes().factories.value(identifier);
    if (!factory) {
        qWarning() << "Storyboard: no scene with identifier" << identifier;
        return nullptr;
    }
    return factory();
}

ViewController* Storyboard::instantiateInitialViewController() {
    if (scenes().initial.isEmpty()) {
        qWarning() << "Storyboard: no initial scene";
        return nullptr;
    }
    return instantiateViewController(scenes().initial);
}

void Storyboard::setInitialScene(const QString& identifier) { scenes().initial = identifier; }

void Storyboard::clear() {
    scenes().factories.clear();
    scenes().initial.clear();
}

}  // namespace brimlux::ui
