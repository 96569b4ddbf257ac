// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux::cli {

/// From here on SIGINT and SIGTERM end the process through one waiting thread:
/// it removes the temporary files of the writes in progress and exits with
/// 128 + the signal (130, 143), as a shell reports a command it interrupted.
/// Call it first in main, before any thread starts, so every thread inherits
/// the blocked signals and none of them dies half-way through a write.
void endCleanlyOnInterruption();

}  // namespace brimlux::cli
