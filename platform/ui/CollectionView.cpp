// SPDX-License-Identifier: MIT
#include "platform/ui/CollectionView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/ui/Animation.h"

namespace brimlux::ui {
namespace {

// Also the time performBatchUpdates() waits before it calls its completion, so the two stay in
// step.
constexpr int kMoveAnimationMs = 250;
constexpr int kScrollAnimationMs = 300;

/// The ring around the item the arrow keys are on.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* parent) : QWidget(parent) {
        // The ring lies over the cells, so without this it would swallow clicks meant for the item
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        // The 3 pixel pen is centred on its path; insetting by 1.5 keeps the whole stroke inside
        // the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
};

}  // namespace

// The changes collected during one performBatchUpdates() call. Deleted items and the first half of
// a move use the numbering before the batch; inserted and reloaded items and the second half of a
// move use the numbering after it.
struct CollectionView::Batch {
    int countBefore = 0;
    std::vector<int> deleted, inserted, reloaded;
    std::vector<std::pair<int, int>> moves;
};

CollectionView::CollectionView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar beside the items would take width from them and drop a
    // column; ours floats over their right edge (a strip's over its bottom
    // edge) and mirrors the real one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlayScrollBar_ = new QScrollBar(Qt::Vertical, this);
    overlayScrollBar_->setObjectName(QStringLiteral("overlayScrollBar"));
    overlayScrollBar_->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
                       "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0 2px 2px 2px; }"
                       "QScrollBar::handle { background: rgba(200, 200, 200, 110); border-radius: 3px; }"
                       "QScrollBar::handle:vertical { min-height: 36px; }"
                       "QScrollBar::handle:horizontal { min-width: 36px; }"
                       "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: rgba(230, 230, 230, 170); }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    // Both native bars are connected once, and the handlers ask scrollBar() at the time of the
    // signal, so a change of direction needs no reconnecting.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(bar, &QScrollBar::rangeChanged, overlayScrollBar_, [this, bar](int minimum, int maximum) {
            if (bar != scrollBar()) return;
            overlayScrollBar_->setRange(minimum, maximum);
            overlayScrollBar_->setVisible(maximum > minimum);
        });
        connect(bar, &QScrollBar::valueChanged, overlayScrollBar_, [this, bar](int value) {
            if (bar == scrollBar()) overlayScrollBar_->setValue(value);
        });
    }
    // The other half of the mirroring. setValue() emits valueChanged only on a real change, so the
    // two bars do not call each other endlessly.
    connect(overlayScrollBar_, &QScrollBar::valueChanged, this, [this](int value) { scrollBar()->setValue(value); });
    overlayScrollBar_->hide();
    setFrameShape(QFrame::NoFrame);
    // Move events then arrive only while a button is held, which viewportEvent() relies on when it
    // measures the distance from the press.
    viewport()->setMouseTracking(false);
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    // A child of the viewport like the cells, so both share one coordinate system.
    focusRing_ = new FocusRing(viewport());
    focusRing_->setObjectName(QStringLiteral("focusRing"));
}

CollectionView::~CollectionView() = default;

void CollectionView::setItemSize(QSizeF size) {
    FlowLayout layout = layout_;
    layout.itemSize = size;
    setLayout(layout);
}

void CollectionView::setLayout(const FlowLayout& layout) {
    // Compared before layout_ is overwritten, since afterwards the old direction is lost.
    const bool turned = layout.scrollDirection != layout_.scrollDirection;
    layout_ = layout;
    if (turned) applyScrollDirection();
    // The range comes before the cells: a smaller range can pull the offset back, and cells are
    // placed from the offset.
    updateScrollRange();
    layoutCells();  // every cell changes size
}

void CollectionView::applyScrollDirection() {
    // A running scroll animation is tied to the bar of the old direction and would go on moving
    // it.
    if (scrollAnimation_) scrollAnimation_->stop();
    // The bar of the old direction goes back to the start and stays there.
    QScrollBar* idle = isHorizontal() ? verticalScrollBar() : horizontalScrollBar();
    idle->setRange(0, 0);
    overlayScrollBar_->setOrientation(isHorizontal() ? Qt::Horizontal : Qt::Vertical);
    placeOverlayScrollBar();
}

