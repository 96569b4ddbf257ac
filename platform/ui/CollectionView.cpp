// SPDX-License-Identifier: MIT
#include "CollectionView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <set>

namespace brimlux::ui {
namespace {

constexpr int kMoveAnimationMs = 250;
constexpr int kScrollAnimationMs = 300;

/// The ring around the item the arrow keys are on.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
};

}  // namespace

struct CollectionView::Batch {
    int countBefore = 0;
    std::vector<int> deleted, inserted, reloaded;
    std::vector<std::pair<int, int>> moves;
};

CollectionView::CollectionView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar beside the items would take width from them and drop a
    // column; ours floats over their right edge and mirrors the real one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlayScrollBar_ = new QScrollBar(Qt::Vertical, this);
    overlayScrollBar_->setObjectName(QStringLiteral("overlayScrollBar"));
    overlayScrollBar_->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(200, 200, 200, 110); border-radius: 3px; min-height: 36px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: rgba(230, 230, 230, 170); }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, overlayScrollBar_, [this](int minimum, int maximum) {
        overlayScrollBar_->setRange(minimum, maximum);
        overlayScrollBar_->setVisible(maximum > minimum);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, overlayScrollBar_, &QScrollBar::setValue);
    connect(overlayScrollBar_, &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    overlayScrollBar_->hide();
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(false);
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    auto* ring = new FocusRing(viewport());
    ring->setObjectName(QStringLiteral("focusRing"));
}

CollectionView::~CollectionView() = default;

void CollectionView::setItemSize(QSizeF size) {
    FlowLayout layout = layout_;
    layout.itemSize = size;
    setLayout(layout);
}

void CollectionView::setLayout(const FlowLayout& layout) {
    layout_ = layout;
    updateScrollRange();
    layoutCells();  // every cell changes size
}

void CollectionView::registerCell(const QString& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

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
    cell->reuseIdentifier_ = reuseIdentifier;
    // Clicks that a cell's views do not take reach the viewport, which tells
    // highlight, selection and scrolling apart.
    cell->setParent(viewport());
    return cell;
}

int CollectionView::columns() const {
    const double available = viewport()->width() - layout_.sectionInset.left() - layout_.sectionInset.right();
    const double step = layout_.itemSize.width() + layout_.minimumInteritemSpacing;
    if (step <= 0) return 1;
    return std::max(1, int(std::floor((available + layout_.minimumInteritemSpacing) / step + 1e-6)));
}

QRectF CollectionView::frameForItem(int item) const {
    const int n = columns();
    const double available = viewport()->width() - layout_.sectionInset.left() - layout_.sectionInset.right();
    // Like a flow layout, spread what is left over between the items of a full row.
    const double spacing = n > 1 ? (available - n * layout_.itemSize.width()) / (n - 1) : 0;
    const int row = item / n, column = item % n;
    return {layout_.sectionInset.left() + column * (layout_.itemSize.width() + spacing),
            layout_.sectionInset.top() + row * (layout_.itemSize.height() + layout_.minimumLineSpacing),
            layout_.itemSize.width(), layout_.itemSize.height()};
}

QRect CollectionView::viewportFrame(int item) const { return frameForItem(item).translated(-contentOffset()).toRect(); }

double CollectionView::contentHeight() const {
    if (itemCount_ == 0) return layout_.sectionInset.top() + layout_.sectionInset.bottom();
    const int rows = (itemCount_ + columns() - 1) / columns();
    return layout_.sectionInset.top() + rows * layout_.itemSize.height() + (rows - 1) * layout_.minimumLineSpacing +
           layout_.sectionInset.bottom();
}

void CollectionView::updateScrollRange() {
    const int range = std::max(0, int(std::ceil(contentHeight())) - viewport()->height());
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, int(layout_.itemSize.height() / 3)));
    overlayScrollBar_->setPageStep(verticalScrollBar()->pageStep());
    overlayScrollBar_->setSingleStep(verticalScrollBar()->singleStep());
}

void CollectionView::placeOverlayScrollBar() {
    const QRect area = viewport()->geometry();
    overlayScrollBar_->setGeometry(area.right() - 9, area.top(), 10, area.height());
    overlayScrollBar_->raise();
}

QPointF CollectionView::contentOffset() const { return {0, double(verticalScrollBar()->value())}; }

