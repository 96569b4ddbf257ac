// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/photos/IndexDatabase.h"

namespace brimlux::photos {

/// Read-only connections to one index file, one per calling thread, so fetches
/// from several threads neither share a connection nor wait for each other or
/// for the writer. All are closed when this object goes.
///
/// A connection is never dropped before then: a thread that ends leaves its
/// connection behind, to be picked up by a later thread given the same id.
class ReadConnections {
public:
    /// An empty path has no file to share: every caller reads through the writer's connection.
    explicit ReadConnections(std::string indexPath) : indexPath_(std::move(indexPath)) {}

    /// The calling thread's connection, opened on first use; null when it cannot
    /// be opened (the caller then reads through the writer's connection).
    IndexDatabase* forThisThread();

private:
    std::string indexPath_;
    std::mutex mutex_;  // guards byThread_ (the map only: each connection is used by its own thread)
    std::unordered_map<std::thread::id, std::unique_ptr<IndexDatabase>> byThread_;
};

}  // namespace brimlux::photos
