// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brimlux::engine {

/// The dust overlays: D0 is none, D1 to D5 name their textures.
enum class Dust { D0, D1, D2, D3, D4, D5 };

constexpr std::array<Dust, 6> kAllDust = {Dust::D0, Dust::D1, Dust::D2, Dust::D3, Dust::D4, Dust::D5};

/// The texture's name, or nothing for D0.
std::optional<std::string> textureName(Dust dust);
/// "D0" .. "D5".
std::string dustName(Dust dust);
std::optional<Dust> dustNamed(std::string_view name);

}  // namespace brimlux::engine

template <>
struct std::hash<brimlux::engine::Dust> {
    size_t operator()(brimlux::engine::Dust d) const noexcept { return size_t(d); }
};
