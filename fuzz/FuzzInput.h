// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace brimlux::fuzz {

inline std::span<const uint8_t> bytesOf(const uint8_t* data, size_t size) { return {data, size}; }

/// Small enough that a size the decoder believes never runs the fuzzer out of
/// memory, large enough for every seed.
constexpr uint64_t kMaxPixels = 4'000'000;

}  // namespace brimlux::fuzz
