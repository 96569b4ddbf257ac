// SPDX-License-Identifier: MIT
#include "platform/photos/LibraryWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <sys/inotify.h>

#include "platform/photos/FolderScanner.h"
#include "platform/photos/PhotoLibrary.h"

namespace brimlux::photos {

namespace {

constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// In the parent only the library folder's own comings and goings matter.
constexpr uint32_t kParentMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

// What the wake pipe tells the watching thread.
constexpr char kStop = 1, kEndQuiet = 2;

}  // namespace

LibraryWatcher::LibraryWatcher(PhotoLibrary& library, std::chrono::milliseconds quietPeriod,
                               std::chrono::milliseconds longestWait)
    : library_(library), quietPeriod_(quietPeriod), longestWait_(std::max(longestWait, quietPeriod)) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(inotify_);
        inotify_ = -1;
        return;
    }
    const std::string& root = library_.folder();
    if (const size_t slash = root.rfind('/'); slash != std::string::npos && slash + 1 < root.size()) {
        rootName_ = root.substr(slash + 1);
        parentWatch_ = ::inotify_add_watch(inotify_, slash == 0 ? "/" : root.substr(0, slash).c_str(), kParentMask);
    }
    watchFolders();
    thread_ = std::thread([this] { run(); });
}

LibraryWatcher::~LibraryWatcher() {
    if (thread_.joinable()) {
        [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &kStop, 1);
        thread_.join();
    }
    for (int fd : {inotify_, wakePipe_[0], wakePipe_[1]})
        if (fd >= 0) ::close(fd);
}

void LibraryWatcher::endQuietPeriod() {
    if (thread_.joinable()) [[maybe_unused]]
        ssize_t n = ::write(wakePipe_[1], &kEndQuiet, 1);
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
    using Clock = std::chrono::steady_clock;
    bool waiting = false;                 // a change waits for its rescan
    Clock::time_point quietFrom, latest;  // while waiting: the last change, and when the rescan is due at the latest
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        int timeout = -1;
        if (waiting) {
            const auto due = std::min(quietFrom + quietPeriod_, latest);
            timeout = int(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count()));
        }
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) continue;
        auto rescan = [&] {
            waiting = false;
            // Folders created meanwhile get watched before the rescan reads them.
            watchFolders();
            library_.rescan();
            ++rescans_;
        };
        if (ready == 0) {
            rescan();
            continue;
        }
        bool endQuiet = false;
        if (fds[1].revents) {
            char command = kStop;
            if (::read(wakePipe_[0], &command, 1) != 1 || command == kStop) return;
            endQuiet = true;  // after the changes already queued are read below
        }
        bool newFolder = false, changed = false;
        for (ssize_t n; (n = ::read(inotify_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                p += sizeof(inotify_event) + event->len;
                const char* name = event->len ? event->name : "";
                if (event->wd == parentWatch_) {
                    if (rootName_ != name) continue;
                    // The library folder itself came back (or went): watch it anew.
                    newFolder = newFolder || (event->mask & (IN_CREATE | IN_MOVED_TO));
                    changed = true;
                    continue;
                }
                if (name[0] == '.') continue;  // hidden: never shown, so never worth a rescan
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) newFolder = true;
                changed = true;
            }
        }
        if (newFolder) watchFolders();
        if (changed) {
            quietFrom = Clock::now();
            if (!waiting) latest = quietFrom + longestWait_;
            waiting = true;
        }
        if (endQuiet && waiting) rescan();
    }
}

}  // namespace brimlux::photos
