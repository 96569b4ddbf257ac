// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/CollectionViewCell.h"

class QScrollBar;
class QVariantAnimation;
class QWheelEvent;

namespace brimlux::ui {

class CollectionView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    /// Returns a cell from dequeueReusableCell, configured for `indexPath`.
    virtual CollectionViewCell* cellForItemAt(CollectionView& collectionView, IndexPath indexPath) = 0;
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void didHighlightItemAt(CollectionView&, IndexPath) {}
    virtual void didUnhighlightItemAt(CollectionView&, IndexPath) {}
    virtual void didSelectItemAt(CollectionView&, IndexPath) {}
};

enum class ScrollDirection { vertical, horizontal };

/// Where scrollToItem puts the item: just into view, or centred along one axis
/// (as far as the content allows).
enum class ScrollPosition { nearest, centeredHorizontally, centeredVertically };

/// A flow layout of equal items. Vertical: rows, left to right, top to bottom;
/// a row is as wide as the view. Horizontal: columns, top to bottom, left to
/// right; a column is as tall as the view (one row for a strip).
/// The spacings name the same gaps on screen in both directions: the
/// interitem spacing separates neighbours side by side, the line spacing
/// rows one above the other. Across the view the gap is a minimum and what is
/// left over is spread between the items; along the scrolling it is exact.
struct FlowLayout {
    QSizeF itemSize{50, 50};
    double minimumInteritemSpacing = 4;
    double minimumLineSpacing = 4;
    QMarginsF sectionInset{4, 4, 4, 4};
    ScrollDirection scrollDirection = ScrollDirection::vertical;
};

/// A scrolling grid that keeps widgets only for the items on screen (plus a
/// row or column each side), so ten thousand items cost no more than a screenful. Cells
/// that leave the screen go back to a pool and are handed out again.
///
/// Batch updates follow the index rules of the library's change details:
/// deletions and the sources of moves are indexes before the update;
/// insertions, the targets of moves and reloads are indexes after it.
class CollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    void setDataSource(CollectionViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }

    const FlowLayout& layout() const { return layout_; }
    void setItemSize(QSizeF size);
    void setLayout(const FlowLayout& layout);

    using CellFactory = std::function<CollectionViewCell*()>;
    void registerCell(const QString& reuseIdentifier, CellFactory factory);
    /// A recycled cell when one is free, else a new one from the registered factory.
    CollectionViewCell* dequeueReusableCell(const QString& reuseIdentifier, IndexPath indexPath);

    void reloadData();
    /// Runs `updates` (which calls deleteItems, insertItems, reloadItems and
    /// moveItem) as one change of the grid, animated. A batch whose counts do not
    /// add up with the data source is logged and turned into a reload.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void deleteItems(const std::vector<IndexPath>& indexPaths);
    void insertItems(const std::vector<IndexPath>& indexPaths);
    void reloadItems(const std::vector<IndexPath>& indexPaths);
    void moveItem(IndexPath from, IndexPath to);

    int numberOfItems() const { return itemCount_; }
    /// The cell showing `indexPath`, when it is on screen.
    CollectionViewCell* cellForItem(IndexPath indexPath) const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    /// The items that have a cell now: those on screen and those in the
    /// margin beyond each edge, which scroll into view without being asked
    /// for again.
    std::vector<IndexPath> indexPathsForPreparedItems() const;
    QRectF frameForItem(int item) const;

    QSizeF contentSize() const;
    /// Only the component along the scroll direction counts; clamped to the content.
    QPointF contentOffset() const;
    void setContentOffset(QPointF offset, bool animated);
    /// Brings the item and its section insets into view with the least scrolling.
    void scrollToItem(IndexPath indexPath, bool animated) { scrollToItem(indexPath, ScrollPosition::nearest, animated); }
    void scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated);

    /// The item the arrow keys move; -1 for none.
    int focusedItem() const { return focusedItem_; }
    void setFocusedItem(int item);

signals:
    /// After reloadData, and after a batch update was applied.
    void didReloadData();
    void didPerformBatchUpdates();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Batch;
    bool isHorizontal() const { return layout_.scrollDirection == ScrollDirection::horizontal; }
    /// The scroll bar of the scroll direction; the other one stays at 0.
    QScrollBar* scrollBar() const;
    /// Items side by side across the scrolling: a row's columns, or a column's rows.
    int itemsPerLine() const;
    /// From one row (vertical) or column (horizontal) to the next.
    double lineStep() const;
    /// The viewport's extent along the scroll direction.
    int viewportLength() const;
    double contentLength() const;
    void applyScrollDirection();
    void scrollWheel(QWheelEvent* event);
    /// Where `item` is drawn now, in viewport coordinates.
    QRect viewportFrame(int item) const;
    void updateScrollRange();
    void placeOverlayScrollBar();
    /// Puts a cell on every item in view and returns the others to the pool.
    void layoutCells();
    void recycle(CollectionViewCell* cell);
    /// Ends a press's highlight (the delegate hears of it) before its item moves, goes or leaves the screen.
    void endHighlight();
    int itemAt(QPoint viewportPoint) const;
    void applyBatch(Batch& batch);

    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    FlowLayout layout_;
    int itemCount_ = 0;
    std::map<QString, CellFactory> factories_;
    std::map<QString, std::vector<CollectionViewCell*>> pool_;
    /// Cells on screen by item.
    std::map<int, CollectionViewCell*> visible_;
    std::unique_ptr<Batch> batch_;
    int highlighted_ = -1;
    bool pressMoved_ = false;
    QPoint pressPoint_;
    /// A mouse drag pans a horizontal strip (a plain mouse has no sideways
    /// wheel); touch drags are the scroller's.
    bool mousePanning_ = false;
    int pressOffset_ = 0;
    int focusedItem_ = -1;
    QPointer<QVariantAnimation> scrollAnimation_;
    /// Drawn over the items, so a long grid keeps the width its layout was made for.
    QScrollBar* overlayScrollBar_ = nullptr;
    QWidget* focusRing_ = nullptr;
};

}  // namespace brimlux::ui
