// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>

namespace brimlux::imaging {
namespace {

std::string describe(const std::string& path, int err) { return path + ": " + std::strerror(err); }

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The temporaries this process is writing, so that a process ending on a
/// signal can remove them. Creating one and moving one into place happen under
/// the lock, so an abandonment sees every temporary either still to remove or
/// already become its target, never a half-finished move.
struct WritesInProgress {
    std::mutex mutex;
    std::set<std::string> temporaries;
    bool abandoned = false;
};

WritesInProgress& writesInProgress() {
    static auto* writes = new WritesInProgress;  // never destroyed: writers may outlive static destruction
    return *writes;
}

constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr size_t kMaxNameBytes = 255;  // NAME_MAX of every filesystem we write to

/// The PID in a name this writer makes (".NAME.tmp-PID-COUNTER-XXXXXXXX"), or 0
/// for any other name.
pid_t writerOfTemporary(std::string_view name) {
    const size_t marker = name.rfind(kTemporaryMarker);
    if (name.size() < 2 || name[0] != '.' || marker == std::string_view::npos || marker < 2) return 0;
    std::string_view rest = name.substr(marker + kTemporaryMarker.size());
    const auto number = [&rest](size_t maxDigits) -> long {
        size_t n = 0;
        long value = 0;
        while (n < rest.size() && n < maxDigits && rest[n] >= '0' && rest[n] <= '9') value = value * 10 + (rest[n++] - '0');
        if (n == 0 || n >= rest.size() || rest[n] != '-') return -1;
        rest.remove_prefix(n + 1);
        return value;
    };
    const long pid = number(9);
    if (pid <= 0 || number(10) < 0 || rest.size() != 8) return 0;
    for (const char c : rest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
    return pid_t(pid);
}

/// Removes temporaries left in `folder` by writers that were killed: their
/// process no longer exists and nobody holds the lock every writer keeps on
/// its temporary (a writer in another PID namespace has a PID that means
/// nothing here, but its lock is seen). A PID in use again by some other
/// process keeps its file, which errs on the side of never removing a live write. Each
/// folder is looked at once per process; later leftovers can only come from
/// processes that die while this one runs, and the next run finds those.
void removeAbandonedTemporaries(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;  // the write itself will report why the folder is unusable
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = writerOfTemporary(entry->d_name);
        if (pid == 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) != -1 || errno != ESRCH) continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

/// Closes the descriptor and removes the temporary unless released; every early
/// return below therefore leaves nothing behind.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) {
            ::unlink(path_.c_str());
            WritesInProgress& writes = writesInProgress();
            std::lock_guard lock(writes.mutex);
            writes.temporaries.erase(path_);
        }
        // Last: until the file is gone or has become the target, a sweep by
        // another process must see it as live.
        if (lockFd_ >= 0) ::close(lockFd_);
    }

    /// Creates a fresh hidden file beside `target`; O_EXCL makes a name clash a
    /// retry, never a shared file.
    int create(const std::string& target, unsigned mode) {
        static std::atomic<unsigned> counter{0};
        std::random_device entropy;
        WritesInProgress& writes = writesInProgress();
        std::lock_guard lock(writes.mutex);
        if (writes.abandoned) return ECANCELED;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[40];
            std::snprintf(suffix, sizeof suffix, "%d-%u-%08x", int(::getpid()), counter++, unsigned(entropy()));
            // The target's name may use nearly all of NAME_MAX; the temporary's
            // then keeps only the start of it.
            const std::string base = baseNameOf(target);
            const size_t room = kMaxNameBytes - 1 - kTemporaryMarker.size() - std::strlen(suffix);
            std::string candidate =
                folderOf(target) + "/." + base.substr(0, std::min(base.size(), room)) + std::string(kTemporaryMarker) + suffix;
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
            if (fd >= 0) {
                // Held, through a second descriptor, until the temporary is
                // gone or renamed: closing the first one to check its errors
                // must not let go of it.
                ::flock(fd, LOCK_EX | LOCK_NB);
                lockFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                fd_ = fd;
                path_ = std::move(candidate);
                writes.temporaries.insert(path_);
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    int closeDescriptor() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }
    /// The temporary has become the target; the caller holds the lock of
    /// writesInProgress().
    void releaseLocked(WritesInProgress& writes) {
        writes.temporaries.erase(path_);
        path_.clear();
    }

private:
    int fd_ = -1;
    int lockFd_ = -1;
    std::string path_;
};

int writeAll(int fd, std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        left -= size_t(n);
    }
    return 0;
}

/// Errors meaning "this filesystem cannot do that operation", as opposed to a
/// real refusal such as EEXIST or EACCES.
bool unsupported(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EPERM; }

