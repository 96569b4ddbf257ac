// SPDX-License-Identifier: MIT
#pragma once

#include <set>
#include <string>

#include "engine/FilterManager.h"
#include "tests/support/Fixtures.h"

namespace brimlux::test {

/// The names of every stage in a recipe.
inline std::set<std::string> stageNames(const imaging::Image& image) {
    std::set<std::string> names;
    std::vector<const imaging::Node*> todo{image.node().get()};
    while (!todo.empty()) {
        const imaging::Node* n = todo.back();
        todo.pop_back();
        // An empty image or an unset input has no node.
        if (!n) continue;
        names.insert(n->name());
        // A node reached by several paths is walked again each time; the set keeps its name once.
        for (const auto& in : n->inputs()) todo.push_back(in.get());
    }
    return names;
}

// Each manager gets a cube cache of its own, empty unless a preload is asked for.
inline std::shared_ptr<engine::FilterManager> makeManager(
    engine::LutManager::Preload preload = engine::LutManager::Preload::none) {
    return std::make_shared<engine::FilterManager>(std::make_shared<engine::LutManager>(preload));
}

}  // namespace brimlux::test
