// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Look.h"
#include "platform/ui/CollectionViewCell.h"

namespace brimlux {

/// The data of the editor's strip, without a widget: its looks (one section,
/// the built-in ones, then the person's own), the one applied, and the
/// confirmed strength of each look. Main thread only.
class FiltersStripModel {
public:
    /// What a file of a person's look is now (changes when it is replaced).
    using Stamp = std::function<std::string(const engine::Look&)>;

    /// The built-in looks, then `personal`.
    FiltersStripModel(std::vector<engine::Look> personal, Stamp stampOf);

    const std::vector<std::vector<engine::Look>>& sections() const { return sections_; }
    const std::vector<engine::Look>& looks() const { return sections_[0]; }
    int numberOfItems(int section) const;
    const engine::Look& lookAt(ui::IndexPath indexPath) const;

    const std::optional<ui::IndexPath>& applied() const { return applied_; }
    void setApplied(std::optional<ui::IndexPath> indexPath) { applied_ = indexPath; }
    /// The applied look; only while one is.
    const engine::Look& appliedLook() const;

    /// The confirmed strength of a look, 100 without one.
    int confirmedIntensity(const engine::Look& look) const;
    void confirmIntensity(const engine::Look& look, int intensity) { intensities_[look] = intensity; }
    const std::map<engine::Look, int>& intensities() const { return intensities_; }

    /// What a new reading of the person's looks changed.
    struct Reload {
        /// New looks, and looks whose file was replaced under the same name:
        /// their thumbnails are to be made.
        std::vector<engine::Look> added;
        /// Those and the looks that went: nothing made for them may be kept.
        std::vector<engine::Look> changed;
        /// The applied look went: none is applied now.
        bool appliedGone = false;
    };
    /// Takes `personal` as the person's looks now. The applied look stays
    /// applied where it is now; the changed looks lose their strengths.
    Reload reload(std::vector<engine::Look> personal);

private:
    std::vector<std::vector<engine::Look>> sections_;
    std::optional<ui::IndexPath> applied_;
    std::map<engine::Look, int> intensities_;
    Stamp stampOf_;
    /// The files of the person's looks, by path, as they were read.
    std::map<std::string, std::string> stamps_;
};

}  // namespace brimlux
