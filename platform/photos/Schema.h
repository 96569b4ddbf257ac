// SPDX-License-Identifier: MIT
#pragma once

#include <span>

namespace brimlux::photos {

/// The index's migrations: entry i brings a database from version i to i + 1.
/// Append new ones; never edit a shipped one.
std::span<const char* const> schemaMigrations();

}  // namespace brimlux::photos
