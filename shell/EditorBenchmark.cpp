// SPDX-License-Identifier: MIT
#include "shell/EditorBenchmark.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "browser/PhotoPickerViewController.h"
#include "editor/FiltersViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "shell/MainWindow.h"
#include "shell/StepSequence.h"

namespace brimlux {
namespace {

// Drives the real editor through a fixed queue of asynchronous steps and prints how long each took
// and what memory was held. Each step receives a `next` callback and calls it when its result is
// on screen; a step that fails quits with status 1 instead. The steps share `editor_`, which
// `open` sets and the later steps use until `close`, and `figures_`, which they fill and `report`
// reads at the end. Their order matters: memory is compared across openings before the export
// runs, and the slider, dust, look, export and zoom steps all work in the last editor opened.
constexpr int kOpenings = 10;
// For the first opening; the nine later ones make 5 changes each, so 200 + 9 * 5 = 245 changes go
// into the look figure.
constexpr int kLookChanges = 200;
// The limit for one wait, two minutes. Some steps treat running out as a failure, others go on and
// record what they have.
constexpr int kWaitMs = 120'000;
// Used for the dusts and for both kinds of look change. With six dusts, 12 swipes are two full
// rounds.
constexpr int kInteractions = 12;

/// A memory figure of this process in MiB: "VmRSS:" (resident now) or
/// "VmHWM:" (the most resident since start or since resetPeakMemory).
double statusMiB(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    // -1 stands for "not known", here and when no line starts with the field; it goes into the
    // figures as it is.
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The kernel gives the figure in kB: "VmRSS:   204800 kB" is cut to "204800" and divided by
    // 1024, giving 200.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

double residentMemoryMiB() { return statusMiB("VmRSS:"); }

/// Starts the high-water mark again from what is resident now.
void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the file cannot be opened, nothing is reset and "VmHWM:" still covers the whole run, not
    // just the export.
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Takes a copy, so that sorting leaves the caller's values in the order they were measured;
// `report` still needs the front one as the first.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: {1, 2, 3, 4} gives index 2,
    // so 3.
    return values[values.size() / 2];
}

// Keeps the fraction, which the short pan steps and renders need: 2,500,000 ns gives 2.5.
double ms(const QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e6; }

// Filled step by step and read once in `report`. The vectors are in order of measurement, so
// `front()` is the first opening or the first strength change.
struct Figures {
    std::vector<double> openStartMs, openMs, stripMs, lookMs, engineMs;
    // The interactions, each from the request to its preview on screen.
    std::vector<double> strengthMs, dustMs, readyLookMs, coldLookMs;
    // Read from the preview composer after the look and dust changes, when its kept parts have
    // built up.
    double layerMiB = 0, budgetMiB = 0;
    int previewWidth = 0, previewHeight = 0;
    std::vector<double> openMemory;
    int dragFrames = 0;
    double dragSeconds = 0;
    // True if the preview of the last request was shown and the editor holds strength 100 when the
    // drag is over.
    bool dragEndedOnLastValue = false;
    double exportMs = 0;
    double residentBeforeExportMiB = 0, exportPeakMiB = 0;
    std::string exportedLook;
    // The zoomed photo's sharp detail, and panning it.
    double zoomDetailMs = 0, zoomScale = 0, panDetailMs = 0;
    std::vector<double> panStepMs;
};

class EditorBenchmark : public StepSequence {
public:
    EditorBenchmark(MainWindow& window, PhotoPickerViewController& picker)
        : StepSequence(&window), window_(window), picker_(picker) {}