void CollectionView::setContentOffset(QPointF offset, bool animated) {
    if (scrollAnimation_) scrollAnimation_->stop();
    const int target = std::clamp(int(std::lround(offset.y())), 0, verticalScrollBar()->maximum());
    if (!animated || target == verticalScrollBar()->value()) {
        verticalScrollBar()->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(verticalScrollBar()->value());
    animation->setEndValue(target);
    animation->setDuration(kScrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    scrollAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CollectionView::scrollToItem(IndexPath indexPath, bool animated) {
    if (indexPath.item < 0 || indexPath.item >= itemCount_) return;
    const QRectF frame = frameForItem(indexPath.item);
    const double top = contentOffset().y(), bottom = top + viewport()->height();
    if (frame.top() - layout_.sectionInset.top() < top)
        setContentOffset({0, frame.top() - layout_.sectionInset.top()}, animated);
    else if (frame.bottom() + layout_.sectionInset.bottom() > bottom)
        setContentOffset({0, frame.bottom() + layout_.sectionInset.bottom() - viewport()->height()}, animated);
}

void CollectionView::endHighlight() {
    const int item = highlighted_;
    highlighted_ = -1;
    if (item >= 0 && delegate_) delegate_->didUnhighlightItemAt(*this, {0, item});
}

void CollectionView::reloadData() {
    endHighlight();
    for (auto& [item, cell] : visible_) recycle(cell);
    visible_.clear();
    itemCount_ = dataSource_ ? std::max(0, dataSource_->numberOfItemsInSection(*this, 0)) : 0;
    if (focusedItem_ >= itemCount_) focusedItem_ = itemCount_ - 1;
    updateScrollRange();
    layoutCells();
    emit didReloadData();
}

void CollectionView::recycle(CollectionViewCell* cell) {
    if (auto animation = cell->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly)) animation->stop();
    cell->hide();
    pool_[cell->reuseIdentifier_].push_back(cell);
}

void CollectionView::layoutCells() {
    if (!dataSource_ || itemCount_ == 0) {
        for (auto& [item, cell] : visible_) recycle(cell);
        visible_.clear();
        if (auto* ring = viewport()->findChild<QWidget*>(QStringLiteral("focusRing"))) ring->hide();
        return;
    }
    const int n = columns();
    const double rowHeight = layout_.itemSize.height() + layout_.minimumLineSpacing;
    const double top = contentOffset().y() - layout_.sectionInset.top();
    // One row beyond each edge, so a slow scroll never shows an empty slot.
    const int firstRow = std::max(0, int(std::floor(top / rowHeight)) - 1);
    const int lastRow = int(std::floor((top + viewport()->height()) / rowHeight)) + 1;
    const int first = std::min(itemCount_, firstRow * n);
    const int last = std::min(itemCount_, (lastRow + 1) * n);

    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first < first || it->first >= last) {
            if (it->first == highlighted_) endHighlight();
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    // Rows in view first, then the margin rows: what the user sees asks for its thumbnails first.
    const int firstVisible = std::max(first, std::min(last, int(std::floor(std::max(0.0, top) / rowHeight)) * n));
    std::vector<int> order;
    for (int item = firstVisible; item < last; ++item) order.push_back(item);
    for (int item = first; item < firstVisible; ++item) order.push_back(item);
    for (int item : order) {
        const QRect frame = viewportFrame(item);
        auto found = visible_.find(item);
        if (found != visible_.end()) {
            CollectionViewCell* cell = found->second;
            // A cell gliding to its new place glides to where that place is now.
            if (auto* running = cell->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
                running->setEndValue(frame);
            else
                cell->setGeometry(frame);
            continue;
        }
        CollectionViewCell* cell = dataSource_->cellForItemAt(*this, {0, item});
        if (!cell) continue;
        cell->setGeometry(frame);
        cell->show();
        visible_[item] = cell;
    }
    if (auto* ring = viewport()->findChild<QWidget*>(QStringLiteral("focusRing"))) {
        if (focusedItem_ >= 0 && focusedItem_ < itemCount_ && hasFocus()) {
            ring->setGeometry(viewportFrame(focusedItem_).adjusted(-3, -3, 3, 3));
            ring->raise();
            ring->show();
        } else {
            ring->hide();
        }
    }
}

CollectionViewCell* CollectionView::cellForItem(IndexPath indexPath) const {
    auto found = visible_.find(indexPath.item);
    if (found == visible_.end()) return nullptr;
    // Cells in the margin rows exist but are not on screen.
    const QRect frame = found->second->geometry();
    return frame.intersects(viewport()->rect()) ? found->second : nullptr;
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

void CollectionView::scrollContentsBy(int, int) { layoutCells(); }

// ---- batch updates

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    batch_ = std::make_unique<Batch>();
    batch_->countBefore = itemCount_;
    if (updates) updates();
    auto batch = std::move(batch_);
    applyBatch(*batch);
    if (completion) QTimer::singleShot(kMoveAnimationMs, this, [completion = std::move(completion)] { completion(true); });
}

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

void CollectionView::applyBatch(Batch& batch) {
    // The pressed item may move or go; the press no longer means it.
    endHighlight();
    const int before = batch.countBefore;
    const int after = dataSource_ ? std::max(0, dataSource_->numberOfItemsInSection(*this, 0)) : 0;
    std::vector<char> oldTaken(size_t(before), 0), newTaken(size_t(after), 0);
    std::vector<int> newToOld(size_t(after), -1);
    bool consistent = true;
    auto takeOld = [&](int index) {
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
            if (old >= before) {
                consistent = false;
                break;
            }
            newToOld[size_t(index)] = old++;
        }
        while (consistent && old < before && oldTaken[size_t(old)]) ++old;
        if (old != before) consistent = false;
    }
    for (int index : batch.reloaded)
        if (index < 0 || index >= after) consistent = false;
    if (!consistent) {
        qWarning("CollectionView: a batch update of %d -> %d items does not add up (%zu deleted, %zu inserted, %zu moved); reloading",
                 before, after, batch.deleted.size(), batch.inserted.size(), batch.moves.size());
        reloadData();
        return;
    }
    for (int index : batch.reloaded) newToOld[size_t(index)] = -1;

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
            kept[to] = cell;
            startFrames[cell] = cell->geometry();
        }
    }
    visible_ = std::move(kept);
    if (focusedItem_ >= 0 && focusedItem_ < before && oldToNew[size_t(focusedItem_)] >= 0)
        focusedItem_ = oldToNew[size_t(focusedItem_)];
    focusedItem_ = std::min(focusedItem_, after - 1);
    itemCount_ = after;
    updateScrollRange();
    layoutCells();

    // Items that stayed glide to their new places.
    for (auto& [item, cell] : visible_) {
        auto start = startFrames.find(cell);
        if (start == startFrames.end()) continue;
        const QRect end = viewportFrame(item);
        if (start->second == end) continue;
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
            highlighted_ = itemAt(pressPoint_);
            if (highlighted_ >= 0 && delegate_) delegate_->didHighlightItemAt(*this, {0, highlighted_});
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (highlighted_ >= 0 &&
                (mouse->position().toPoint() - pressPoint_).manhattanLength() > QApplication::startDragDistance()) {
                // The finger is scrolling, not tapping.
                pressMoved_ = true;
                if (delegate_) delegate_->didUnhighlightItemAt(*this, {0, highlighted_});
                highlighted_ = -1;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            const int item = highlighted_;
            highlighted_ = -1;
            if (item < 0) break;
            if (delegate_) delegate_->didUnhighlightItemAt(*this, {0, item});
            if (!pressMoved_ && itemAt(mouse->position().toPoint()) == item) {
                setFocusedItem(item);
                if (delegate_) delegate_->didSelectItemAt(*this, {0, item});
            }
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            layoutCells();
            break;
        default:
            break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CollectionView::setFocusedItem(int item) {
    focusedItem_ = itemCount_ == 0 ? -1 : std::clamp(item, 0, itemCount_ - 1);
    if (focusedItem_ >= 0) scrollToItem({0, focusedItem_}, false);
    layoutCells();
}

void CollectionView::keyPressEvent(QKeyEvent* event) {
    const int n = columns();
    const int current = focusedItem_ < 0 ? 0 : focusedItem_;
    const int rowsPerPage = std::max(1, int(viewport()->height() / (layout_.itemSize.height() + layout_.minimumLineSpacing)));
    switch (event->key()) {
        case Qt::Key_Left: setFocusedItem(focusedItem_ < 0 ? 0 : current - 1); return;
        case Qt::Key_Right: setFocusedItem(focusedItem_ < 0 ? 0 : current + 1); return;
        case Qt::Key_Up: setFocusedItem(focusedItem_ < 0 ? 0 : current - n); return;
        case Qt::Key_Down: setFocusedItem(focusedItem_ < 0 ? 0 : current + n); return;
        case Qt::Key_PageUp: setFocusedItem(current - n * rowsPerPage); return;
        case Qt::Key_PageDown: setFocusedItem(current + n * rowsPerPage); return;
        case Qt::Key_Home: setFocusedItem(0); return;
        case Qt::Key_End: setFocusedItem(itemCount_ - 1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focusedItem_ >= 0 && delegate_) delegate_->didSelectItemAt(*this, {0, focusedItem_});
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

}  // namespace brimlux::ui
