// SPDX-License-Identifier: MIT
// The collection view as a horizontal strip (the editor's row of looks).
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <set>

#include "platform/ui/Animation.h"
#include "platform/ui/CollectionView.h"
#include "tests/ui/InputSupport.h"

using namespace brimlux::ui;
namespace input = brimlux::ui::testing;

namespace {

// Drives a horizontal CollectionView through layout, scrolling, mouse, wheel and keyboard input,
// and checks offsets, frames, live cells and delegate calls. Each test builds its own Strip, which
// is window, data source and delegate in one, and so starts from offset 0 with an empty record.
// Expected numbers come from the layout set there: items are 84 wide and 8 apart, so item n begins
// at n * 92. The data functions supply rows to the test function of the same name.
constexpr int kItems = 33;

/// A strip of `kItems` items of 84 x 118, 8 apart, 20 points clear of its
/// right end, in a window of `size`; it records what its delegate hears.
struct Strip : CollectionViewDataSource, CollectionViewDelegate {
    QWidget window;
    // Owned by `window` as its child widget, so it is not deleted here.
    CollectionView* view;
    // Counts runs of the cell factory, not uses of a cell; a reused cell does not raise it.
    int cellsMade = 0;
    // Delegate calls in the order they came, as text, so a whole sequence can be compared at once.
    std::vector<QString> heard;

    explicit Strip(QSize size = {375, 130}) {
        window.resize(size);
        view = new CollectionView(&window);
        view->setGeometry(QRect(QPoint(), size));
        // The name has to match the one cellForItemAt asks for, and it is registered before
        // reloadData so that the factory is known when cells are first needed.
        view->registerCell(QStringLiteral("look"), [this] {
            ++cellsMade;
            return new CollectionViewCell;
        });
        FlowLayout layout;
        layout.scrollDirection = ScrollDirection::horizontal;
        layout.itemSize = {84, 118};
        layout.minimumInteritemSpacing = 8;
        layout.minimumLineSpacing = 8;
        // Left, top, right, bottom. At a height of 130 the 6 above and below leave exactly 118,
        // room for one row.
        layout.sectionInset = {0, 6, 20, 6};
        view->setLayout(layout);
        view->setDataSource(this);
        view->setDelegate(this);
        window.show();
        // The window has to be on screen, since a later check relies on the scroll bar being
        // visible.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->reloadData();
    }

    int numberOfItemsInSection(CollectionView&, int) override { return kItems; }
    CollectionViewCell* cellForItemAt(CollectionView& collectionView, IndexPath indexPath) override {
        return collectionView.dequeueReusableCell(QStringLiteral("look"), indexPath);
    }
    void didHighlightItemAt(CollectionView&, IndexPath path) override {
        heard.push_back(QStringLiteral("highlight %1").arg(path.item));
    }
    void didUnhighlightItemAt(CollectionView&, IndexPath path) override {
        heard.push_back(QStringLiteral("unhighlight %1").arg(path.item));
    }
    void didSelectItemAt(CollectionView&, IndexPath path) override {
        heard.push_back(QStringLiteral("select %1").arg(path.item));
    }

    /// Items that have a shown cell in their place, on screen or not.
    std::set<int> itemsWithCells() const {
        // This also finds hidden cells still parented to the viewport, hence the isHidden check
        // below. isHidden rather than !isVisible keeps the test to whether the cell itself was
        // hidden.
        const auto cells = view->viewport()->findChildren<CollectionViewCell*>();
        std::set<int> items;
        for (int item = 0; item < kItems; ++item) {
            // From content to viewport coordinates: item 3 begins at 276, so at an offset of 37
            // its cell is expected at x = 239.
            const QRect place = view->frameForItem(item).translated(-view->contentOffset()).toRect();
            if (std::any_of(cells.begin(), cells.end(),
                            [&](auto* cell) { return !cell->isHidden() && cell->geometry() == place; }))
                items.insert(item);
        }
        return items;
    }
    QPoint centreOf(int item) const { return view->frameForItem(item).translated(-view->contentOffset()).center().toPoint(); }
    // 33 * 84 + 32 * 8 + 20 = 3048 of content less a viewport of 375 gives 2673.
    double maximumOffset() const { return view->contentSize().width() - view->viewport()->width(); }
};

}  // namespace

class CollectionViewTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every data row, even one that stopped at a failed check, so
    // switched-off animations do not leak into the next test.
    void cleanup() { setAnimationsEnabled(true); }

    void horizontalLayoutFillsColumnsThenScrollsSideways_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("item");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<double>("contentWidth");
        // One row: 33 items, the gaps between them and the end inset.
        const double strip = kItems * 84 + (kItems - 1) * 8 + 20;
        QTest::newRow("first") << 130 << 0 << QRectF(0, 6, 84, 118) << strip;
        QTest::newRow("second") << 130 << 1 << QRectF(92, 6, 84, 118) << strip;
        QTest::newRow("last") << 130 << 32 << QRectF(32 * 92, 6, 84, 118) << strip;
        // Two rows fit in 260: columns fill top to bottom, the spare height goes between the rows.
        QTest::newRow("two rows, second item") << 260 << 1 << QRectF(0, 136, 84, 118) << 17 * 84 + 16 * 8 + 20.0;
        QTest::newRow("two rows, third item") << 260 << 2 << QRectF(92, 6, 84, 118) << 17 * 84 + 16 * 8 + 20.0;
    }
    void horizontalLayoutFillsColumnsThenScrollsSideways() {
        QFETCH(int, height);
        QFETCH(int, item);
        QFETCH(QRectF, frame);
        QFETCH(double, contentWidth);
        Strip strip({375, height});
        QCOMPARE(strip.view->frameForItem(item), frame);
        QCOMPARE(strip.view->contentSize(), QSizeF(contentWidth, height));
        // The last item stays 20 points clear of the end.
        strip.view->setContentOffset({1e9, 1e9}, false);
        QCOMPARE(strip.view->contentOffset(), QPointF(contentWidth - 375, 0));
        // The scroll bar floats along the bottom edge and follows the offset.
        auto* bar = strip.view->findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->orientation(), Qt::Horizontal);
        QCOMPARE(bar->geometry().bottom(), strip.view->viewport()->geometry().bottom());
        QCOMPARE(bar->width(), strip.view->viewport()->width());
        QCOMPARE(bar->value(), int(contentWidth - 375));
    }

    void onlyTheColumnsOnScreenAndOneEachSideHaveCells() {
        Strip strip;
        // A step of 37 shares no factor with the pitch of 92, so columns are cut at ever different
        // places. The extra step past the maximum makes the last turn ask for 2701 and so covers
        // the clamped end.
        for (int offset = 0; offset <= strip.maximumOffset() + 37; offset += 37) {
            strip.view->setContentOffset({double(offset), 0}, false);
            const auto visible = strip.view->indexPathsForVisibleItems();
            QVERIFY(!visible.empty());
            const int first = visible.front().item, last = visible.back().item;
            // The visible items must form one run without gaps.
            QCOMPARE(int(visible.size()), last - first + 1);
            std::set<int> expected;
            // One neighbour on either side, except at the ends of the strip: at offset 0 items 0
            // to 4 are visible and 0 to 5 have cells.
            for (int item = std::max(0, first - 1); item <= std::min(kItems - 1, last + 1); ++item) expected.insert(item);
            QCOMPARE(strip.itemsWithCells(), expected);
            const auto cells = strip.view->viewport()->findChildren<CollectionViewCell*>();
            // itemsWithCells ignores a shown cell that sits in no item's place; comparing the
            // plain count catches such strays and duplicates.
            QCOMPARE(int(std::count_if(cells.begin(), cells.end(), [](auto* cell) { return !cell->isHidden(); })),
                     int(expected.size()));
            for (const auto& path : visible) QVERIFY(strip.view->cellForItem(path));
        }
        // Cells were handed out again rather than made for every item.
        QVERIFY2(strip.cellsMade <= 8, qPrintable(QString::number(strip.cellsMade)));
    }

    void centeredHorizontallyCentresAsFarAsTheContentAllows_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<double>("offset");
        QTest::newRow("first (clamped at the start)") << 0 << 0.0;
        // The centre of item 16 is 16 * 92 + 42 = 1514; less half the viewport, 187.5, that gives
        // 1326.5. The same sum for item 0 is negative, hence the clamp in the row above.
        QTest::newRow("middle") << 16 << 16 * 92 + 42 - 187.5;
        QTest::newRow("last (clamped at the end)") << 32 << 3048.0 - 375;
    }
    void centeredHorizontallyCentresAsFarAsTheContentAllows() {
        QFETCH(int, item);
        QFETCH(double, offset);
        Strip strip;
        // Starts away from all three targets, so that a call that does nothing cannot pass.
        strip.view->setContentOffset({1000, 0}, false);
        // The scroll below asks for animation; with animations off it has to arrive at once, and
        // the offset can be checked without waiting.
        setAnimationsEnabled(false);
        strip.view->scrollToItem({0, item}, ScrollPosition::centeredHorizontally, true);
        // Allows for the half point in 1326.5 being rounded to a whole pixel.
        QVERIFY(std::abs(strip.view->contentOffset().x() - offset) <= 0.5);
        QCOMPARE(strip.view->contentOffset().y(), 0.0);
        // Vertical centring has nothing to do along a strip.
        strip.view->scrollToItem({0, 5}, ScrollPosition::centeredVertically, false);
        QVERIFY(std::abs(strip.view->contentOffset().x() - offset) <= 0.5);
    }

    void wheelScrollsSideways_data() {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("accepted");
        // With the usual 3 lines per notch this is 3 * 84 / 3 = 84, one item's width; reading the
        // setting keeps the test right on desktops set otherwise.
        const int notch = QApplication::wheelScrollLines() * 84 / 3;  // a line is a third of an item
        QTest::newRow("mouse wheel towards the user") << QPoint(0, -120) << QPoint() << 0 << notch << true;
        QTest::newRow("mouse wheel away from the user") << QPoint(0, 120) << QPoint() << 500 << 500 - notch << true;
        QTest::newRow("touchpad sideways") << QPoint(-90, 0) << QPoint(-30, 0) << 0 << 30 << true;
        QTest::newRow("touchpad sideways back") << QPoint(90, 0) << QPoint(30, 0) << 100 << 70 << true;
        // Only the larger axis counts: the 5 across it must not change the expected 30.
        QTest::newRow("touchpad, mostly sideways") << QPoint(-90, 15) << QPoint(-30, 5) << 0 << 30 << true;
        // The strip is already at 0 and cannot move, so the event must stay unaccepted for an
        // enclosing scroller to use.
        QTest::newRow("past the start is left to the parent") << QPoint(0, 120) << QPoint() << 0 << 0 << false;
    }
    void wheelScrollsSideways() {
        QFETCH(QPoint, angle);
        QFETCH(QPoint, pixels);
        QFETCH(int, start);
        QFETCH(int, expected);
        QFETCH(bool, accepted);
        Strip strip;
        strip.view->setContentOffset({double(start), 0}, false);
        QWidget* viewport = strip.view->viewport();
        // A mouse wheel reports only an angle and has no phase; a touchpad also sends pixels and
        // is in the middle of a scroll. The row's pixel delta decides which one is imitated.
        QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          pixels.isNull() ? Qt::NoScrollPhase : Qt::ScrollUpdate, false);
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(strip.view->contentOffset(), QPointF(expected, 0));
        QCOMPARE(wheel.isAccepted(), accepted);
    }

    void pressSelectsAndDragScrolls_data() {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("press and release") << QPoint() << 0.0 << QStringList{"highlight 2", "unhighlight 2", "select 2"};
        QTest::newRow("a wobble is still a tap")
            << QPoint(2, 1) << 0.0 << QStringList{"highlight 2", "unhighlight 2", "select 2"};
        // The press highlights the item before the movement is known; turning into a drag takes
        // the highlight back and no selection follows.
        QTest::newRow("drag left scrolls") << QPoint(-150, 0) << 150.0 << QStringList{"highlight 2", "unhighlight 2"};
        // Too far for a tap but across the strip, so it neither scrolls nor selects.
        QTest::newRow("drag up does not scroll") << QPoint(0, -40) << 0.0 << QStringList{"highlight 2", "unhighlight 2"};
    }
    void pressSelectsAndDragScrolls() {
        QFETCH(QPoint, move);
        QFETCH(double, offset);
        QFETCH(QStringList, heard);
        Strip strip;
        // Item 2 is centred at (226, 65), which leaves room for the longest drag, 150 to the left,
        // to stay inside the viewport.
        const QPoint from = strip.centreOf(2);
        input::drag(strip.view->viewport(), from, from + move);
        QCOMPARE(strip.view->contentOffset(), QPointF(offset, 0));
        QCOMPARE(QStringList(strip.heard.begin(), strip.heard.end()), heard);
        // Cells keep up with the drag.
        for (const auto& path : strip.view->indexPathsForVisibleItems())
            QCOMPARE(strip.view->cellForItem(path)->geometry(),
                     strip.view->frameForItem(path.item).translated(-strip.view->contentOffset()).toRect());
    }

    void arrowKeysMoveAlongTheStrip() {
        Strip strip;
        strip.view->setFocus();
        struct Step {
            Qt::Key key;
            int focused;
            double offset;
        };
        const double end = strip.maximumOffset();
        // The first Right only gives focus to item 0. Up and Down do nothing in a single row, and
        // steps past either end stay put. Left from the last item keeps the offset, because item
        // 31 is already fully in view.
        for (const Step& step :
             {Step{Qt::Key_Right, 0, 0}, Step{Qt::Key_Right, 1, 0}, Step{Qt::Key_Down, 1, 0}, Step{Qt::Key_Up, 1, 0},
              Step{Qt::Key_End, 32, end}, Step{Qt::Key_Left, 31, end}, Step{Qt::Key_Right, 32, end}, Step{Qt::Key_Right, 32, end},
              Step{Qt::Key_Home, 0, 0}, Step{Qt::Key_Left, 0, 0}}) {
            QTest::keyClick(strip.view, step.key);
            QCOMPARE(strip.view->focusedItem(), step.focused);
            QCOMPARE(strip.view->contentOffset(), QPointF(step.offset, 0));
        }
        // Five steps right bring the sixth item, partly hidden at first, fully into view.
        for (int i = 0; i < 5; ++i) QTest::keyClick(strip.view, Qt::Key_Right);
        QCOMPARE(strip.view->focusedItem(), 5);
        // The right edge of item 5 is at 544; the end inset of 20 is kept beside it, so the offset
        // is 544 + 20 - 375 = 189.
        QCOMPARE(strip.view->contentOffset(), QPointF(5 * 92 + 84 + 20 - 375, 0));
        QTest::keyClick(strip.view, Qt::Key_Return);
        // Only the newest entry is compared, so anything recorded before Return does not matter.
        QCOMPARE(strip.heard.back(), QStringLiteral("select 5"));
    }
};

// The moc include after this is needed because a class with Q_OBJECT is defined in a source file,
// not in a header.
QTEST_MAIN(CollectionViewTest)
#include "CollectionViewTest.moc"
