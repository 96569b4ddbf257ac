// SPDX-License-Identifier: MIT
#include "LibraryWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sys/inotify.h>

#include "FolderScanner.h"
#include "PhotoLibrary.h"

namespace brimlux::photos {

namespace {

constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

LibraryWatcher::LibraryWatcher(PhotoLibrary& library, std::chrono::milliseconds quietPeriod)
    : library_(library), quietPeriod_(quietPeriod) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(inotify_);
        inotify_ = -1;
        return;
    }
    watchFolders();
    thread_ = std::thread([this] { run(); });
}

LibraryWatcher::~LibraryWatcher() {
    if (thread_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {inotify_, wakePipe_[0], wakePipe_[1]})
        if (fd >= 0) ::close(fd);
}

void LibraryWatcher::watchFolders() {
    // Adding a watch twice is harmless (inotify hands back the same one), so
    // every pass walks the whole tree and picks up folders made since. The
    // folders are those the scan reads: never one a link leads out to.
    const std::string& root = library_.folder();
    for (const std::string& relative : listSubfolders(root))
        ::inotify_add_watch(inotify_, (relative.empty() ? root : root + "/" + relative).c_str(), kWatchMask);
}

void LibraryWatcher::run() {
    bool pending = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, pending ? int(quietPeriod_.count()) : -1);
        if (ready < 0) continue;
        if (fds[1].revents) return;
        if (ready == 0) {
            pending = false;
            // Folders created meanwhile get watched before the rescan reads them.
            watchFolders();
            library_.rescan();
            ++rescans_;
            continue;
        }
        bool newFolder = false;
        for (ssize_t n; (n = ::read(inotify_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) newFolder = true;
                p += sizeof(inotify_event) + event->len;
            }
        }
        if (newFolder) watchFolders();
        pending = true;
    }
}

}  // namespace brimlux::photos
