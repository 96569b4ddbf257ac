// SPDX-License-Identifier: MIT
#include "ScreenshotTour.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "MainWindow.h"
#include "PreferencesWindow.h"
#include "browser/PhotoPickerViewController.h"
#include "platform/photos/SharedPhotoLibrary.h"

namespace brimlux {
namespace {

/// Steps that wait for the screen to settle, one after another on the event loop.
class Tour : public QObject {
public:
    Tour(MainWindow& window, QString folder) : window_(&window), folder_(std::move(folder)) {}

    using Step = std::function<void(std::function<void()> next)>;
    void add(Step step) { steps_.push_back(std::move(step)); }
    void run() { runFrom(0); }

    void save(QWidget* widget, const QString& name) {
        const QString path = QDir(folder_).filePath(name);
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "brimlux: could not write %s\n", qPrintable(path));
            failed_ = true;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    /// Calls `then` once `ready` holds or after `limitMs`.
    void waitUntil(std::function<bool()> ready, int limitMs, std::function<void()> then) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, ready, limitMs, then, clock, poll] {
            if (ready() || clock->elapsed() > limitMs) {
                then();
                *poll = nullptr;  // breaks the cycle
                return;
            }
            QTimer::singleShot(50, this, *poll);
        };
        QTimer::singleShot(0, this, *poll);
    }
    QPointer<MainWindow> window_;
    bool failed_ = false;

private:
    void runFrom(size_t index) {
        if (index == steps_.size()) {
            QApplication::exit(failed_ ? 1 : 0);
            return;
        }
        steps_[index]([this, index] { QTimer::singleShot(0, this, [this, index] { runFrom(index + 1); }); });
    }
    QString folder_;
    std::vector<Step> steps_;
};

}  // namespace

void runScreenshotTour(MainWindow& window, const QString& folder) {
    QDir().mkpath(folder);
    auto* tour = new Tour(window, folder);
    tour->setParent(&window);
    auto* picker = qobject_cast<PhotoPickerViewController*>(window.rootViewController());
    auto& library = photos::SharedPhotoLibrary::shared();

    tour->add([tour, &library, picker](auto next) {
        library.setStoredAuthorization(photos::AuthorizationStatus::notDetermined);
        picker->viewWillAppear(false);
        QTimer::singleShot(300, tour, [tour, next] {
            tour->save(tour->window_, QStringLiteral("1-permission-request.png"));
            next();
        });
    });
    tour->add([tour, picker](auto next) {
        // The real way in: the allow-access button asks the application's question.
        picker->allowAccessButton->click();
        tour->waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000, [tour, next] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question) {
                std::fprintf(stderr, "brimlux: the access question did not appear\n");
                tour->failed_ = true;
                next();
                return;
            }
            QTimer::singleShot(300, tour, [tour, question, next] {
                tour->save(question, QStringLiteral("1b-access-question.png"));
                for (QAbstractButton* button : question->buttons())
                    if (question->buttonRole(button) == QMessageBox::AcceptRole) button->click();  // Allow
                next();
            });
        });
    });
    tour->add([tour, picker](auto next) {
        tour->waitUntil([picker] { return picker->visibleThumbnailsShown(); }, 60000, [tour, next] {
            tour->save(tour->window_, QStringLiteral("2-grid.png"));
            next();
        });
    });
    tour->add([tour, picker](auto next) {
        picker->setSettingsViewShown(true);
        QTimer::singleShot(1500, tour, [tour, picker, next] {
            tour->save(tour->window_, QStringLiteral("3-settings-panel.png"));
            picker->setSettingsViewShown(false);
            QTimer::singleShot(400, tour, next);
        });
    });
    tour->add([tour, &window](auto next) {
        window.showAbout();
        QTimer::singleShot(900, tour, [tour, next] {
            tour->save(tour->window_, QStringLiteral("4-settings-screen.png"));
            next();
        });
    });
    tour->add([tour, &window](auto next) {
        if (auto* presented = window.rootViewController()->presentedViewController()) presented->dismiss(false);
        PreferencesWindow* preferences = window.showPreferences();
        QTimer::singleShot(300, tour, [tour, preferences, next] {
            if (preferences) {
                tour->save(preferences, QStringLiteral("5-settings-page.png"));
                preferences->reject();
            }
            next();
        });
    });
    tour->run();
}

}  // namespace brimlux
