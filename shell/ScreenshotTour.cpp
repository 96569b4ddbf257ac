// SPDX-License-Identifier: MIT
#include "shell/ScreenshotTour.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "browser/PhotoPickerViewController.h"
#include "classic/ClassicScenes.h"
#include "classic/OmbrevoViewController.h"
#include "classic/TestFiltersViewController.h"
#include "classic/TestScrollViewController.h"
#include "classic/ViewController.h"
#include "editor/FiltersViewController.h"
#include "platform/photos/SharedPhotoLibrary.h"
#include "platform/ui/Storyboard.h"
#include "shell/MainWindow.h"
#include "shell/PreferencesWindow.h"
#include "shell/StepSequence.h"

namespace brimlux {
namespace {

/// The screenshot run: steps, and where their pictures go.
class Tour : public StepSequence {
public:
    Tour(MainWindow& window, QString folder) : window_(&window), folder_(std::move(folder)) {}

    // Draws the widget into an image, so other windows on the desktop do not get in. A picture
    // that cannot be written is reported and remembered in failed_, but the run goes on with the
    // next one.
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
        // The flag handed to the callback is dropped, so `then` cannot tell success from a
        // time-out and must itself test whatever it needs.
        StepSequence::waitUntil(std::move(ready), limitMs, [then](bool) { then(); });
    }
    void run() {
        // The exit code is 1 if a picture could not be written or the editor did not open, else 0.
        StepSequence::run([this] { QApplication::exit(failed_ ? 1 : 0); });
    }
    QPointer<MainWindow> window_;
    bool failed_ = false;

private:
    QString folder_;
};

/// The editor, opened from the grid's first photo the way a click opens it:
/// without a look, with one, its strength panel, the original held, an
/// export under way and done, and the copied banner.
void addEditorSteps(Tour& tour, PhotoPickerViewController* picker) {
    // The steps are put together before the editor exists, so they share this slot, which the
    // first step fills. The inner QPointer turns null if the editor is deleted, and each later
    // step then passes straight on to next().
    auto editor = std::make_shared<QPointer<FiltersViewController>>();
    tour.add([&tour, picker, editor](auto next) {
        picker->didSelectItemAt(*picker->photoPickerCollectionView(), {0, 0});
        // The slot is refreshed at every check because the editor may take a while to open.
        // Waiting for 33 thumbnails keeps a half-filled strip out of the picture.
        tour.waitUntil(
            [picker, editor] {
                *editor = picker->openEditor();
                return *editor && (*editor)->isAppeared() && (*editor)->filterManager()->filterThumbnails().size() >= 33;
            },
            60000,
            [&tour, editor, next] {
                // Without an editor the run is marked as failed but goes on, so the screens that
                // do not need it are still photographed.
                if (!*editor) {
                    std::fprintf(stderr, "brimlux: the editor did not open\n");
                    tour.failed_ = true;
                    return next();
                }
                // The tour is the timer's context, here and below, so a pending step is dropped if
                // the tour is destroyed together with its window.
                QTimer::singleShot(400, &tour, [&tour, next] {
                    tour.save(tour.window_, QStringLiteral("6-editor.png"));
                    next();
                });
            });
    });
    // The newest preview is on screen when the number shown has caught up with the number
    // requested: with 5 requested and 4 shown it waits, at 5 it goes on. An editor that has gone
    // ends the wait too, so `then` must not take it for granted.
    auto whenPreviewShown = [&tour, editor](std::function<void()> then) {
        tour.waitUntil([editor] { return !*editor || (*editor)->shownPreviewRequest() == (*editor)->previewRequests(); }, 30000,
                       [&tour, then] { QTimer::singleShot(400, &tour, then); });
    };
    tour.add([&tour, editor, whenPreviewShown](auto next) {
        if (!*editor) return next();
        // A look from the middle of the strip, and a stronger dust than the first.
        (*editor)->didSelectItemAt(*(*editor)->filtersCollectionView(), {0, 6});
        (*editor)->stepDust(+1);
        // Called after both changes, so the wait covers the request made by the last of them.
        whenPreviewShown([&tour, next] {
            tour.save(tour.window_, QStringLiteral("7-editor-look.png"));
            next();
        });
    });
    tour.add([&tour, editor, whenPreviewShown](auto next) {
        // A look of the person's own, when the data folder holds one: the end of the strip.
        if (!*editor || (*editor)->filtersAvailable().empty() || (*editor)->filtersAvailable()[0].size() <= 33) return next();
        // Own looks follow the first 33, so with 35 in the strip the last one has index 34.
        const int last = int((*editor)->filtersAvailable()[0].size()) - 1;
        (*editor)->didSelectItemAt(*(*editor)->filtersCollectionView(), {0, last});
        whenPreviewShown([&tour, editor, next] {
            tour.save(tour.window_, QStringLiteral("7-editor-yours.png"));
            (*editor)->didSelectItemAt(*(*editor)->filtersCollectionView(), {0, 6});
            // Look 6 was chosen again just above so that the following steps start from the same
            // look whether or not this one ran.
            QTimer::singleShot(400, &tour, next);
        });
    });
    // Look 6 is already the current one here, and selecting it once more leads to the strength
    // panel. The panel is closed again before the next step, or it would appear in the later
    // pictures.
    tour.add([&tour, editor](auto next) {
        if (!*editor) return next();
        (*editor)->didSelectItemAt(*(*editor)->filtersCollectionView(), {0, 6});
        QTimer::singleShot(700, &tour, [&tour, editor, next] {
            tour.save(tour.window_, QStringLiteral("8-strength-panel.png"));
            if (*editor) (*editor)->intensityEditDone();
            QTimer::singleShot(600, &tour, next);
        });
    });
    tour.add([&tour, editor](auto next) {
        if (!*editor) return next();
        // Held as a person holds Space over the photo.
        QWidget* photo = (*editor)->photoZoomScrollView();
        photo->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // sendEvent() delivers the key before it returns, so an event on the stack will do.
        QCoreApplication::sendEvent(photo, &press);
        QTimer::singleShot(600, &tour, [&tour, photo = QPointer<QWidget>(photo), next] {
            tour.save(tour.window_, QStringLiteral("9-original.png"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            // The release has to follow the picture; without it the original would stay held
            // through the remaining editor steps.
            if (photo) QCoreApplication::sendEvent(photo, &release);
            QTimer::singleShot(300, &tour, next);
        });
    });
    tour.add([&tour, editor](auto next) {
        if (!*editor) return next();
        // Zoomed in three steps as a double click does, about the middle: the
        // upscaled preview first, then the photo's own pixels where it is seen.
        ui::ScrollView& view = *(*editor)->photoZoomScrollView();
        auto sharp = std::make_shared<bool>(false);
        // Connected before the zoom, so the signal cannot be missed. The flag is shared because it
        // must outlive this function, which returns while the wait goes on.
        QObject::connect(*editor, &FiltersViewController::photoDetailShown, &tour, [sharp] { *sharp = true; });
        // With a smallest scale of 0.2 the zoom is 3 × 0.5 = 1.5, with 0.8 it is 2.4. For a view
        // of 900 by 600 at 1.5 the visible part measures 600 by 400; in content of 2400 by 1600 it
        // is centred on (1200, 800) and so begins at (900, 600).
        const double zoom = 3 * std::max(0.5, view.minimumZoomScale());
        const QSizeF size(view.width() / zoom, view.height() / zoom);
        const QPointF centre(view.zoomingViewSize().width() / 2, view.zoomingViewSize().height() / 2);
        view.zoomToRect(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), false);
        // Taken without going back to the event loop, so a sharper image that arrives through it
        // cannot replace the upscaled one first.
        tour.save(tour.window_, QStringLiteral("9a-zoomed-upscaled.png"));
        tour.waitUntil([sharp] { return *sharp; }, 30000,
                       [&tour, editor, next] {
                           tour.save(tour.window_, QStringLiteral("9b-zoomed-sharp.png"));
                           if (*editor) (*editor)->zoomStep(0);
                           QTimer::singleShot(400, &tour, next);
                       });
    });
    tour.add([&tour, editor](auto next) {
        if (!*editor) return next();
        auto finished = std::make_shared<bool>(false);
        // The signal's own value is ignored: the step waits for the export to end, whatever the
        // outcome. Connecting before the export starts catches even one that ends at once.
        QObject::connect(*editor, &FiltersViewController::exportFinished, &tour, [finished](bool) { *finished = true; });
        (*editor)->saveFilteredImage();
        // A short delay, so that the picture shows the export under way. If it is over sooner, the
        // flag is already set and the wait below ends directly.
        QTimer::singleShot(150, &tour, [&tour, finished, next] {
            tour.save(tour.window_, QStringLiteral("10-exporting.png"));
            tour.waitUntil([finished] { return *finished; }, 60000,
                           [&tour, next] {
                               QTimer::singleShot(250, &tour, [&tour, next] {
                                   tour.save(tour.window_, QStringLiteral("11-exported.png"));
                                   next();
                               });
                           });
        });
    });
    tour.add([&tour, editor](auto next) {
        if (!*editor) return next();
        (*editor)->hashtagButtonTapped();
        QTimer::singleShot(450, &tour, [&tour, editor, next] {
            tour.save(tour.window_, QStringLiteral("12-copied-banner.png"));
            // The editor has to be left before the about step, because showAbout() does nothing
            // while the first screen presents another.
            if (*editor) (*editor)->openGallery();
            QTimer::singleShot(1200, &tour, [&tour, next] {
                tour.save(tour.window_, QStringLiteral("13-back-to-grid.png"));
                next();
            });
        });
    });
}

/// The screens off the main path, as the Developer menu opens them: the classic
/// start screen with its picker, the classic browser on the library's first
/// photo with a look applied, and the two developer screens.
void addClassicSteps(Tour& tour, const QString& libraryFolder) {
    // Returns null for a scene that cannot be made, and callers cast the result to the class they
    // expect, so a wrong or missing screen reaches them as null too.
    auto present = [&tour](const char* scene) -> ui::ViewController* {
        ui::ViewController* controller = ui::Storyboard::instantiateViewController(QLatin1String(scene));
        if (controller) tour.window_->rootViewController()->present(controller, false);
        return controller;
    };
    // The menu that leads to them, when the run was started with --developer.
    tour.add([&tour](auto next) {
        auto* menu = tour.window_->findChild<QMenu*>(QStringLiteral("developerMenu"));
        // A run without the menu is normal, so the step is skipped and not counted as a failure.
        if (!menu) return next();
        // popup() returns at once, whereas exec() would hold up the step until someone closed the
        // menu.
        menu->popup(tour.window_->mapToGlobal(QPoint(120, 20)));
        QTimer::singleShot(400, &tour, [&tour, menu = QPointer<QMenu>(menu), next] {
            if (menu) {
                tour.save(menu, QStringLiteral("14a-developer-menu.png"));
                menu->hide();
            }
            next();
        });
    });
    auto start = std::make_shared<QPointer<classic::ViewController>>();
    tour.add([&tour, present, start](auto next) {
        *start = qobject_cast<classic::ViewController*>(present(classic::kClassicStartScene));
        QTimer::singleShot(800, &tour, [&tour, next] {
            tour.save(tour.window_, QStringLiteral("14-classic-start.png"));
            // A modal dialog is a window of its own and does not show in a grab of the main
            // window, so it gets a separate picture.
            if (QWidget* dialog = QApplication::activeModalWidget()) tour.save(dialog, QStringLiteral("14b-classic-picker.png"));
            next();
        });
    });
    tour.add([&tour, start, libraryFolder](auto next) {
        if (!*start) return next();
        // Takes the first photo by name from the folder itself, not from its subfolders. QDir
        // matches name filters without regard to case, so "A.JPG" counts as well. A folder without
        // photos skips the step.
        QStringList photos;
        for (const QFileInfo& file :
             QDir(libraryFolder)
                 .entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png")}, QDir::Files,
                                QDir::Name))
            photos << file.absoluteFilePath();
        if (photos.isEmpty()) return next();
        (*start)->imagePickerControllerDidFinishPicking(*(*start)->photoPicker, photos.first());
        QTimer::singleShot(800, &tour, [&tour, start, next] {
            tour.save(tour.window_, QStringLiteral("15-classic-browser.png"));
            // Looked up only after the delay, and null if the start screen has gone or presents no
            // browser.
            classic::OmbrevoViewController* browser = *start ? (*start)->presentedBrowser() : nullptr;
            if (!browser) return next();
            browser->didSelectItemAt(*browser->filtersPicker, {0, 19});  // instantChrome
            QTimer::singleShot(400, &tour, [&tour, next] {
                tour.save(tour.window_, QStringLiteral("16-classic-look.png"));
                next();
            });
        });
    });
    tour.add([&tour, present, start](auto next) {
        if (*start) (*start)->photoPicker->dismiss();
        // The start screen and the browser above it go together.
        ui::ViewController* root = tour.window_->rootViewController();
        if (root->presentedViewController()) root->dismiss(false);
        // The dismissal gets a moment to finish before the same root presents the next screen.
        QTimer::singleShot(300, &tour, [&tour, present, next] {
            auto* filters = qobject_cast<classic::TestFiltersViewController*>(present(classic::kTestFiltersScene));
            // Held by a QPointer because the screen may close during the wait. The picture is
            // taken even when there is no such screen, and then shows the window as it is.
            QTimer::singleShot(600, &tour, [&tour, filters = QPointer<classic::TestFiltersViewController>(filters), next] {
                if (filters) filters->action();
                QTimer::singleShot(300, &tour, [&tour, filters, next] {
                    tour.save(tour.window_, QStringLiteral("17-test-filters.png"));
                    if (filters) filters->dismiss(false);
                    QTimer::singleShot(300, &tour, next);
                });
            });
        });
    });
    tour.add([&tour, present](auto next) {
        auto* scroll = qobject_cast<classic::TestScrollViewController*>(present(classic::kTestScrollScene));
        QTimer::singleShot(600, &tour, [&tour, scroll = QPointer<classic::TestScrollViewController>(scroll), next] {
            tour.save(tour.window_, QStringLiteral("18-test-scroll.png"));
            // Dismissed before the step ends, so the first screen is free again when the tour is
            // over.
            if (scroll) scroll->dismiss(false);
            QTimer::singleShot(300, &tour, next);
        });
    });
}

}  // namespace

