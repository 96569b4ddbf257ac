// SPDX-License-Identifier: MIT
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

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

/// Closes the descriptor and removes the temporary unless released; every early
/// return below therefore leaves nothing behind.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    /// Creates a fresh hidden file beside `target`; O_EXCL makes a name clash a
    /// retry, never a shared file.
    int create(const std::string& target) {
        static std::atomic<unsigned> counter{0};
        std::random_device entropy;
        const std::string stem = folderOf(target) + "/." + baseNameOf(target) + ".tmp-";
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[40];
            std::snprintf(suffix, sizeof suffix, "%d-%u-%08x", int(::getpid()), counter++, unsigned(entropy()));
            std::string candidate = stem + suffix;
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                fd_ = fd;
                path_ = std::move(candidate);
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
    /// The temporary has become the target (or was removed by the caller).
    void release() { path_.clear(); }

private:
    int fd_ = -1;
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

Status writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, ExistingFile existing) {
    if (path.empty()) return Status::failure("cannot write a file with an empty name");
    if (path.back() == '/') return Status::failure(path + ": is a folder, not a file name");

    TemporaryFile temporary;
    if (const int err = temporary.create(path)) return Status::failure(describe(path, err));
    if (const int err = writeAll(temporary.fd(), bytes)) return Status::failure(describe(path, err));
    if (::fsync(temporary.fd()) != 0) return Status::failure(describe(path, errno));
    if (const int err = temporary.closeDescriptor()) return Status::failure(describe(path, err));

    if (existing == ExistingFile::keep) {
        const int err = moveIntoPlaceKeepingExisting(temporary.path(), path);
        if (err == EEXIST) return Status::failure(path + ": already exists and was kept");
        if (err) return Status::failure(describe(path, err));
    } else if (::rename(temporary.path().c_str(), path.c_str()) != 0) {
        return Status::failure(describe(path, errno));
    }
    temporary.release();

    if (const int err = syncFolder(folderOf(path)))
        return Status::failure(path + ": written, but its folder could not be synced: " + std::strerror(err));
    return {};
}

Result<std::string> readWholeFile(const std::string& path, size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result<std::string>::failure(describe(path, errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return Result<std::string>::failure(describe(path, err));
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return Result<std::string>::failure(path + ": is a folder, not a file");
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
