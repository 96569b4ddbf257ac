// SPDX-License-Identifier: MIT
#include "classic/ClassicScenes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include "classic/OmbrevoViewController.h"
#include "classic/TestFiltersViewController.h"
#include "classic/TestScrollViewController.h"
#include "classic/ViewController.h"
#include "platform/imaging/AssetStore.h"
#include "platform/ui/Storyboard.h"

namespace brimlux::classic {
namespace {

/// Gives a screen the keyboard when it is shown, so that its Escape reaches it
/// and not the screen beneath (each screen's Escape answers only within it).
class FocusOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on a screen by connectCloseButton, which makes the cast to QWidget valid. The
    // focus change waits for the event loop through a zero timer, because the screen is still
    // being shown when Show arrives. Returning false lets the event go on to the screen.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            QPointer<QWidget> screen(static_cast<QWidget*>(watched));
            QTimer::singleShot(0, screen, [screen] {
                // Focus already inside the screen stays where it is. With no focus widget at all,
                // isAncestorOf(nullptr) is false and the screen takes the focus.
                if (screen && !screen->isAncestorOf(QApplication::focusWidget())) screen->setFocus(Qt::OtherFocusReason);
            });
        }
        return false;
    }
};

/// Closes `screen`; the screen beneath takes the keyboard back, so that its
/// own Escape answers next (it was shown all along, so FocusOnShow does not).
void closeScreen(ui::ViewController* screen) {
    QPointer<ui::ViewController> below(screen->presentingViewController());
    screen->dismiss(true, [below] {
        if (below && !below->isAncestorOf(QApplication::focusWidget())) below->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace

void registerClassicScenes() {
    ui::Storyboard::registerScene(kClassicStartScene, [] { return new ViewController; });
    ui::Storyboard::registerScene(kClassicBrowserScene, [] { return new OmbrevoViewController; });
    ui::Storyboard::registerScene(kTestFiltersScene, [] { return new TestFiltersViewController; });
    ui::Storyboard::registerScene(kTestScrollScene, [] { return new TestScrollViewController; });
}

imaging::Picture bundledImage(const char* name) {
    // A failed lookup drops its reason here, so callers test empty() and handle no error.
    Result<imaging::Picture> picture = imaging::AssetStore::imageNamed(name);
    return picture ? *picture : imaging::Picture{};
}

void connectCloseButton(ui::ViewController& screen, QAbstractButton& button, std::function<void()> escape) {
    ui::ViewController* target = &screen;
    // Clicked: on the release, once the press was on the button too, so no
    // part of the click is left over for what the closing uncovers.
    QObject::connect(&button, &QAbstractButton::clicked, target, [target] { closeScreen(target); });
    target->setFocusPolicy(Qt::StrongFocus);
    target->installEventFilter(new FocusOnShow(target));
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), target);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    if (!escape) escape = [target] { closeScreen(target); };
    QObject::connect(shortcut, &QShortcut::activated, target, std::move(escape));
}

}  // namespace brimlux::classic
