// SPDX-License-Identifier: MIT
#include "engine/Dust.h"

namespace brimlux::engine {

// Maps dust values to names and back, building each name from the enum's number, so D3 gives "D3".
std::string dustName(Dust dust) {
    std::string name = "D";
    // One character holds the number, so values must stay below 10.
    name += char('0' + int(dust));
    return name;
}

std::optional<std::string> textureName(Dust dust) {
    if (dust == Dust::D0) return std::nullopt;
    return dustName(dust);
}

std::optional<Dust> dustNamed(std::string_view name) {
    for (Dust d : kAllDust)
        if (name == dustName(d)) return d;
    return std::nullopt;
}

}  // namespace brimlux::engine