    // Queues the steps and then runs them. The loop adds ten openings, ten rounds of look changes
    // and nine closings; with the grid wait before it and eight steps after it, that makes 38.
    // `report` follows the last one.
    void start() {
        add([this](auto next) { waitForGrid(next); });
        // 200 look changes in the first editor and ten openings, with the
        // memory at each opening; then the slider and an export, which warm
        // the full-size render's pools and so come after the memory figures.
        for (int opening = 0; opening < kOpenings; ++opening) {
            add([this](auto next) { open(next); });
            add([this, opening](auto next) { changeLooks(next, opening == 0 ? kLookChanges : 5); });
            // The tenth editor stays open, since the steps below dereference `editor_`.
            if (opening + 1 < kOpenings) add([this](auto next) { close(next); });
        }
        add([this](auto next) { dragSlider(next); });
        add([this](auto next) { changeDusts(next); });
        add([this](auto next) { changeToReadyLooks(next, kInteractions); });
        add([this](auto next) { changeToColdLooks(next, kInteractions); });
        add([this](auto next) {
            // Has to come before the last `close`, while the composer still exists, and before the
            // export and the zoom.
            figures_.layerMiB = editor_->previewComposer()->layerBytes() / 1048576.0;
            figures_.budgetMiB = editor_->previewComposer()->budgetBytes() / 1048576.0;
            figures_.previewWidth = editor_->sourceCIImage().extent().w;
            figures_.previewHeight = editor_->sourceCIImage().extent().h;
            next();
        });
        add([this](auto next) { exportPhoto(next); });
        add([this](auto next) { zoomToPixels(next); });
        add([this](auto next) { close(next); });
        run([this] { report(); });
    }

private:
    void fail(const char* what) {
        // QApplication::exit() only asks the event loop to end and returns here, so callers must
        // return at once without calling `next`; that is what stops the sequence.
        std::fprintf(stderr, "brimlux --benchmark-editor: %s\n", what);
        QApplication::exit(1);
    }
    /// Paints the window now: the moment something is on screen.
    void paint() { window_.repaint(); }

    void waitForGrid(std::function<void()> next) {
        // Both conditions are needed: `open` picks item 0 of section 0, which must exist. An empty
        // library therefore ends in the failure after 300 s.
        waitUntil(
            [this] {
                return picker_.visibleThumbnailsShown() && picker_.userPhotosAssets() && !picker_.userPhotosAssets()->empty();
            },
            300'000, [this, next](bool ok) { ok ? next() : fail("the grid did not show its thumbnails"); });
    }

    // Two waits run from one click and share its clock: one for the editor to exist, one for it to
    // have landed with its photo. Only the second goes on, first to the strip's thumbnails, then
    // to the full-size photo and the memory figure.
    void open(std::function<void()> next) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        picker_.didSelectItemAt(*picker_.photoPickerCollectionView(), {0, 0});
        // The photo has arrived and the editor's presentation begins: its first
        // frame shows the photo leaving the grid.
        waitUntil([this] { return picker_.openEditor() != nullptr; }, kWaitMs,
                  [this, clock](bool ok) {
                      // Failure is left to the other wait, which also needs an editor to exist and
                      // reports it.
                      if (!ok) return;
                      paint();
                      figures_.openStartMs.push_back(ms(*clock));
                  },
                  1);
        // On screen with its photo: the zoom has landed and the editor's own view shows the photo.
        waitUntil(
            [this] {
                // Looked up again on every check, because the editor does not exist yet when the
                // waiting starts.
                editor_ = picker_.openEditor();
                return editor_ && editor_->isAppeared() && editor_->photoImageView()->isVisible() &&
                       !editor_->photoImageView()->image().isNull();
            },
            kWaitMs,
            [this, clock, next](bool ok) {
                if (!ok) return fail("the editor did not open");
                paint();
                figures_.openMs.push_back(ms(*clock));
                // The strip is timed from the moment the photo is on screen, not from the click.
                clock->restart();
                waitUntil([this] { return editor_ && editor_->filterManager()->filterThumbnails().size() >= 33; }, kWaitMs,
                          [this, clock, next](bool ready) {
                              if (!ready) return fail("the strip's thumbnails did not come");
                              paint();
                              figures_.stripMs.push_back(ms(*clock));
                              // Memory is compared between editors in the same state: all
                              // loaded, the full-size photo included.
                              waitUntil([this] { return editor_ && editor_->originalFullSizePhoto().has_value(); }, kWaitMs,
                                        [this, next](bool) {
                                            // Recorded even if the full-size photo did not come in
                                            // time, so there is one memory figure for each opening
                                            // that gets this far.
                                            figures_.openMemory.push_back(residentMemoryMiB());
                                            next();
                                        });
                          },
                          1);
            },
            1);
    }

