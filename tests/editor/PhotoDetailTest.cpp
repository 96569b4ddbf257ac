// SPDX-License-Identifier: MIT
// The zoomed-in photo's sharp detail: the export's pixels where the photo is
// seen, the newest request alone shown, and gone with the look it was made for.
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "editor/PhotoDetail.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "tests/editor/EditorSandbox.h"

using namespace brimlux;
using engine::Dust;
using test::EditorSandbox;
using test::kEditorWaitMs;

namespace {

/// What an export of `photo` encodes, band by band as the export renders it.
imaging::Bitmap exportPixels(engine::FilterManager& manager, const engine::Look& look, Dust dust, double intensity,
                             const imaging::Image& photo) {
    const imaging::Image chain = manager.filterChain(look, dust, photo, true, intensity);
    const imaging::IRect e = photo.extent();
    imaging::Bitmap out(e.w, e.h);
    manager.context().renderBands(chain, e, 64, [&](const imaging::Bitmap& band, int firstRow) {
        for (int y = 0; y < band.height(); ++y) std::copy(band.row(y), band.row(y) + size_t(e.w) * 4, out.row(firstRow + y));
        return true;
    });
    return out;
}

/// Largest channel difference between `detail` and `whole` at the place the
/// detail covers, its top left corner at column `x`, row `y` of `whole`.
int differenceAt(const imaging::Bitmap& detail, const imaging::Bitmap& whole, int x, int y) {
    int worst = 0;
    for (int j = 0; j < detail.height(); ++j)
        for (int i = 0; i < detail.width(); ++i)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(detail.pixel(i, j)[c]) - int(whole.pixel(x + i, y + j)[c])));
    return worst;
}

}  // namespace

class PhotoDetailTest : public QObject {
    Q_OBJECT
    QTemporaryDir userFolders_;

private slots:
    void initTestCase() { test::prepareEditorTests(userFolders_); }
    void cleanup() { ui::setAnimationsEnabled(true); }

    // The detail is the export's render of that region: the chain is made for
    // the whole photo and the dither follows the photo's pixel grid, so even a
    // region starting off the dither's 8 x 8 grid has the export's bytes.
    void detailHasTheExportsPixels_data() {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<int>("dust");
        QTest::addColumn<double>("intensity");
        QTest::newRow("whole photo") << QRectF(0, 0, 1, 1) << 1 << 1.0;
        QTest::newRow("off the dither grid") << QRectF(0.3031, 0.1177, 0.2513, 0.4109) << 3 << 0.65;
        QTest::newRow("bottom right corner, no dust") << QRectF(0.81, 0.77, 0.5, 0.5) << 0 << 0.2;
        QTest::newRow("one column") << QRectF(0.5, 0, 0.001, 1) << 5 << 1.0;
    }
    void detailHasTheExportsPixels() {
        QFETCH(QRectF, region);
        QFETCH(int, dust);
        QFETCH(double, intensity);
        auto manager = std::make_shared<engine::FilterManager>(test::sharedLutManager());
        const imaging::Image photo = imaging::Image::fromBitmap(test::photoLike(517, 389, 3));
        const engine::Look look = engine::allFilters()[6];
        const imaging::Bitmap whole = exportPixels(*manager, look, Dust(dust), intensity, photo);

        PhotoDetailRequest request{look, Dust(dust), intensity, photo, region, 1.0, nullptr};
        const PhotoDetail detail = renderPhotoDetail(*manager, request);
        QVERIFY(detail);
        // Grown to whole pixels around the region asked for.
        QVERIFY(detail.region.contains(region.intersected(QRectF(0, 0, 1, 1))));
        const int x = int(std::lround(detail.region.x() * 517)), y = int(std::lround(detail.region.y() * 389));
        QCOMPARE(detail.bitmap->width(), int(std::lround(detail.region.width() * 517)));
        QCOMPARE(detail.bitmap->height(), int(std::lround(detail.region.height() * 389)));
        QCOMPARE(differenceAt(*detail.bitmap, whole, x, y), 0);
    }

    // Below the photo's resolution the detail is the photo scaled to the
    // zoom's size, then the chain: as sharp as the screen, smaller than the photo.
    void detailBelowThePhotosResolution() {
        auto manager = std::make_shared<engine::FilterManager>(test::sharedLutManager());
        const imaging::Image photo = imaging::Image::fromBitmap(test::photoLike(800, 600, 3));
        PhotoDetailRequest request{std::nullopt, Dust::D0, 1, photo, QRectF(0.25, 0.25, 0.5, 0.5), 0.5, nullptr};
        const PhotoDetail detail = renderPhotoDetail(*manager, request);
        QVERIFY(detail);
        QCOMPARE(detail.bitmap->width(), 200);
        QCOMPARE(detail.bitmap->height(), 150);
    }

