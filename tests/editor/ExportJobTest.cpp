// SPDX-License-Identifier: MIT
// The export job alone: its one state through every road an export takes,
// against a sandbox library.
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "editor/ExportJob.h"
#include "tests/editor/EditorSandbox.h"

using namespace brimlux;
using State = ExportJob::State;
using test::EditorSandbox;
using test::kEditorWaitMs;

// Lets the vector of states travel through QTest's data table, where addColumn and QFETCH look
// values up by meta type. The macro specialises a Qt template, so it stands outside any namespace.
Q_DECLARE_METATYPE(std::vector<State>)

namespace {

// The switch has no default, so a compiler can warn when a new state is missing here. The "?" only
// serves values outside the enumeration.
const char* name(State state) {
    switch (state) {
        case State::idle: return "idle";
        case State::waitingForPhoto: return "waitingForPhoto";
        case State::rendering: return "rendering";
        case State::saving: return "saving";
        case State::failed: return "failed";
        case State::done: return "done";
    }
    return "?";
}

// Used for the failure message, where a road reads like "rendering > saving > done".
QString names(const std::vector<State>& states) {
    QStringList list;
    for (State state : states) list << QString::fromLatin1(name(state));
    return list.join(QStringLiteral(" > "));
}

}  // namespace

// Drives ExportJob without an editor: a photo is requested, a render is started, and the job's
// signals tell the rest. The states are collected from stateChanged, so the whole sequence is
// compared and not just the last state.
class ExportJobTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    void initTestCase() { test::prepareEditorTests(userFolders_); }

    // Each expected list holds changes only, so the idle state a job begins in does not appear.
    // The "saved" column also decides the checks on the error, the saved asset and the library's
    // size.
    void eachRoadThroughTheStates_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<std::vector<State>>("expected");
        QTest::addColumn<bool>("saved");
        QTest::newRow("photo here: straight to the render")
            << QStringLiteral("photo here") << std::vector<State>{State::rendering, State::saving, State::done} << true;
        QTest::newRow("started before the photo: it waits")
            << QStringLiteral("photo late")
            << std::vector<State>{State::waitingForPhoto, State::rendering, State::saving, State::done} << true;
        QTest::newRow("the photo never comes")
            << QStringLiteral("photo gone") << std::vector<State>{State::waitingForPhoto, State::failed} << false;
        QTest::newRow("the library refuses the save")
            << QStringLiteral("save refused") << std::vector<State>{State::rendering, State::saving, State::failed} << false;
        QTest::newRow("nothing to render") << QStringLiteral("no render") << std::vector<State>{State::rendering, State::failed}
                                           << false;
    }
    void eachRoadThroughTheStates() {
        QFETCH(QString, road);
        QFETCH(std::vector<State>, expected);
        QFETCH(bool, saved);
        test::EditorSandboxOptions options;
        // Four steps of 100 ms keep the full-size photo away for roughly 0.4 s, long enough for
        // start() to come before it.
        if (road == QLatin1String("photo late")) {
            photos::SimulatedDownload download;
            download.steps = 4;
            download.stepDelay = std::chrono::milliseconds(100);
            download.previewsOnDevice = true;
            options.download = download;
        }
        EditorSandbox sandbox(options);
        QVERIFY(sandbox.waitForPhotos(1));
        const photos::Asset asset = photos::SharedPhotoLibrary::shared().fetchAssets().front();
        // Removed only after the asset was fetched: the job then holds a valid asset whose file
        // can no longer be read.
        if (road == QLatin1String("photo gone")) std::filesystem::remove(sandbox.photoPath());
        // A file where the folder of new photos would go refuses every save.
        if (road == QLatin1String("save refused")) std::ofstream(sandbox.folder() + "/Brimlux") << "not a folder";

        ExportJob job(std::make_shared<engine::FilterManager>(test::sharedLutManager()));
        int dustReads = 0;
        // The job asks for the dust through this callback, as it is not part of the parameters.
        // The counter shows when and how often that happens.
        job.currentDust = [&] {
            ++dustReads;
            return engine::Dust::D3;
        };
        std::vector<State> states;
        connect(&job, &ExportJob::stateChanged, this, [&](State state) { states.push_back(state); });
        // Both spies exist before the request, so no signal can slip by before they listen.
        QSignalSpy finished(&job, &ExportJob::finished);
        QSignalSpy arrived(&job, &ExportJob::photoArrived);
        job.requestPhoto({asset, std::nullopt});
        // These roads need the photo in hand, or they would begin with waitingForPhoto. "photo
        // late" and "photo gone" skip the wait on purpose, to start while it is still missing.
        if (road == QLatin1String("photo here") || road == QLatin1String("save refused") || road == QLatin1String("no render"))
            QVERIFY(arrived.wait(kEditorWaitMs));
        const ExportJob::Parameters parameters{engine::allFilters()[4], 70, 50};
        if (road == QLatin1String("no render"))
            QVERIFY(job.render(imaging::Image(), parameters));
        else
            QVERIFY(job.start(parameters));
        // No event loop has run since the start, so the job must already count as in progress when
        // start() or render() returns.
        QVERIFY(job.inProgress());
        QVERIFY(job.parameters().has_value());
        QCOMPARE(job.parameters()->intensity, 70);
        // While it runs, another start changes nothing.
        QVERIFY(!job.start({engine::allFilters()[9], 10, 50}));
        QCOMPARE(job.parameters()->intensity, 70);

        QVERIFY(finished.wait(kEditorWaitMs));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), saved);
        QVERIFY2(states == expected, qPrintable(names(states) + QStringLiteral(" instead of ") + names(expected)));
        QVERIFY(!job.inProgress());
        // The parameters live only as long as the export; an ended job has dropped them, whether
        // it saved or failed.
        QVERIFY(!job.parameters());
        QCOMPARE(job.error().isEmpty(), saved);
        QCOMPARE(job.savedAsset().has_value(), saved);
        // The dust is read once, as the render starts.
        QCOMPARE(dustReads, road == QLatin1String("photo gone") ? 0 : 1);
        // A save adds one photo to the single source photo. On the "photo gone" road the library
        // is still expected to list its one asset although the file was removed.
        QCOMPARE(photos::SharedPhotoLibrary::shared().fetchAssets().size(), size_t(saved ? 2 : 1));
        if (saved) QVERIFY(job.savedThumbnail().has_value());
    }

    // A job whose photo could not be had asks again for the next export.
    void anExportAfterAFailedPhotoAsksAgain() {
        EditorSandbox sandbox;
        QVERIFY(sandbox.waitForPhotos(1));
        const photos::Asset asset = photos::SharedPhotoLibrary::shared().fetchAssets().front();
        const std::string kept = sandbox.photoPath() + ".kept";
        // Moved aside rather than deleted, so that the same file can come back at the same path
        // later.
        std::filesystem::rename(sandbox.photoPath(), kept);
        ExportJob job(std::make_shared<engine::FilterManager>(test::sharedLutManager()));
        QSignalSpy finished(&job, &ExportJob::finished);
        job.requestPhoto({asset, std::nullopt});
        QVERIFY(job.start({engine::allFilters()[0], 100, 50}));
        QVERIFY(finished.wait(kEditorWaitMs));
        QCOMPARE(job.state(), State::failed);
        // The photo is back: the next export fetches it and saves.
        std::filesystem::rename(kept, sandbox.photoPath());
        QVERIFY(job.start({engine::allFilters()[0], 100, 50}));
        // Checked before the event loop runs again: the start itself has gone back to waiting for
        // the photo, with no second requestPhoto call.
        QCOMPARE(job.state(), State::waitingForPhoto);
        // The spy still holds the first export's signal, but wait() returns true only for one
        // emitted during this call.
        QVERIFY(finished.wait(kEditorWaitMs));
        QCOMPARE(job.state(), State::done);
        QVERIFY(job.photo().has_value());
    }
};

QTEST_MAIN(ExportJobTest)
#include "ExportJobTest.moc"