    // Makes `count` look changes strictly one after another: each is started from the
    // `previewShown` of the one before, so no two are being timed at once.
    void changeLooks(std::function<void()> next, int count = kLookChanges) {
        auto remaining = std::make_shared<int>(count);
        auto step = std::make_shared<std::function<void()>>();
        *step = [this, remaining, step, next] {
            if ((*remaining)-- == 0) {
                *step = nullptr;
                return next();
            }
            // With no look applied, counting starts from 32, so the first pick is (32 + 7) % 33 =
            // 6. As 7 and 33 have no common factor, the steps pass through all 33 looks before one
            // repeats.
            const int current = editor_->activeFilterIndexPath() ? editor_->activeFilterIndexPath()->item : 32;
            const int item = (current + 7) % 33;  // never the applied one, which would open its strength
            // Changes in quick succession leave the background little time: most
            // of these meet looks not yet prepared, and count as such.
            const bool ready = editor_->previewComposer()->lookReady(engine::allFilters()[size_t(item)]);
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            editor_->didSelectItemAt(*editor_->filtersCollectionView(), {0, item});
            // Read after the click, so that it is the number of the request the click made.
            const uint64_t request = editor_->previewRequests();
            // Told by the editor rather than polled: a polling loop would take
            // a core from the render it measures.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(editor_, &FiltersViewController::previewShown, this,
                                           [this, clock, step, request, connection, ready](quint64 shown) {
                                               // A preview asked for earlier may still arrive; only
                                               // this request's or a newer one ends the timing.
                                               if (shown < request) return;
                                               // Otherwise the next change's preview would reach
                                               // this handler as well and be recorded twice.
                                               QObject::disconnect(*connection);
                                               // Painting comes before reading the clock, so the
                                               // figure includes the time to get the preview on
                                               // screen.
                                               paint();
                                               figures_.lookMs.push_back(ms(*clock));
                                               (ready ? figures_.readyLookMs : figures_.coldLookMs).push_back(ms(*clock));
                                               // Goes back to the event loop first, so the next
                                               // change does not start inside the editor's own
                                               // signal.
                                               QTimer::singleShot(0, this, [step] { (*step)(); });
                                           });
        };
        (*step)();
    }

    /// Times one change made by `change`, to the moment its preview is on
    /// screen, into `into`; told by the editor rather than polled, since a
    /// polling loop would take a core from the render it measures.
    void timeChange(const std::function<void()>& change, std::vector<double>& into, std::function<void()> then) {
        // Started before the change, so the work the editor does within the call counts too.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        change();
        // As in `changeLooks`, the number is taken after the change and older previews are passed
        // over.
        const uint64_t request = editor_->previewRequests();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(editor_, &FiltersViewController::previewShown, this,
                                       [this, clock, request, connection, &into, then](quint64 shown) {
                                           if (shown < request) return;
                                           QObject::disconnect(*connection);
                                           paint();
                                           // `into` is held by reference until the preview comes,
                                           // so it must outlive this call; the callers pass
                                           // vectors of `figures_`.
                                           into.push_back(ms(*clock));
                                           QTimer::singleShot(0, this, then);
                                       });
    }

    /// Runs `count` changes one after another, each after `ready()` holds (or
    /// a person's pause of 300 ms has passed, whichever is later).
    void repeatChanges(int count, std::function<bool()> ready, std::function<void()> change, std::vector<double>& into,
                       std::function<void()> next) {
        // Calls itself with `count - 1` from the end of each timed change; `next` runs once, at
        // zero.
        if (count == 0) return next();
        // `into` is named as a reference because `[=]` alone would capture a copy of the vector,
        // and the figures would not reach the caller's.
        QTimer::singleShot(300, this, [=, this, &into] {
            // The result is ignored: if `ready()` does not hold within the limit, the change is
            // made and timed all the same.
            waitUntil(ready, kWaitMs, [=, this, &into](bool) {
                timeChange(change, into, [=, this, &into] { repeatChanges(count - 1, ready, change, into, next); });
            });
        });
    }

