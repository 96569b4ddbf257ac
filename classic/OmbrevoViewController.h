// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

#include "classic/filters/Filters.h"
#include "platform/imaging/Context.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Picture.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

class QLabel;

namespace Ui {
class OmbrevoViewController;
}

namespace brimlux::ui {
class ImageView;
}

namespace brimlux::classic {

/// The classic filter browser: the picked photo above the 30 classic looks.
/// A click renders the photo with that look's recipe, always from the photo
/// itself, and shows the result the same way up as the photo.
class OmbrevoViewController : public ui::ViewController, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
    Q_OBJECT
public:
    explicit OmbrevoViewController(QWidget* parent = nullptr);
    ~OmbrevoViewController() override;

    /// The looks in the order the collection shows them; never changes.
    const std::vector<FilterTypeO> filtersAvailable;
    /// The picked photo (stored pixels, scale, orientation), set before the view loads.
    std::optional<imaging::Picture> image;
    /// The photo's stored pixels as a recipe; every look starts from it.
    std::optional<imaging::Image> sourceImage;
    QPointer<ui::ImageView> filteredImage;
    QPointer<ui::CollectionView> filtersPicker;
    /// Renders every look, in the default (linear) working space.
    const imaging::Context context;
    /// Where the looks' recipes come from (tests put their own in).
    FilterRecipe (*recipeFor)(FilterTypeO) = &Filters::recipe;

    void setupView() override;
    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

    /// What the screen says about the last look that could not be rendered (empty when none).
    QString message() const;
    /// Closes the browser and the start screen beneath it (Escape): back to
    /// the screen the classic screens were opened from.
    void leaveClassicScreens();

private:
    std::unique_ptr<Ui::OmbrevoViewController> form_;
    int selectedItem_ = -1;
};

}  // namespace brimlux::classic
