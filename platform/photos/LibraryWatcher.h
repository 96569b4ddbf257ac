// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace brimlux::photos {

class PhotoLibrary;

/// Watches the library folder (inotify, every subfolder) and, once the folder
/// has been quiet for `quietPeriod`, rescans it; the library then tells its
/// observers on the main queue. Copying a thousand photos in is one rescan,
/// not a thousand; yet a folder that never rests (a file rewritten every
/// second) is rescanned at the latest `longestWait` after its first change.
/// Changes to hidden names, which the library never shows, are ignored. The
/// folder's parent is watched too, so a library folder deleted and made again
/// is followed.
class LibraryWatcher {
public:
    explicit LibraryWatcher(PhotoLibrary& library, std::chrono::milliseconds quietPeriod = std::chrono::milliseconds(1500),
                            std::chrono::milliseconds longestWait = std::chrono::milliseconds(3000));
    ~LibraryWatcher();
    LibraryWatcher(const LibraryWatcher&) = delete;
    LibraryWatcher& operator=(const LibraryWatcher&) = delete;

    /// False when inotify is unavailable (then the library is only rescanned on demand).
    bool watching() const { return inotify_ >= 0; }
    /// Rescans done so far (for tests and logs).
    int rescans() const { return rescans_.load(); }
    /// Ends the quiet period now: the changes made so far are rescanned at once
    /// (none waiting, nothing happens). For a writer that knows its burst is
    /// over, and for tests that gather one on a machine of any speed.
    void endQuietPeriod();

private:
    void run();
    void watchFolders();

    PhotoLibrary& library_;
    std::chrono::milliseconds quietPeriod_;
    std::chrono::milliseconds longestWait_;
    int inotify_ = -1;
    int parentWatch_ = -1;
    std::string rootName_;  // the library folder's name in its parent
    int wakePipe_[2] = {-1, -1};
    std::atomic<int> rescans_{0};
    std::thread thread_;
};

}  // namespace brimlux::photos