    /// Swipes through the dusts, at a person's pace.
    void changeDusts(std::function<void()> next) {
        // The readiness check works out the dust that `stepDust(+1)` is about to show, going round
        // from the sixth to the first.
        repeatChanges(
            kInteractions,
            [this] { return editor_->previewComposer()->dustReady(engine::kAllDust[size_t((editor_->activeDust() + 1) % 6)]); },
            [this] { editor_->stepDust(+1); }, figures_.dustMs, next);
    }

    // Gives 0 when no look is applied, unlike `changeLooks`, which then starts from 32.
    int activeItem() const { return editor_->activeFilterIndexPath() ? editor_->activeFilterIndexPath()->item : 0; }

    /// Steps along the strip to a neighbour the editor has prepared.
    void changeToReadyLooks(std::function<void()> next, int count) {
        // One to the right, except at the end of the strip: from 30 the steps go 31, 32, 31, 32.
        // It is worked out afresh for the check and for the click, and both agree as long as the
        // applied look stays the same between them.
        auto neighbour = [this] { return activeItem() == 32 ? 31 : activeItem() + 1; };
        repeatChanges(
            count, [this, neighbour] { return editor_->previewComposer()->lookReady(engine::allFilters()[size_t(neighbour())]); },
            [this, neighbour] {
                editor_->didSelectItemAt(*editor_->filtersCollectionView(), {0, neighbour()});
            },
            figures_.readyLookMs, next);
    }

    /// Jumps to a look the editor has not prepared: its whole chain is rendered.
    void changeToColdLooks(std::function<void()> next, int count) {
        // Finds the item for the next jump, or -1 if every other look is ready. With item 10
        // applied, distances 32 to 23 fall outside the strip, so 32 is tried first, then 31, and
        // from distance 10 on both sides. The applied look itself is not considered, as the
        // distance stops at 1.
        auto cold = [this]() -> int {
            // The farthest from the applied look first: the background works outwards from it.
            for (int d = 32; d > 0; --d)
                for (int item : {activeItem() + d, activeItem() - d})
                    if (item >= 0 && item < 33 && !editor_->previewComposer()->lookReady(engine::allFilters()[size_t(item)]))
                        return item;
            return -1;
        };
        // Stops early when nothing is left to prepare, so there may be fewer than `count` figures
        // from here.
        if (count == 0 || cold() < 0) return next();
        QTimer::singleShot(300, this, [=, this] {
            // Chosen again after the pause, because the background may have prepared the earlier
            // choice in those 300 ms.
            const int item = cold();
            if (item < 0) return next();
            timeChange(
                [this, item] {
                    editor_->didSelectItemAt(*editor_->filtersCollectionView(), {0, item});
                },
                figures_.coldLookMs, [=, this] { changeToColdLooks(next, count - 1); });
        });
    }