    // One render at a time; of the requests made meanwhile only the newest is
    // rendered, and a cancel keeps anything asked before it off the screen.
    void newestRequestWins_data() {
        QTest::addColumn<bool>("cancelAfter");
        QTest::newRow("three requests") << false;
        QTest::newRow("cancelled while rendering") << true;
    }
    void newestRequestWins() {
        QFETCH(bool, cancelAfter);
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<int> renders{0};
        std::vector<double> delivered;
        PhotoDetailRenderer renderer(std::make_shared<engine::FilterManager>(test::sharedLutManager()),
                                     [&](const PhotoDetail& detail) { delivered.push_back(detail.scale); });
        renderer.setRendererForTesting([&](const PhotoDetailRequest& request) {
            ++renders;
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return open; });
            PhotoDetail detail;
            detail.bitmap = test::photoLike(2, 2);
            detail.scale = request.scale;
            return detail;
        });
        auto ask = [&](double scale) {
            PhotoDetailRequest request;
            request.scale = scale;
            renderer.request(request);
        };
        ask(0.1);
        QTRY_COMPARE_WITH_TIMEOUT(renders.load(), 1, kEditorWaitMs);
        ask(0.2);
        ask(0.3);
        if (cancelAfter) renderer.cancel();
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
        QTRY_VERIFY_WITH_TIMEOUT(!renderer.busy(), kEditorWaitMs);
        QCOMPARE(renders.load(), cancelAfter ? 1 : 2);
        QCOMPARE(delivered, cancelAfter ? std::vector<double>{} : std::vector<double>{0.3});
    }

    // Zoomed to the photo's own resolution, the screen shows the export's
    // pixels where the photo is seen (an upscaled preview differs by many
    // levels); a change of look, dust or strength takes the detail away with
    // its preview, and the new one is of the new look.
    void zoomedPhotoShowsTheExportsPixels_data() {
        QTest::addColumn<int>("photoWidth");
        QTest::addColumn<QPointF>("pan");
        QTest::newRow("centred") << 800 << QPointF();
        QTest::newRow("part of a large photo, panned") << 1600 << QPointF(333, 217);
    }
    void zoomedPhotoShowsTheExportsPixels() {
        QFETCH(int, photoWidth);
        QFETCH(QPointF, pan);
        ui::setAnimationsEnabled(false);
        test::EditorSandboxOptions options;
        options.photoWidth = photoWidth;
        options.photoHeight = photoWidth * 3 / 4;
        EditorSandbox sandbox(options);
        FiltersViewController* editor = sandbox.openEditor();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->originalFullSizePhotoCI().empty(), kEditorWaitMs);
        QSignalSpy previews(editor, &FiltersViewController::previewShown);
        editor->didSelectItemAt(*editor->filtersCollectionView(), {0, 4});
        QVERIFY(previews.wait(kEditorWaitMs));
        // The photo's pixels one to one on the screen: twice the half-size preview.
        ui::ScrollView& view = *editor->photoZoomScrollView();
        view.setZoomScale(double(photoWidth) / editor->originalImage()->width() / editor->devicePixelRatioF());
        view.setContentOffset(view.contentOffset() + pan);

        // A fitted photo larger than its preview gets a detail of its own
        // first: the one looked at is the zoom's, its photo's pixels one to one.
        auto zoomsDetailShown = [&] {
            const QImage& detail = editor->photoImageView()->detail();
            const QRectF region = editor->photoImageView()->detailRegion();
            return !detail.isNull() && std::abs(detail.width() - region.width() * photoWidth) <= 1;
        };
        auto checkShown = [&](const char* step) {
            QVERIFY2(QTest::qWaitFor(zoomsDetailShown, kEditorWaitMs), step);
            ui::ImageView& photoView = *editor->photoImageView();
            const imaging::Bitmap whole = exportPixels(*editor->filterManager(), editor->activeFilter(), editor->currentDust(),
                                                       editor->previousIntensity() / 100.0, editor->originalFullSizePhotoCI());
            QCOMPARE(photoView.width(), whole.width());
            // Where the photo is seen, the screen has the export's pixels.
            const QRect seen = photoView.geometry().intersected(view.rect()).translated(-photoView.pos());
            const QImage screen = photoView.grab(seen).toImage().convertToFormat(QImage::Format_RGBA8888);
            int worst = 0;
            for (int y = 0; y < screen.height(); ++y)
                for (int x = 0; x < screen.width(); ++x)
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(int(screen.constScanLine(y)[4 * x + c]) -
                                                         int(whole.pixel(seen.x() + x, seen.y() + y)[c])));
            QVERIFY2(worst == 0, qPrintable(QStringLiteral("%1: %2 levels off the export").arg(step).arg(worst)));
            // and the detail covers all of it.
            const QRectF region = photoView.detailRegion();
            QVERIFY2(QRectF(region.x() * whole.width(), region.y() * whole.height(), region.width() * whole.width(),
                            region.height() * whole.height())
                         .contains(QRectF(seen)),
                     step);
        };
        checkShown("first look");
        if (QTest::currentTestFailed()) return;

        struct Change {
            const char* name;
            std::function<void()> make;
        };
        const std::vector<Change> changes{
            {"another look",
             [&] {
                 editor->didSelectItemAt(*editor->filtersCollectionView(), {0, 11});
             }},
            {"next dust", [&] { editor->stepDust(+1); }},
            {"strength",
             [&] {
                 editor->perform(EditorAction::openStrength);
                 editor->perform(EditorAction::strengthDownMore);
             }},
        };
        for (const Change& change : changes) {
            bool detailGoneWithPreview = false;
            bool detailAskedWithPreview = false;
            const uint64_t detailsAsked = editor->photoDetailRequests();
            auto connection = connect(editor, &FiltersViewController::previewShown, this, [&] {
                detailGoneWithPreview = editor->photoImageView()->detail().isNull();
                // The photo is soft until its detail comes: no waiting as for a pan.
                detailAskedWithPreview = editor->photoDetailRequests() > detailsAsked;
            });
            change.make();
            QVERIFY2(previews.wait(kEditorWaitMs), change.name);
            disconnect(connection);
            QVERIFY2(detailGoneWithPreview, change.name);
            QVERIFY2(detailAskedWithPreview, change.name);
            checkShown(change.name);
            if (QTest::currentTestFailed()) return;
        }
    }
};

QTEST_MAIN(PhotoDetailTest)
#include "PhotoDetailTest.moc"
