// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/imaging/Result.h"

namespace brimlux::imaging {

enum class ExistingFile { keep, replace };

/// Writes `bytes` to `path` so that the file either appears whole or not at all:
/// a temporary file in the same folder, fsync, then rename (and fsync of the folder).
/// With ExistingFile::keep an existing file at `path` is never replaced and the call
/// fails naming it. On any failure no temporary file is left behind. The file is
/// created with `mode` less the process umask, never wider even for a moment. The first write into a folder
/// also removes the temporaries that killed writers left there (those whose
/// process no longer exists).
Status writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, ExistingFile existing = ExistingFile::keep,
                           unsigned mode = 0644);

/// For a process about to end on a signal: removes the temporary file of every
/// write in progress and makes every later write fail, so each target is left
/// either whole or absent. Takes a lock, so it is not for a signal handler;
/// call it from a thread that waits for the signals (sigwait).
void abandonWritesInProgress();

/// What a reader takes: a photo in a folder must be a regular file; a command
/// line's input may also be a pipe (a shell's <(...), a FIFO being written).
enum class Readable { regularFiles, filesAndPipes };

/// Opens a file for reading without ever blocking in open() (FIFOs, devices),
/// and refuses, naming it, what `readable` does not take. The descriptor is
/// the caller's to close.
Result<int> openForReading(const std::string& path, Readable readable = Readable::regularFiles);

/// Reads up to `count` bytes at `offset` of an open file (pread, again after
/// a signal): how many it read, fewer at the end of the file, -1 on an error.
int64_t readAt(int fd, uint64_t offset, void* out, size_t count);

/// Reads a whole file, with an error naming it (also when it exceeds `maxBytes`).
Result<std::string> readWholeFile(const std::string& path, size_t maxBytes = size_t(1) << 30,
                                  Readable readable = Readable::regularFiles);

}  // namespace brimlux::imaging
