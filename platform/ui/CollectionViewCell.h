// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace brimlux::ui {

/// Where an item sits in a collection view. Our grids have one section.
struct IndexPath {
    int section = 0;
    int item = 0;
    bool operator==(const IndexPath&) const = default;
};

/// One item's view in a collection view. Cells are recycled: a cell that scrolls
/// away is handed out again for another item, so it must forget its old item in
/// prepareForReuse.
class CollectionViewCell : public QWidget {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget* parent = nullptr) : QWidget(parent) {}

    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    /// Called before the cell is handed out for another item.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    QString reuseIdentifier_;
};

}  // namespace brimlux::ui
