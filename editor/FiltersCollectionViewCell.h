// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>

#include <memory>

#include "engine/Look.h"
#include "platform/imaging/Picture.h"
#include "platform/ui/CollectionViewCell.h"

class QLabel;

namespace Ui {
class FiltersCollectionViewCell;
}

namespace brimlux::ui {
class ImageView;
}

namespace brimlux {

/// One look of the editor's strip: the photo through the look, its short
/// name and its category. The applied look shows a panel in place of the
/// thumbnail, which says that another click opens its strength.
class FiltersCollectionViewCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit FiltersCollectionViewCell(QWidget* parent = nullptr);
    ~FiltersCollectionViewCell() override;

    QPointer<ui::ImageView> filterExampleImage;
    QPointer<QLabel> filterLabel;
    QPointer<QLabel> filterDescriptionLabel;
    QPointer<QWidget> filterDetailsView;

    /// Fills the cell at once.
    void configure(const engine::Look& filter, bool isActive, const imaging::Picture& thumbnail);
    /// The applied look, animated.
    void activate();
    /// Back to the normal look, animated.
    void deactivate();

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Alphas set at once for the applied state or not, stopping any fade.
    void showStill(bool isActive);
    void showName();
    void setLabelColours(const QColor& name, const QColor& category);

    std::unique_ptr<Ui::FiltersCollectionViewCell> form_;
    /// Whether the cell shows the applied look; an activation's late end must
    /// not hide the thumbnail of a cell deactivated meanwhile.
    bool active_ = false;
    /// The look's whole name; the label shows as much as fits.
    QString name_;
};

}  // namespace brimlux