QScrollBar* CollectionView::scrollBar() const { return isHorizontal() ? horizontalScrollBar() : verticalScrollBar(); }

// Registering an identifier again replaces its factory; cells already made by the old one stay in
// use and in the pool.
void CollectionView::registerCell(const QString& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

// Hands out a pooled cell, the most recently recycled first, or has the factory make one. The cell
// leaves the pool here; layoutCells() records it in visible_ and recycle() brings it back.
CollectionViewCell* CollectionView::dequeueReusableCell(const QString& reuseIdentifier, IndexPath) {
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        CollectionViewCell* cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = factories_.find(reuseIdentifier);
    Q_ASSERT_X(factory != factories_.end(), "CollectionView", "no cell registered for this identifier");
    CollectionViewCell* cell = factory->second();
    // Remembered so that recycle() can find the pool the cell belongs to.
    cell->reuseIdentifier_ = reuseIdentifier;
    // Clicks that a cell's views do not take reach the viewport, which tells
    // highlight, selection and scrolling apart.
    cell->setParent(viewport());
    return cell;
}

// How many items fit across the scroll direction: columns in a grid, rows in a strip. The result
// is at least 1, which the code dividing by it depends on.
int CollectionView::itemsPerLine() const {
    const QMarginsF& inset = layout_.sectionInset;
    const double available =
        isHorizontal() ? viewport()->height() - inset.top() - inset.bottom() : viewport()->width() - inset.left() - inset.right();
    // In a strip the line spacing separates items within a column and the interitem spacing
    // separates the columns. lineStep() and contentLength() use the same pairing, so the three
    // have to change together.
    const double spacing = isHorizontal() ? layout_.minimumLineSpacing : layout_.minimumInteritemSpacing;
    const double step = (isHorizontal() ? layout_.itemSize.height() : layout_.itemSize.width()) + spacing;
    if (step <= 0) return 1;
    // n items need only n - 1 gaps, so one spacing is added before dividing: 320 available with
    // items of 100 and a spacing of 10 gives 330 / 110 = 3. The small addend keeps an exact fit
    // from being rounded down to one item fewer.
    return std::max(1, int(std::floor((available + spacing) / step + 1e-6)));
}

// Distance from the start of one line to the start of the next along the scroll direction.
double CollectionView::lineStep() const {
    return isHorizontal() ? layout_.itemSize.width() + layout_.minimumInteritemSpacing
                          : layout_.itemSize.height() + layout_.minimumLineSpacing;
}

int CollectionView::viewportLength() const { return isHorizontal() ? viewport()->width() : viewport()->height(); }

QRectF CollectionView::frameForItem(int item) const {
    const int n = itemsPerLine();
    const QMarginsF& inset = layout_.sectionInset;
    const QSizeF size = layout_.itemSize;
    const int line = item / n, place = item % n;
    // Like a flow layout, spread what is left over between the items of a full line.
    if (isHorizontal()) {
        const double available = viewport()->height() - inset.top() - inset.bottom();
        const double spacing = n > 1 ? (available - n * size.height()) / (n - 1) : 0;
        return {inset.left() + line * lineStep(), inset.top() + place * (size.height() + spacing), size.width(), size.height()};
    }
    const double available = viewport()->width() - inset.left() - inset.right();
    // A single item per line has no gap to widen, and the test also avoids dividing by zero; the
    // item then sits at the leading inset.
    const double spacing = n > 1 ? (available - n * size.width()) / (n - 1) : 0;
    return {inset.left() + place * (size.width() + spacing), inset.top() + line * lineStep(), size.width(), size.height()};
}

QRect CollectionView::viewportFrame(int item) const { return frameForItem(item).translated(-contentOffset()).toRect(); }

double CollectionView::contentLength() const {
    const QMarginsF& inset = layout_.sectionInset;
    const double insets = isHorizontal() ? inset.left() + inset.right() : inset.top() + inset.bottom();
    if (itemCount_ == 0) return insets;
    // Rounds up to whole lines: 7 items at 3 per line make (7 + 2) / 3 = 3 lines. lineStep()
    // counts a spacing after the last line too, which the return below takes off again.
    const int lines = (itemCount_ + itemsPerLine() - 1) / itemsPerLine();
    const double spacing = isHorizontal() ? layout_.minimumInteritemSpacing : layout_.minimumLineSpacing;
    return insets + lines * lineStep() - spacing;
}

QSizeF CollectionView::contentSize() const {
    return isHorizontal() ? QSizeF(contentLength(), viewport()->height()) : QSizeF(viewport()->width(), contentLength());
}

// Has to run after a change to the item count, the layout or the viewport size. The overlay bar
// gets its range through rangeChanged, but no such signal is connected for the steps, so they are
// copied by hand.
void CollectionView::updateScrollRange() {
    QScrollBar* bar = scrollBar();
    // Rounded up so that the last fraction of a pixel can be reached: content of 320.4 in a
    // viewport of 300 gives a range of 21.
    const int range = std::max(0, int(std::ceil(contentLength())) - viewportLength());
    bar->setRange(0, range);
    bar->setPageStep(viewportLength());
    const double itemLength = isHorizontal() ? layout_.itemSize.width() : layout_.itemSize.height();
    bar->setSingleStep(std::max(1, int(itemLength / 3)));
    overlayScrollBar_->setPageStep(bar->pageStep());
    overlayScrollBar_->setSingleStep(bar->singleStep());
}

void CollectionView::placeOverlayScrollBar() {
    // QRect's right() and bottom() are the last pixel inside the area, so starting 9 before them
    // makes a 10 pixel bar end flush with the edge.
    const QRect area = viewport()->geometry();
    if (isHorizontal())
        overlayScrollBar_->setGeometry(area.left(), area.bottom() - 9, area.width(), 10);
    else
        overlayScrollBar_->setGeometry(area.right() - 9, area.top(), 10, area.height());
    overlayScrollBar_->raise();
}

QPointF CollectionView::contentOffset() const {
    const double value = scrollBar()->value();
    return isHorizontal() ? QPointF(value, 0) : QPointF(0, value);
}

void CollectionView::setContentOffset(QPointF offset, bool animated) {
    // Stopped even for a jump without animation, since the next tick of the old one would undo it.
    if (scrollAnimation_) scrollAnimation_->stop();
    QScrollBar* bar = scrollBar();
    // An offset beyond the content lands on the nearer end, so callers such as scrollToItem() need
    // not check the limits.
    const int target = std::clamp(int(std::lround(isHorizontal() ? offset.x() : offset.y())), 0, bar->maximum());
    if (!animated || !animationsEnabled() || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setDuration(kScrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Moving the real bar makes each step run through scrollContentsBy() and layoutCells(), so
    // cells are prepared along the way.
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    scrollAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Ignores an index out of range. A centred position acts only when it matches the scroll
// direction; nearest scrolls no further than needed and not at all when the item and its insets
// are in view.
void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated) {
    if (indexPath.item < 0 || indexPath.item >= itemCount_) return;
    const QRectF frame = frameForItem(indexPath.item);
    const QMarginsF& inset = layout_.sectionInset;
    const QPointF offset = contentOffset();
    switch (position) {
        case ScrollPosition::centeredHorizontally:
            if (isHorizontal()) setContentOffset({frame.center().x() - viewport()->width() / 2.0, 0}, animated);
            return;
        case ScrollPosition::centeredVertically:
            if (!isHorizontal()) setContentOffset({0, frame.center().y() - viewport()->height() / 2.0}, animated);
            return;
        case ScrollPosition::nearest: break;
    }
    if (isHorizontal()) {
        const double left = offset.x(), right = left + viewport()->width();
        if (frame.left() - inset.left() < left)
            setContentOffset({frame.left() - inset.left(), 0}, animated);
        else if (frame.right() + inset.right() > right)
            setContentOffset({frame.right() + inset.right() - viewport()->width(), 0}, animated);
        return;
    }
    const double top = offset.y(), bottom = top + viewport()->height();
    // The section inset is counted in, so going to the first item returns to the very start: with
    // a top inset of 12 its frame begins at 12, and the target is 0. At the other edge, a frame
    // ending at 330 with an inset of 10 in a viewport of 300 gives an offset of 40.
    if (frame.top() - inset.top() < top)
        setContentOffset({0, frame.top() - inset.top()}, animated);
    else if (frame.bottom() + inset.bottom() > bottom)
        setContentOffset({0, frame.bottom() + inset.bottom() - viewport()->height()}, animated);
}

void CollectionView::endHighlight() {
    const int item = highlighted_;
    // Cleared before the delegate is told, so a delegate that reloads from within the call does
    // not get a second notice for the same item.
    highlighted_ = -1;
    if (item >= 0 && delegate_) delegate_->didUnhighlightItemAt(*this, {0, item});
}

void CollectionView::reloadData() {
    endHighlight();
    // The cells go to the pool first, so the layout below can fill them again instead of making
    // new ones.
    for (auto& [item, cell] : visible_) recycle(cell);
    visible_.clear();
    // The view works from this stored count until the next reload or batch. A missing data source
    // or a negative answer counts as empty.
    itemCount_ = dataSource_ ? std::max(0, dataSource_->numberOfItemsInSection(*this, 0)) : 0;
    // Moves focus to the last item when the old index no longer exists, and to -1 when there are
    // no items.
    if (focusedItem_ >= itemCount_) focusedItem_ = itemCount_ - 1;
    updateScrollRange();
    layoutCells();
    emit didReloadData();
}

void CollectionView::recycle(CollectionViewCell* cell) {
    // A glide left running would go on moving the cell after it has been given to another item.
    // Only direct children are searched, so animations deeper inside the cell are left alone.
    if (auto animation = cell->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly)) animation->stop();
    // The cell stays a hidden child of the viewport while it waits in the pool.
    cell->hide();
    pool_[cell->reuseIdentifier_].push_back(cell);
}

// Brings the cells in line with the current offset, layout and item count: those outside the
// wanted range are recycled, the rest are placed and missing ones are requested. Scrolling,
// resizing, reloading, batches and focus changes all end up here, so it must stay cheap when
// little has changed.
void CollectionView::layoutCells() {
    if (!dataSource_ || itemCount_ == 0) {
        for (auto& [item, cell] : visible_) recycle(cell);
        visible_.clear();
        focusRing_->hide();
        return;
    }
    const int n = itemsPerLine();
    const double step = lineStep();
    const double start =
        isHorizontal() ? contentOffset().x() - layout_.sectionInset.left() : contentOffset().y() - layout_.sectionInset.top();
    const double itemLength = isHorizontal() ? layout_.itemSize.width() : layout_.itemSize.height();
    // The lines that show part of an item, and one beyond each edge, so a slow
    // scroll never shows an empty slot.
    const int firstShown = std::max(0, int(std::floor((start - itemLength) / step)) + 1);
    const int lastShown = int(std::ceil((start + viewportLength()) / step)) - 1;
    const int first = std::min(itemCount_, std::max(0, firstShown - 1) * n);
    const int last = std::min(itemCount_, (lastShown + 2) * n);

    // Recycling comes before placing, so cells that scrolled out on one side can be reused on the
    // other in the same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first < first || it->first >= last) {
            // The press ends when its item scrolls out of the prepared range, while the cell still
            // belongs to that item.
            if (it->first == highlighted_) endHighlight();
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    // Lines in view first, then the margin line before them: what the user
    // sees asks for its thumbnails first.
    const int firstVisible = std::max(first, std::min(last, firstShown * n));
    auto place = [this](int item) {
        const QRect frame = viewportFrame(item);
        auto found = visible_.find(item);
        if (found != visible_.end()) {
            CollectionViewCell* cell = found->second;
            // A cell gliding to its new place glides to where that place is now.
            if (auto* running = cell->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
                running->setEndValue(frame);
            else
                cell->setGeometry(frame);
            return;
        }
        CollectionViewCell* cell = dataSource_->cellForItemAt(*this, {0, item});
        // Without a cell the slot stays empty and is not recorded, so the next layout asks for it
        // again.
        if (!cell) return;
        // Placed before it is shown, so a reused cell does not flash at its former position.
        cell->setGeometry(frame);
        cell->show();
        visible_[item] = cell;
    };
    for (int item = firstVisible; item < last; ++item) place(item);
    for (int item = first; item < firstVisible; ++item) place(item);
    if (focusedItem_ >= 0 && focusedItem_ < itemCount_ && hasFocus()) {
        // Three pixels larger on each side, the width of the ring's stroke, so the ring runs
        // around the item and not over it.
        focusRing_->setGeometry(viewportFrame(focusedItem_).adjusted(-3, -3, 3, 3));
        // Cells created later are stacked above older siblings and would cover the ring.
        focusRing_->raise();
        focusRing_->show();
    } else {
        focusRing_->hide();
    }
}

// Returns nullptr both for an item without a cell and for one whose cell lies outside the
// viewport. The cell's actual geometry decides, so during a glide it is the place where the cell
// is drawn at that moment.
CollectionViewCell* CollectionView::cellForItem(IndexPath indexPath) const {
    auto found = visible_.find(indexPath.item);
    if (found == visible_.end()) return nullptr;
    // Cells in the margin rows exist but are not on screen.
    const QRect frame = found->second->geometry();
    return frame.intersects(viewport()->rect()) ? found->second : nullptr;
}

// Unlike indexPathsForVisibleItems(), this includes the margin lines prepared beyond the edges.
// Items come in ascending order, as the map keeps them.
std::vector<IndexPath> CollectionView::indexPathsForPreparedItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [item, cell] : visible_) paths.push_back({0, item});
    return paths;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [item, cell] : visible_)
        if (cell->geometry().intersects(viewport()->rect())) paths.push_back({0, item});
    return paths;
}

void CollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    placeOverlayScrollBar();
    updateScrollRange();
    layoutCells();
}

// The distances are not used: cells are placed from the absolute offset, so no rounding error
// builds up while scrolling.
void CollectionView::scrollContentsBy(int, int) { layoutCells(); }

// ---- batch updates

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // The batch exists just while updates() runs, which is what the insert, delete, reload and
    // move calls assert. By the time updates() returns, the data source has to answer with the new
    // item count, because applyBatch() then asks for it.
    batch_ = std::make_unique<Batch>();
    batch_->countBefore = itemCount_;
    if (updates) updates();
    // Moved out before it is applied, so a change requested from a callback during applyBatch() is
    // not added to a batch already being worked on.
    auto batch = std::move(batch_);
    applyBatch(*batch);
    // Runs after the length of the glide and passes true even if the batch fell back to a reload.
    // The view is the timer's context, so the callback is dropped if the view is destroyed first.
    if (completion) QTimer::singleShot(kMoveAnimationMs, this, [completion = std::move(completion)] { completion(true); });
}

// Like its siblings below, this only notes the index. Nothing changes on screen until the whole
// batch is known, so the order of the calls within it does not matter.
void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths) {
    Q_ASSERT_X(batch_, "CollectionView", "deleteItems outside performBatchUpdates");
    if (!batch_) return;
    for (const auto& path : indexPaths) batch_->deleted.push_back(path.item);
}
void CollectionView::insertItems(const std::vector<IndexPath>& indexPaths) {
    Q_ASSERT_X(batch_, "CollectionView", "insertItems outside performBatchUpdates");
    if (!batch_) return;
    for (const auto& path : indexPaths) batch_->inserted.push_back(path.item);
}
void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths) {
    Q_ASSERT_X(batch_, "CollectionView", "reloadItems outside performBatchUpdates");
    if (!batch_) return;
    for (const auto& path : indexPaths) batch_->reloaded.push_back(path.item);
}
void CollectionView::moveItem(IndexPath from, IndexPath to) {
    Q_ASSERT_X(batch_, "CollectionView", "moveItem outside performBatchUpdates");
    if (!batch_) return;
    batch_->moves.emplace_back(from.item, to.item);
}

