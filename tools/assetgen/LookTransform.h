// SPDX-License-Identifier: MIT
#pragma once

#include "tools/assetgen/ColourScience.h"
#include "tools/assetgen/LookRecipe.h"

namespace brimlux::assetgen {

/// A look recipe as a function from a device colour to a device colour; the
/// lookup image is this function sampled on the 64³ lattice.
class LookTransform {
public:
    explicit LookTransform(LookRecipe recipe);

    Rgb apply(const Rgb& in) const;

    const LookRecipe& recipe() const { return recipe_; }

private:
    Rgb whiteBalanced(const Rgb& c) const;
    Rgb mixed(const Rgb& c) const;
    Rgb toned(const Rgb& c) const;
    Lch graded(Lch c) const;
    Lch skinProtected(const Lch& original, Lch graded) const;

    LookRecipe recipe_;
    double gains_[3] = {1, 1, 1};
    Lab shadowTint_, highlightTint_;  // unit a*b* directions scaled by strength
};

}  // namespace brimlux::assetgen
