// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "platform/imaging/Result.h"

namespace brimlux::photos {

/// The folder new photos are saved into, held open. It is made when missing and
/// reached one name at a time without following a symbolic link, so a link put
/// in its place (or swapped in while we write) never carries a photo elsewhere.
class CreationFolder {
public:
    /// `relative` is '/'-separated below `libraryFolder` (which may itself be a link).
    /// Fails naming the folder when it is a link, not a folder, or cannot be made.
    static Result<std::shared_ptr<CreationFolder>> open(const std::string& libraryFolder, const std::string& relative);
    ~CreationFolder();
    CreationFolder(const CreationFolder&) = delete;
    CreationFolder& operator=(const CreationFolder&) = delete;

    /// A path to `name` in this very folder (through the open descriptor) for
    /// writers that take paths.
    std::string pathOf(const std::string& name) const;
    /// `message` with the descriptor's path told as the folder's own.
    std::string readable(std::string message) const;

private:
    CreationFolder(int fd, std::string shown);
    int fd_;
    std::string shown_;
    std::string throughDescriptor_;
};

}  // namespace brimlux::photos
