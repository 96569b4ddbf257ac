// SPDX-License-Identifier: MIT
// The editor's preview pipeline without a screen: one render at a time, the
// newest waiting request next, shown in order, and nothing after a cancel.
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "editor/PreviewPipeline.h"
#include "tests/editor/EditorSandbox.h"

using namespace brimlux;
using test::kEditorWaitMs;

class PreviewPipelineTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    void initTestCase() { test::prepareEditorTests(userFolders_); }

    void newestWaitingRequestIsNext_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<std::vector<double>>("shown");
        QTest::newRow("three requests: the first, then the newest") << false << std::vector<double>{0.1, 0.3};
        QTest::newRow("cancelled while the first renders: none") << true << std::vector<double>{};
    }
    void newestWaitingRequestIsNext() {
        QFETCH(bool, cancel);
        QFETCH(std::vector<double>, shown);
        std::vector<double> delivered;
        std::vector<uint64_t> generations;
        PreviewPipeline pipeline(std::make_shared<engine::FilterManager>(test::sharedLutManager()),
                                 [&](uint64_t generation, const PreviewPipeline::Settings& settings, imaging::BitmapPtr) {
                                     delivered.push_back(settings.intensity);
                                     generations.push_back(generation);
                                 });
        pipeline.render({engine::allFilters()[0], engine::Dust::D1, 0.5});
        QCOMPARE(pipeline.requested(), uint64_t(0));  // no photo yet: nothing asked

        // Shared with the render: a cancelled render may still be ending as the test does.
        struct Gate {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
            std::atomic<int> renders{0};
        };
        auto gate = std::make_shared<Gate>();
        // The lambda holds its own reference to the gate, so the mutex and condition stay alive
        // for a render that outlasts this function. Counting comes before the wait, which lets the
        // test see that a render has begun while it is still held.
        pipeline.setRendererForTesting([gate](const engine::Look&, engine::Dust, const imaging::Image&, double) {
            ++gate->renders;
            std::unique_lock lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
            return test::photoLike(2, 2);
        });
        std::atomic<int>& renders = gate->renders;
        pipeline.setPhoto(imaging::Image::fromBitmap(test::photoLike(40, 30)), engine::builtInLooks());
        QVERIFY(pipeline.composer());
        // The wait on the first pass makes sure 0.1 is already rendering before 0.2 is asked;
        // otherwise 0.2 could replace it. On later passes the count must still be 1, as the gate
        // is shut: 0.2 waits, then 0.3 takes its place.
        for (double intensity : {0.1, 0.2, 0.3}) {
            pipeline.render({engine::allFilters()[0], engine::Dust::D1, intensity});
            QTRY_COMPARE_WITH_TIMEOUT(renders.load(), 1, kEditorWaitMs);
        }
        if (cancel) pipeline.cancel();
        {
            // Setting the flag under the mutex keeps a renderer between its check and its sleep
            // from missing the wake-up. The gate then stays open, so the render of 0.3 passes
            // straight through.
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
        // The waiting request is rendered unless cancelled; the second never is.
        QTRY_COMPARE_WITH_TIMEOUT(renders.load(), cancel ? 1 : 2, kEditorWaitMs);
        // Expected after a cancel too, where shown() reaches 3 although nothing was delivered.
        QTRY_COMPARE_WITH_TIMEOUT(pipeline.shown(), pipeline.requested(), kEditorWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), shown.size(), kEditorWaitMs);
        QCOMPARE(pipeline.requested(), uint64_t(3));
        QCOMPARE(delivered, shown);
        // Generation 2 belonged to the replaced 0.2; the request made without a photo used no
        // number.
        if (!cancel) QCOMPARE(generations, (std::vector<uint64_t>{1, 3}));
    }
};

QTEST_MAIN(PreviewPipelineTest)
#include "PreviewPipelineTest.moc"
