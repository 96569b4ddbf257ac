// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"

class QLabel;

namespace Ui {
class PhotoPickerCollectionViewCell;
}

namespace brimlux::ui {
class ActivityIndicator;
class ImageView;
class VisualEffectView;
}  // namespace brimlux::ui

namespace brimlux {

/// A square of the photo grid: the thumbnail, and a spinner on a blurred
/// backdrop while the full photo downloads; for a photo that cannot be opened,
/// a symbol and its file name instead of the thumbnail.
class PhotoPickerCollectionViewCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit PhotoPickerCollectionViewCell(QWidget* parent = nullptr);
    ~PhotoPickerCollectionViewCell() override;

    QPointer<ui::ImageView> photo;
    QPointer<ui::ActivityIndicator> downloadingIndicator;
    QPointer<ui::VisualEffectView> downloadingIndicatorBackgroundView;

    /// The asset this cell shows now. A thumbnail that arrives for another one
    /// (the cell was handed out again meanwhile) is dropped.
    const std::string& representedAssetIdentifier() const { return representedAssetIdentifier_; }
    void setRepresentedAssetIdentifier(std::string identifier) { representedAssetIdentifier_ = std::move(identifier); }
    /// The thumbnail request still running for this cell (0 for none).
    int64_t thumbnailRequest = 0;

    void prepareForReuse() override;
    /// Shows or hides the download spinner and its backdrop.
    void setDownloading(bool downloading);
    /// Shows that the photo in `fileName` cannot be opened, in place of its thumbnail.
    void showUnreadable(const QString& fileName);
    /// Whether the cell shows that its photo cannot be opened: settled, as a thumbnail is.
    bool isUnreadable() const;
    QPointer<QLabel> unreadableLabel;

private:
    std::unique_ptr<Ui::PhotoPickerCollectionViewCell> form_;
    std::string representedAssetIdentifier_;
};

}  // namespace brimlux