/// Moves the temporary to `target` only if nothing is there. renameat2 does it
/// in one step; filesystems without it get link()+unlink(), which fails on an
/// existing name just the same. Returns 0 or an errno.
int moveIntoPlaceKeepingExisting(const std::string& temporary, const std::string& target) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int renameError = errno;
    if (!unsupported(renameError) || renameError == EPERM) return renameError;
    if (::link(temporary.c_str(), target.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    const int linkError = errno;
    if (!unsupported(linkError)) return linkError;
    // No hard links either (FAT, some network mounts): claim the name with an
    // exclusive create, then rename over the empty file that we ourselves made.
    const int claim = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (claim < 0) return errno;
    ::close(claim);
    if (::rename(temporary.c_str(), target.c_str()) == 0) return 0;
    const int err = errno;
    ::unlink(target.c_str());
    return err;
}

/// Makes the new directory entry durable. Filesystems that cannot sync a folder
/// (EINVAL) are not an error: the data itself was already synced.
int syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
    ::close(fd);
    return err;
}

}  // namespace

Status writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, ExistingFile existing, unsigned mode) {
    if (path.empty()) return Status::failure("cannot write a file with an empty name");
    if (path.back() == '/') return Status::failure(path + ": is a folder, not a file name");

    removeAbandonedTemporaries(folderOf(path));
    TemporaryFile temporary;
    if (const int err = temporary.create(path, mode)) return Status::failure(describe(path, err));
    if (const int err = writeAll(temporary.fd(), bytes)) return Status::failure(describe(path, err));
    if (::fsync(temporary.fd()) != 0) return Status::failure(describe(path, errno));
    if (const int err = temporary.closeDescriptor()) return Status::failure(describe(path, err));

    {
        WritesInProgress& writes = writesInProgress();
        std::lock_guard lock(writes.mutex);
        // An abandonment already removed the temporary; the rename below would
        // only fail on it, less clearly.
        if (writes.abandoned) return Status::failure(describe(path, ECANCELED));
        int err = 0;
        if (existing == ExistingFile::keep)
            err = moveIntoPlaceKeepingExisting(temporary.path(), path);
        else if (::rename(temporary.path().c_str(), path.c_str()) != 0)
            err = errno;
        if (err == EEXIST && existing == ExistingFile::keep) return Status::failure(path + ": already exists and was kept");
        if (err) return Status::failure(describe(path, err));
        temporary.releaseLocked(writes);
    }

    if (const int err = syncFolder(folderOf(path)))
        return Status::failure(path + ": written, but its folder could not be synced: " + std::strerror(err));
    return {};
}

void abandonWritesInProgress() {
    WritesInProgress& writes = writesInProgress();
    std::lock_guard lock(writes.mutex);
    writes.abandoned = true;
    for (const std::string& temporary : writes.temporaries) ::unlink(temporary.c_str());
}

int64_t readAt(int fd, uint64_t offset, void* out, size_t count) {
    size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::pread(fd, static_cast<uint8_t*>(out) + filled, count - filled, off_t(offset + filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        filled += size_t(n);
    }
    return int64_t(filled);
}

Result<int> openForReading(const std::string& path, Readable readable) {
    // Never blocks in open(): a FIFO without a writer, or a device, would
    // otherwise hold the caller for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Result<int>::failure(describe(path, errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return Result<int>::failure(describe(path, err));
    }
    const bool pipe = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(pipe && readable == Readable::filesAndPipes)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) return Result<int>::failure(path + ": is a folder, not a file");
        return Result<int>::failure(path + ": not a regular file");
    }
    if (pipe) {
        // A pipe given on purpose (a shell's <(...), a FIFO) is read as it
        // comes. A FIFO whose writer has not opened it yet would read as
        // empty: wait for the writer, as any reader of a FIFO does.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        pollfd ready{fd, POLLIN, 0};
        while (S_ISFIFO(info.st_mode) && ::poll(&ready, 1, -1) < 0 && errno == EINTR) {}
    }
    return fd;
}

Result<std::string> readWholeFile(const std::string& path, size_t maxBytes, Readable readable) {
    auto opened = openForReading(path, readable);
    if (!opened) return Result<std::string>::failure(opened.error());
    const int fd = *opened;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return Result<std::string>::failure(describe(path, err));
    }
    const auto tooLarge = [&] {
        return Result<std::string>::failure(path + ": larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (S_ISREG(info.st_mode) && uint64_t(info.st_size) > maxBytes) {
        ::close(fd);
        return tooLarge();
    }

    // The size from fstat is only a hint: the file may grow, and pipes or /proc
    // files report 0. Read until end of file, never past the cap.
    const size_t cap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::string content;
    content.resize(S_ISREG(info.st_mode) ? size_t(info.st_size) : 0);
    size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (content.size() > maxBytes) break;
            content.resize(std::min(cap, std::max<size_t>(content.size() * 2, 64 * 1024)));
        }
        const ssize_t n = ::read(fd, content.data() + filled, content.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return Result<std::string>::failure(describe(path, err));
        }
        if (n == 0) break;
        filled += size_t(n);
    }
    ::close(fd);
    if (filled > maxBytes) return tooLarge();
    content.resize(filled);
    return content;
}

}  // namespace brimlux::imaging