    void dragSlider(std::function<void()> next) {
        // The engine alone on the same preview, in this run, for comparison.
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer clock;
            clock.start();
            // Runs directly on this thread and drops the result; only the time is wanted. The 15
            // rounds use looks 0 to 14, all with dust D1 at full strength.
            editor_->filterManager()->applyFilter(engine::allFilters()[size_t(i % 33)], engine::Dust::D1,
                                                  editor_->sourceCIImage(), false, 1.0);
            figures_.engineMs.push_back(ms(clock));
        }
        // Selecting the look already applied opens its strength. A look must be applied by now,
        // since the index path is dereferenced; the look changes before this step see to that.
        editor_->didSelectItemAt(*editor_->filtersCollectionView(), *editor_->activeFilterIndexPath());  // the strength panel
        auto shown = std::make_shared<int>(0);
        // When each strength was asked for, to time the ones that reach the screen.
        auto asked = std::make_shared<std::map<quint64, std::shared_ptr<QElapsedTimer>>>();
        auto connection = std::make_shared<QMetaObject::Connection>(
            QObject::connect(editor_, &FiltersViewController::previewShown, editor_, [this, shown, asked](quint64 request) {
                // Painting each preview as it comes makes the count one of frames on screen, not
                // just of renders finished.
                paint();
                ++*shown;
                // A request that `move` did not enter in `asked` counts as a frame but gets no
                // time.
                if (auto it = asked->find(request); it != asked->end()) figures_.strengthMs.push_back(ms(*it->second));
            }));
        auto move = [this, asked](double value) {
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            // The request number tells whether the value led to a new preview; one that did not
            // has nothing to wait for and is not entered.
            const uint64_t before = editor_->previewRequests();
            editor_->intensitySlider()->setValue(value);
            editor_->intensityChanged();
            if (editor_->previewRequests() != before) (*asked)[editor_->previewRequests()] = clock;
        };
        // From 0 to 100 in 1.5 s, a value every 16 ms, as a hand drags.
        move(0);
        // The drag's own clock, started after the value 0 is set; the one in `move` times a single
        // value.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(16);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer, clock, shown, connection, next, move] {
            // The value follows the time passed, not the number of ticks: at 750 ms it is 50, and
            // a late tick jumps ahead rather than making the drag longer. The `min` makes the last
            // value exactly 100.
            const double t = std::min(1.0, clock->elapsed() / 1500.0);
            move(100.0 * t);
            if (t < 1) return;
            timer->stop();
            // Not deleted outright, since this code runs inside the timer's own signal.
            timer->deleteLater();
            // The last value's preview may still be rendering when the hand stops. If it does not
            // come in time, the drag is still recorded, with `dragEndedOnLastValue` false.
            waitUntil([this] { return editor_->shownPreviewRequest() == editor_->previewRequests(); }, kWaitMs,
                      [this, clock, shown, connection, next](bool) {
                          // Includes the wait for the last preview, so it is at least the 1.5 s of
                          // the drag.
                          figures_.dragSeconds = clock->elapsed() / 1000.0;
                          figures_.dragFrames = *shown;
                          // The previews of the dust and look steps must not be counted as frames
                          // of the drag.
                          QObject::disconnect(*connection);
                          figures_.dragEndedOnLastValue =
                              editor_->shownPreviewRequest() == editor_->previewRequests() && editor_->previousIntensity() == 100;
                          editor_->intensityEditDone();
                          next();
                      },
                      1);
        });
        timer->start();
    }

    void exportPhoto(std::function<void()> next) {
        waitUntil([this] { return editor_->originalFullSizePhoto().has_value(); }, kWaitMs,
                  [this, next](bool ok) {
                      if (!ok) return fail("the full-size photo did not come");
                      auto clock = std::make_shared<QElapsedTimer>();
                      // Shared, because the signal and the wait use them after this function has
                      // returned.
                      auto done = std::make_shared<bool>(false), saved = std::make_shared<bool>(false);
                      // Connected before the save is started, so its end cannot be missed.
                      QObject::connect(editor_, &FiltersViewController::exportFinished, editor_, [done, saved](bool ok) {
                          *done = true;
                          *saved = ok;
                      });
                      figures_.exportedLook = engine::displayName(editor_->activeFilter());
                      // Done right before the export; otherwise the peak could be one left by the
                      // openings.
                      resetPeakMemory();
                      figures_.residentBeforeExportMiB = residentMemoryMiB();
                      clock->start();
                      editor_->saveFilteredImage();
                      waitUntil([done] { return *done; }, kWaitMs,
                                [this, clock, saved, next](bool) {
                                    figures_.exportMs = ms(*clock);
                                    figures_.exportPeakMiB = statusMiB("VmHWM:");
                                    // Also reached when the wait runs out, as `saved` is then
                                    // still false.
                                    if (!*saved) return fail("the export was not saved");
                                    next();
                                },
                                1);
                  });
    }

    /// Zoomed to the photo's own pixels, as a double click on a large photo
    /// goes: the time to the sharp detail on screen; then a pan in steps, each
    /// step's work on the main thread, and the time to the new detail after it.
    void zoomToPixels(std::function<void()> next) {
        ui::ScrollView& view = *editor_->photoZoomScrollView();
        auto shown = std::make_shared<int>(0);
        QObject::connect(editor_, &FiltersViewController::photoDetailShown, editor_, [shown] { ++*shown; });
        // The zoom at which one pixel of the full-size photo falls on one pixel of the screen. A
        // photo 6000 wide, shown from an image 1500 wide at a device pixel ratio of 2, needs 6000
        // / 1500 / 2 = 2.
        const double zoom = editor_->originalFullSizePhotoCI().extent().w / editor_->originalImage()->width() /
                            editor_->photoZoomScrollView()->devicePixelRatioF();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        view.setZoomScale(zoom);
        // Read back from the view, so the report gives the zoom in effect even if it is not the
        // one asked for.
        figures_.zoomScale = view.zoomScale();
        paint();
        waitUntil([shown] { return *shown > 0; }, kWaitMs,
                  [this, shown, clock, next](bool ok) {
                      if (!ok) return fail("the zoomed photo did not sharpen");
                      figures_.zoomDetailMs = ms(*clock);
                      ui::ScrollView& view = *editor_->photoZoomScrollView();
                      // All 30 steps run in one go, without returning to the event loop, so each
                      // time is only the scrolling and painting done here. Together they move the
                      // offset by (-360, -180).
                      for (int step = 0; step < 30; ++step) {
                          QElapsedTimer frame;
                          frame.start();
                          view.setContentOffset(view.contentOffset() + QPointF(-12, -6));
                          paint();
                          figures_.panStepMs.push_back(ms(frame));
                      }
                      // Taken after the last step, so only detail that arrives from now on ends
                      // the wait.
                      const int before = *shown;
                      clock->restart();
                      waitUntil([shown, before] { return *shown > before; }, kWaitMs,
                                [this, clock, next](bool ok) {
                                    if (!ok) return fail("the panned photo did not sharpen");
                                    figures_.panDetailMs = ms(*clock);
                                    next();
                                },
                                1);
                  },
                  1);
    }

    void close(std::function<void()> next) {
        // A QPointer turns null when its object is destroyed, which lets the wait below see the
        // editor really gone.
        QPointer<FiltersViewController> editor(editor_);
        editor_->openGallery();
        // Waiting for the destruction keeps the old editor's memory out of the next opening's
        // figure. A timeout is not reported; the sequence goes on either way.
        waitUntil([this, editor] { return !editor && !picker_.openEditor() && picker_.isAppeared(); }, kWaitMs,
                  [next](bool) { QTimer::singleShot(100, next); });
    }

    void report() {
        std::printf("click on a grid photo to the first frame of the editor with the photo: median %.0f ms\n",
                    median(figures_.openStartMs));
        std::printf("click on a grid photo to the editor with its photo, landed: median %.0f ms (%zu openings, first %.0f ms)\n",
                    median(figures_.openMs), figures_.openMs.size(), figures_.openMs.empty() ? 0 : figures_.openMs.front());
        std::printf("then the 33 strip thumbnails: median %.0f ms\n", median(figures_.stripMs));
        std::printf(
            "click in the strip to the new preview on screen: median %.1f ms over %zu changes; engine preview render alone %.1f "
            "ms\n",
            median(figures_.lookMs), figures_.lookMs.size(), median(figures_.engineMs));
        // The lower bound of 0.001 s keeps the division from being by zero.
        std::printf("slider end to end: %d previews in %.2f s = %.1f per second; last value shown is the slider's last: %s\n",
                    figures_.dragFrames, figures_.dragSeconds, figures_.dragFrames / std::max(0.001, figures_.dragSeconds),
                    figures_.dragEndedOnLastValue ? "yes" : "NO");
        // The first strength change may make the photo's own part of the chain;
        // the figure is for the changes after it.
        std::vector<double> strength = figures_.strengthMs;
        // Erased from the copy, so the first change can still be printed on its own below.
        if (!strength.empty()) strength.erase(strength.begin());
        std::printf(
            "strength change while the slider moves, to the preview on screen: median %.1f ms over %zu after the first (first "
            "%.1f ms)\n",
            median(strength), strength.size(), figures_.strengthMs.empty() ? 0 : figures_.strengthMs.front());
        std::printf("dust change to the preview on screen: median %.1f ms over %zu\n", median(figures_.dustMs),
                    figures_.dustMs.size());
        std::printf("change to a look that is ready, to the preview on screen: median %.1f ms over %zu\n",
                    median(figures_.readyLookMs), figures_.readyLookMs.size());
        std::printf("change to a look that is not ready (its whole chain), to the preview on screen: median %.1f ms over %zu\n",
                    median(figures_.coldLookMs), figures_.coldLookMs.size());
        std::printf("preview parts kept for the %d x %d preview: %.0f MiB of a budget of %.0f MiB\n", figures_.previewWidth,
                    figures_.previewHeight, figures_.layerMiB, figures_.budgetMiB);
        std::printf("export of the full-size photo, click to saved: %.0f ms (look %s, dust D1, strength 100)\n",
                    figures_.exportMs, figures_.exportedLook.c_str());
        // `%+.0f` prints the sign: a peak of 900 over 600 resident reads "+300 MiB over the 600
        // MiB".
        std::printf("export's peak memory: %+.0f MiB over the %.0f MiB resident before it (the photo was already held)\n",
                    figures_.exportPeakMiB - figures_.residentBeforeExportMiB, figures_.residentBeforeExportMiB);
        // `front()` and `back()` must not be called on an empty vector, hence the 0.
        const double first = figures_.openMemory.empty() ? 0 : figures_.openMemory.front();
        const double last = figures_.openMemory.empty() ? 0 : figures_.openMemory.back();
        std::printf(
            "memory with an editor open: %.0f MiB at the first opening, %.0f MiB at the %zuth after %zu look changes (%+.0f "
            "MiB)\n",
            first, last, figures_.openMemory.size(), figures_.lookMs.size(), last - first);
        std::printf(
            "zoom to the photo's own pixels (zoom %.2f), to its sharp detail on screen: %.0f ms, 120 ms of it the rest before "
            "asking\n",
            figures_.zoomScale, figures_.zoomDetailMs);
        std::printf(
            "pan of the zoomed photo: median %.1f ms a step on the main thread over %zu steps; sharp again %.0f ms after the "
            "last\n",
            median(figures_.panStepMs), figures_.panStepMs.size(), figures_.panDetailMs);
        std::printf("memory at each opening (MiB):");
        for (double m : figures_.openMemory) std::printf(" %.0f", m);
        std::printf("\n");
        // Output to a pipe or a file is held in a buffer; this hands it over before the
        // application shuts down.
        std::fflush(stdout);
        QApplication::exit(0);
    }

    MainWindow& window_;
    PhotoPickerViewController& picker_;
    // Set while `open` waits, and null again once the editor is destroyed. The steps between
    // `open` and `close` use it mostly unchecked, so they may only be queued there.
    QPointer<FiltersViewController> editor_;
    // Pending callbacks hold references to its vectors, so it must stay in place while the
    // sequence runs.
    Figures figures_;
};

}  // namespace

// Returns while the steps go on from the event loop. The window's root screen must be the photo
// picker; anything else, null included, ends with status 1. QApplication::exit() has no effect
// before the event loop runs, so call this from inside it.
void runEditorBenchmark(MainWindow& window) {
    auto* picker = qobject_cast<PhotoPickerViewController*>(window.rootViewController());
    if (!picker) {
        std::fprintf(stderr, "brimlux: the first screen is not the browser\n");
        QApplication::exit(1);
        return;
    }
    (new EditorBenchmark(window, *picker))->start();
}

}  // namespace brimlux
