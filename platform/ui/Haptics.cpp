// SPDX-License-Identifier: MIT
#include "platform/ui/Haptics.h"

#include <array>
#include <atomic>

namespace brimlux::ui {
namespace {

// Counts requested taps in one process-wide atomic slot per impact style, indexed by the enum's
// value, so a new style needs the array to grow with it.
std::array<std::atomic<int>, 3> g_impacts{};

}  // namespace

void ImpactFeedbackGenerator::impactOccurred() { g_impacts[static_cast<size_t>(style_)].fetch_add(1, std::memory_order_relaxed); }

int impactCount(ImpactStyle style) { return g_impacts[static_cast<size_t>(style)].load(std::memory_order_relaxed); }

void resetImpactCounts() {
    for (auto& count : g_impacts) count.store(0, std::memory_order_relaxed);
}

}  // namespace brimlux::ui
