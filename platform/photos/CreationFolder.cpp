// SPDX-License-Identifier: MIT
#include "platform/photos/CreationFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace brimlux::photos {

namespace {

/// Opens `name` below `parent`, making it first when absent; never through a link.
int openChild(int parent, const std::string& name, std::string& why) {
    // EEXIST passes whatever holds the name; the open below decides whether it is a real folder.
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        return -1;
    }
    // O_NOFOLLOW guards just the last part of a path, which is enough because `name` is a single
    // part, resolved against the open parent.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    // Kept because the fstatat below may overwrite errno. That call only picks the wording; the
    // open has already been refused.
    const int error = errno;
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        why = "it is a symbolic link; new photos are never saved through one";
    else
        why = std::strerror(error);
    return -1;
}

}  // namespace

// Takes over `fd`, which the destructor closes.
CreationFolder::CreationFolder(int fd, std::string shown) : fd_(fd), shown_(std::move(shown)) {
    // Without /proc (a bare container) the folder's own path is the way: it was
    // just checked to be no link, which leaves only a narrow race open.
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
    throughDescriptor_ = ::access(descriptor.c_str(), W_OK) == 0 ? descriptor : shown_;
}

CreationFolder::~CreationFolder() { ::close(fd_); }

Result<std::shared_ptr<CreationFolder>> CreationFolder::open(const std::string& libraryFolder, const std::string& relative) {
    using R = Result<std::shared_ptr<CreationFolder>>;
    const std::string shown = libraryFolder + "/" + relative;
    int fd = ::open(libraryFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return R::failure(libraryFolder + ": cannot open the library folder (" + std::strerror(errno) + ")");
    size_t start = 0;
    // For "a/b" the names are "a" and "b", then `start` becomes 4, past the size of 3, and the
    // loop ends. An empty `relative` gives one empty name, leaving the library folder itself.
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        std::string why;
        // ".." is refused before anything is made for it, and the empty `why` selects the "outside
        // the library" message. The parent is closed whether or not the child opened, so one
        // descriptor remains at most.
        const int child = name == ".." ? -1 : openChild(fd, name, why);
        ::close(fd);
        if (child < 0)
            return R::failure(shown + ": cannot save new photos there (" + (why.empty() ? "outside the library" : why) + ")");
        fd = child;
    }
    return R(std::shared_ptr<CreationFolder>(new CreationFolder(fd, shown)));
}

// A path through the descriptor works only while this object lives, so writers must keep it until
// they finish.
std::string CreationFolder::pathOf(const std::string& name) const { return throughDescriptor_ + "/" + name; }

std::string CreationFolder::readable(std::string message) const {
    if (throughDescriptor_ == shown_) return message;
    // The search resumes after the inserted text, so a replacement is never searched again.
    for (size_t at = message.find(throughDescriptor_); at != std::string::npos;
         at = message.find(throughDescriptor_, at + shown_.size()))
        message.replace(at, throughDescriptor_.size(), shown_);
    return message;
}

}  // namespace brimlux::photos