// Lists the steps in the order they run: the access request and the grid, the editor, the about
// and Settings pages, then the classic screens. The numbers in the file names follow another
// order, so 4 and 5 are written after 13. The window's first screen must be the photo picker,
// since the steps use it without a check. The run changes the stored access answer: it is reset to
// "not asked" and then granted by a click.
void runScreenshotTour(MainWindow& window, const QString& folder) {
    QDir().mkpath(folder);
    auto* tour = new Tour(window, folder);
    // The window owns the tour from here on and deletes it with itself.
    tour->setParent(&window);
    auto* picker = qobject_cast<PhotoPickerViewController*>(window.rootViewController());
    auto& library = photos::SharedPhotoLibrary::shared();

    tour->add([tour, &library, picker](auto next) {
        // Reset before the picker is told that it will appear, because that is when it looks at
        // the access.
        library.setStoredAuthorization(photos::AuthorizationStatus::notDetermined);
        picker->viewWillAppear(false);
        QTimer::singleShot(300, tour, [tour, next] {
            tour->save(tour->window_, QStringLiteral("1-permission-request.png"));
            next();
        });
    });
    tour->add([tour, picker](auto next) {
        // The real way in: the card's Allow answers the one question.
        picker->allowAccessButton()->click();
        next();
    });
    tour->add([tour, picker](auto next) {
        // Goes on after a minute even if some thumbnails are still missing, and photographs the
        // grid as it then is.
        tour->waitUntil([picker] { return picker->visibleThumbnailsShown(); }, 60000,
                        [tour, next] {
                            tour->save(tour->window_, QStringLiteral("2-grid.png"));
                            next();
                        });
    });
    tour->add([tour, picker](auto next) {
        picker->setSettingsViewShown(true);
        QTimer::singleShot(1500, tour, [tour, picker, next] {
            tour->save(tour->window_, QStringLiteral("3-settings-panel.png"));
            picker->setSettingsViewShown(false);
            // Leaves the panel time to slide away before the editor step selects a photo in the
            // grid.
            QTimer::singleShot(400, tour, next);
        });
    });
    addEditorSteps(*tour, picker);
    tour->add([tour, &window](auto next) {
        window.showAbout();
        QTimer::singleShot(900, tour, [tour, next] {
            tour->save(tour->window_, QStringLiteral("4-settings-screen.png"));
            next();
        });
    });
    tour->add([tour, &window](auto next) {
        // The about screen from the step before must go first, so that the first screen is free
        // for the classic ones later.
        if (auto* presented = window.rootViewController()->presentedViewController()) presented->dismiss(false);
        PreferencesWindow* preferences = window.showPreferences();
        QTimer::singleShot(300, tour, [tour, preferences, next] {
            if (preferences) {
                tour->save(preferences, QStringLiteral("5-settings-page.png"));
                // Rejecting still emits finished, so apply() runs here as well; with the box and
                // the folder untouched it changes nothing.
                preferences->reject();
            }
            next();
        });
    });
    // The folder is read while the steps are being listed, so the classic step uses the library as
    // it was configured at the start.
    addClassicSteps(*tour, QString::fromStdString(library.configuration().folder));
    tour->run();
}

}  // namespace brimlux