// Matches old items to new ones, checks that the numbers add up, carries surviving cells over to
// their new index and lets them glide there. With 5 items, deleting 1 and inserting at 0 gives
// newToOld = {-1, 0, 2, 3, 4}, where -1 stands for an item that needs a cell from the data source.
void CollectionView::applyBatch(Batch& batch) {
    // The pressed item may move or go; the press no longer means it.
    endHighlight();
    const int before = batch.countBefore;
    const int after = dataSource_ ? std::max(0, dataSource_->numberOfItemsInSection(*this, 0)) : 0;
    std::vector<char> oldTaken(size_t(before), 0), newTaken(size_t(after), 0);
    std::vector<int> newToOld(size_t(after), -1);
    bool consistent = true;
    auto takeOld = [&](int index) {
        // An index may be claimed once: one out of range, deleted twice, or both deleted and moved
        // makes the batch inconsistent.
        if (index < 0 || index >= before || oldTaken[size_t(index)]) return consistent = false;
        oldTaken[size_t(index)] = 1;
        return true;
    };
    auto takeNew = [&](int index) {
        if (index < 0 || index >= after || newTaken[size_t(index)]) return consistent = false;
        newTaken[size_t(index)] = 1;
        return true;
    };
    for (int index : batch.deleted) takeOld(index);
    for (int index : batch.inserted) takeNew(index);
    for (auto [from, to] : batch.moves)
        if (takeOld(from) && takeNew(to)) newToOld[size_t(to)] = from;
    if (consistent) {
        // What is neither deleted, inserted nor moved keeps its order.
        int old = 0;
        for (int index = 0; index < after; ++index) {
            if (newTaken[size_t(index)]) continue;
            while (old < before && oldTaken[size_t(old)]) ++old;
            // A new slot is left over with no old item to fill it, so the data source grew by more
            // than the batch declared.
            if (old >= before) {
                consistent = false;
                break;
            }
            newToOld[size_t(index)] = old++;
        }
        while (consistent && old < before && oldTaken[size_t(old)]) ++old;
        // Old items left over mean the opposite. With 5 items before and after, one insertion and
        // no deletion, slots 1 to 4 take old items 0 to 3 and item 4 has nowhere to go.
        if (old != before) consistent = false;
    }
    for (int index : batch.reloaded)
        if (index < 0 || index >= after) consistent = false;
    if (!consistent) {
        qWarning(
            "CollectionView: a batch update of %d -> %d items does not add up (%zu deleted, %zu inserted, %zu moved); reloading",
            before, after, batch.deleted.size(), batch.inserted.size(), batch.moves.size());
        // The view then still matches the data source, but without a glide, and didReloadData is
        // emitted in place of didPerformBatchUpdates.
        reloadData();
        return;
    }
    // Cutting the link to the old item makes its cell go to the pool, so the layout asks the data
    // source for that item again. This has to follow the matching above, which still counts the
    // item as one that stayed.
    for (int index : batch.reloaded) newToOld[size_t(index)] = -1;

    // The same mapping read the other way, for the cells and the focus, which are known by their
    // old index. Here -1 means the item is gone or reloaded.
    std::vector<int> oldToNew(size_t(before), -1);
    for (int index = 0; index < after; ++index)
        if (newToOld[size_t(index)] >= 0) oldToNew[size_t(newToOld[size_t(index)])] = index;

    std::map<int, CollectionViewCell*> kept;
    std::map<CollectionViewCell*, QRect> startFrames;
    for (auto& [item, cell] : visible_) {
        const int to = oldToNew[size_t(item)];
        if (to < 0) {
            recycle(cell);
        } else {
            // A surviving cell is filed under its new index without asking the data source, so its
            // content is not refreshed; that takes a reload of the item.
            kept[to] = cell;
            // The geometry at this moment, even halfway through an earlier glide, so the next one
            // sets off without a jump.
            startFrames[cell] = cell->geometry();
        }
    }
    visible_ = std::move(kept);
    // Focus follows its item to the new index. If the item was deleted, the index stays and so
    // points at whatever took its place, limited to the last item below.
    if (focusedItem_ >= 0 && focusedItem_ < before && oldToNew[size_t(focusedItem_)] >= 0)
        focusedItem_ = oldToNew[size_t(focusedItem_)];
    focusedItem_ = std::min(focusedItem_, after - 1);
    // The count has to be in place before the range and the cells, as both are worked out from it.
    itemCount_ = after;
    updateScrollRange();
    layoutCells();

    // Items that stayed glide to their new places.
    for (auto& [item, cell] : visible_) {
        auto start = startFrames.find(cell);
        // A cell that was not carried over has no start frame and simply appears in its place.
        if (start == startFrames.end()) continue;
        const QRect end = viewportFrame(item);
        if (start->second == end) continue;
        // Made a direct child of the cell because recycle() and layoutCells() look for it there,
        // to stop it or to redirect it.
        auto* animation = new QPropertyAnimation(cell, "geometry", cell);
        animation->setStartValue(start->second);
        animation->setEndValue(end);
        animation->setDuration(kMoveAnimationMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    emit didPerformBatchUpdates();
}

// ---- touches, clicks and keys

int CollectionView::itemAt(QPoint viewportPoint) const {
    // Tested against layout frames and not cell geometry, so a gliding item is hit at its
    // destination. A point in a gap between items gives -1.
    const QPointF content = QPointF(viewportPoint) + contentOffset();
    for (const auto& [item, cell] : visible_)
        if (frameForItem(item).contains(content)) return item;
    return -1;
}

bool CollectionView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            pressPoint_ = mouse->position().toPoint();
            pressMoved_ = false;
            pressOffset_ = scrollBar()->value();
            // Dragging with a real mouse pans a strip by hand; touch scrolling is left to the
            // QScroller on the viewport.
            mousePanning_ = isHorizontal() && mouse->deviceType() == QInputDevice::DeviceType::Mouse;
            highlighted_ = itemAt(pressPoint_);
            if (highlighted_ >= 0 && delegate_) delegate_->didHighlightItemAt(*this, {0, highlighted_});
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint moved = mouse->position().toPoint() - pressPoint_;
            // Below the drag distance a slight tremble still counts as a click. Once passed, the
            // press can no longer select, even if the pointer returns.
            if (!pressMoved_ && moved.manhattanLength() > QApplication::startDragDistance()) {
                // The finger is scrolling, not tapping.
                pressMoved_ = true;
                endHighlight();
                // Otherwise the animation and the pointer would both be moving the bar.
                if (mousePanning_ && scrollAnimation_) scrollAnimation_->stop();
            }
            // The value is worked out from the offset at the press, not from the last move, so it
            // stays true to the pointer even after hitting an end: pressed at offset 200 and
            // dragged 30 to the left, the strip stands at 230.
            if (mousePanning_ && pressMoved_) {
                // The strip follows the pointer, as it follows a finger.
                scrollBar()->setValue(pressOffset_ - moved.x());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            mousePanning_ = false;
            const int item = highlighted_;
            highlighted_ = -1;
            // Nothing to finish: the press hit no item, or its highlight ended through scrolling,
            // a reload or a batch.
            if (item < 0) break;
            if (delegate_) delegate_->didUnhighlightItemAt(*this, {0, item});
            // Selects when the pointer stayed within the drag distance and is released over the
            // item it pressed. Focus moves first, so the delegate already finds it on the selected
            // item.
            if (!pressMoved_ && itemAt(mouse->position().toPoint()) == item) {
                setFocusedItem(item);
                if (delegate_) delegate_->didSelectItemAt(*this, {0, item});
            }
            return true;
        }
        case QEvent::Wheel:
            // A vertical grid leaves the wheel to QAbstractScrollArea; a strip handles it here, so
            // that a vertical wheel moves it too.
            if (!isHorizontal()) break;
            scrollWheel(static_cast<QWheelEvent*>(event));
            return event->isAccepted();
        case QEvent::FocusIn:
        // Whether the ring shows depends on hasFocus(), which layoutCells() checks.
        case QEvent::FocusOut: layoutCells(); break;
        default: break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CollectionView::setFocusedItem(int item) {
    // The limits are applied here, so key handling can pass an index beyond either end and still
    // reach the first or last item. An empty view has focus at -1.
    focusedItem_ = itemCount_ == 0 ? -1 : std::clamp(item, 0, itemCount_ - 1);
    if (focusedItem_ >= 0) scrollToItem({0, focusedItem_}, false);
    // Needed even after scrolling: when the item was already in view the offset does not change,
    // and nothing else would move the ring.
    layoutCells();
}

void CollectionView::scrollWheel(QWheelEvent* event) {
    QScrollBar* bar = scrollBar();
    // A plain mouse has only a vertical wheel, so along a strip either axis scrolls it.
    auto dominant = [](QPoint delta) { return std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y(); };
    // Pixel distances are used as they come when the device supplies them. Otherwise a notch is
    // 120 units: with 3 lines per notch and a single step of 33, one notch scrolls 99 pixels.
    const double delta = !event->pixelDelta().isNull()
                             ? dominant(event->pixelDelta())
                             : dominant(event->angleDelta()) / 120.0 * QApplication::wheelScrollLines() * bar->singleStep();
    const int before = bar->value();
    if (delta != 0 && scrollAnimation_) scrollAnimation_->stop();
    // A positive delta leads back towards the start. The bar limits the value itself, so comparing
    // it with the earlier one tells whether the strip moved at all.
    bar->setValue(before - int(std::lround(delta)));
    // At an end the wheel is left to whatever holds the strip.
    event->setAccepted(bar->value() != before);
}

void CollectionView::keyPressEvent(QKeyEvent* event) {
    const int n = itemsPerLine();
    const int current = focusedItem_ < 0 ? 0 : focusedItem_;
    // Counts whole line steps in the viewport: 300 / 110 gives 2 lines, so with 3 items per line a
    // page key moves by 6. At least one line, so the key still does something when a line is
    // longer than the viewport.
    const int linesPerPage = std::max(1, int(viewportLength() / lineStep()));
    // Arrows go to the neighbour on screen: side by side is the next item of a
    // row but the next column of a strip; one above the other is the next row
    // of a grid but the next item within a strip's column.
    const int sideways = isHorizontal() ? n : 1;
    const int upDown = isHorizontal() ? 1 : n;
    // With nothing focused yet, the first step lands on item 0 whatever its direction.
    auto step = [&](int delta) { setFocusedItem(focusedItem_ < 0 ? 0 : current + delta); };
    switch (event->key()) {
        case Qt::Key_Left: step(-sideways); return;
        case Qt::Key_Right: step(sideways); return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int delta = event->key() == Qt::Key_Up ? -upDown : upDown;
            // In a strip with 3 items per column, Down from item 5 would give 6, which belongs to
            // column 2 and not column 1; the key is then ignored and left to the parent widget.
            const int target = current + delta;
            // A strip's column is all there is above and below; one row has nothing there.
            if (isHorizontal() && (focusedItem_ < 0 || target < 0 || target >= itemCount_ || target / n != current / n))
                return event->ignore();
            // In a grid setFocusedItem() limits the target: with 7 items in rows of 3, Down from
            // item 5 asks for 8 and ends on 6.
            step(delta);
            return;
        }
        case Qt::Key_PageUp: setFocusedItem(current - n * linesPerPage); return;
        case Qt::Key_PageDown: setFocusedItem(current + n * linesPerPage); return;
        case Qt::Key_Home: setFocusedItem(0); return;
        case Qt::Key_End: setFocusedItem(itemCount_ - 1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Selects as a click does, but without any highlight calls, and does nothing while no
            // item has focus.
            if (focusedItem_ >= 0 && delegate_) delegate_->didSelectItemAt(*this, {0, focusedItem_});
            return;
        default: QAbstractScrollArea::keyPressEvent(event);
    }
}

}  // namespace brimlux::ui
