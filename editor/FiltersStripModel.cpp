// SPDX-License-Identifier: MIT
#include "editor/FiltersStripModel.h"

#include <algorithm>

namespace brimlux {
namespace {

// Holds the strip's looks and works out what a new reading of the person's looks changed. The
// looks are compared by value, and the files behind them by stamp, so a file replaced under the
// same name still counts as new. The reload compares against the old section and the old stamps,
// so both are replaced only after the comparisons that need them. The applied look is kept as a
// position and must be found again whenever the list changes.
bool contains(const std::vector<engine::Look>& looks, const engine::Look& look) {
    return std::find(looks.begin(), looks.end(), look) != looks.end();
}

}  // namespace

FiltersStripModel::FiltersStripModel(std::vector<engine::Look> personal, Stamp stampOf)
    : sections_{engine::builtInLooks()}, stampOf_(std::move(stampOf)) {
    for (engine::Look& look : personal) {
        // The path and the stamp are taken before the next line moves the look away. Each look
        // passed in must be a personal one.
        stamps_[look.personal()->path] = stampOf_(look);
        sections_[0].push_back(std::move(look));
    }
}

int FiltersStripModel::numberOfItems(int section) const {
    return section >= 0 && section < int(sections_.size()) ? int(sections_[size_t(section)].size()) : 0;
}

// Does no range check, so the path must lie within the current strip; a path kept from before a
// reload may not.
const engine::Look& FiltersStripModel::lookAt(ui::IndexPath indexPath) const {
    return sections_[size_t(indexPath.section)][size_t(indexPath.item)];
}

const engine::Look& FiltersStripModel::appliedLook() const { return lookAt(*applied_); }

int FiltersStripModel::confirmedIntensity(const engine::Look& look) const {
    const auto entry = intensities_.find(look);
    return entry == intensities_.end() ? 100 : entry->second;
}

FiltersStripModel::Reload FiltersStripModel::reload(std::vector<engine::Look> personal) {
    std::vector<engine::Look> strip = engine::builtInLooks();
    for (engine::Look& look : personal) strip.push_back(std::move(look));
    // Copied out by value, since the position in applied_ means nothing once the section is
    // replaced.
    const std::optional<engine::Look> applied = applied_ ? std::optional(appliedLook()) : std::nullopt;

    Reload result;
    std::map<std::string, std::string> stamps;
    for (const engine::Look& look : strip) {
        if (!look.personal()) continue;
        const std::string stamp = stampOf_(look);
        const auto before = stamps_.find(look.personal()->path);
        // A look is added if the old strip lacked it, or if its path had another stamp: the same
        // look going from stamp "a" to "b" counts, staying at "a" does not.
        if (!contains(sections_[0], look) || (before != stamps_.end() && before->second != stamp)) result.added.push_back(look);
        stamps[look.personal()->path] = stamp;
    }
    stamps_ = std::move(stamps);
    // A look that went, or came under a name that was used before, keeps
    // nothing of what was made for the earlier one.
    result.changed = result.added;
    for (const engine::Look& look : sections_[0])
        if (!contains(strip, look)) result.changed.push_back(look);
    for (const engine::Look& look : result.changed) intensities_.erase(look);

    sections_[0] = std::move(strip);
    if (applied) {
        // If the applied look was item 12 and one look before it went, it is found at item 11 and
        // stays applied.
        const auto at = std::find(sections_[0].begin(), sections_[0].end(), *applied);
        if (at == sections_[0].end()) {
            applied_.reset();
            result.appliedGone = true;
        } else {
            applied_ = ui::IndexPath{0, int(at - sections_[0].begin())};
        }
    }
    return result;
}

}  // namespace brimlux
