// SPDX-License-Identifier: MIT
#include "platform/photos/FolderScanner.h"

#include <dirent.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <utility>

namespace brimlux::photos {

namespace {

int64_t modificationOf(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

/// The path with every link resolved; empty when it cannot be resolved.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

/// The kernel's own filesystems (processes, devices, settings): their files
/// are not photos and some cost gigabytes to read while claiming 0 bytes.
bool isKernelFilesystem(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x9fa0:      // proc
        case 0x62656572:  // sysfs
        case 0x1cd1:      // devpts
        case 0x64626720:  // debugfs
        case 0x74726163:  // tracefs
        case 0x73636673:  // securityfs
        case 0x27e0eb:    // cgroup
        case 0x63677270:  // cgroup2
        case 0xcafe4a11:  // bpf
        case 0x62656570:  // configfs
        case 0x6165676c:  // pstore
        case 0xde5e81e4:  // efivarfs
            return true;
        default: return false;
    }
}

bool isAtOrUnder(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

/// Whether a link leads to `realRoot` or below it: a link out of the library
/// (to the home folder, say) would index whatever lies there.
bool staysInside(const std::string& link, const std::string& realRoot) {
    const std::string target = resolved(link);
    if (target.empty() || realRoot.empty()) return false;
    if (realRoot == "/") return true;
    return target == realRoot || (target.size() > realRoot.size() && target.compare(0, realRoot.size(), realRoot) == 0 &&
                                  target[realRoot.size()] == '/');
}

struct Walk {
    std::string root;
    std::string realRoot;
    std::set<std::pair<dev_t, ino_t>> seen;
    bool collectFiles = true;
    std::vector<FolderEntry> out;
    std::vector<std::string> folders;
};

void walk(Walk& w, const std::string& relative) {
    const std::string folder = relative.empty() ? w.root : w.root + "/" + relative;
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0 || !w.seen.insert({folderStat.st_dev, folderStat.st_ino}).second) return;
    if (isKernelFilesystem(folder) || (w.realRoot == "/" && relative == "dev")) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    w.folders.push_back(relative);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (!w.collectFiles && entry->d_type == DT_REG) continue;  // spares a stat per photo
        const std::string childRelative = relative.empty() ? name : relative + "/" + name;
        const std::string child = w.root + "/" + childRelative;
        struct stat st {};
        if (::lstat(child.c_str(), &st) != 0) continue;  // vanished
        if (S_ISLNK(st.st_mode) && (!staysInside(child, w.realRoot) || ::stat(child.c_str(), &st) != 0)) continue;
        if (S_ISDIR(st.st_mode)) walk(w, childRelative);
        // An empty file holds no photo, and the pseudo-files of /proc and
        // /sys say 0 whatever reading them would cost: neither is opened.
        else if (S_ISREG(st.st_mode) && st.st_size > 0 && w.collectFiles)
            w.out.push_back({childRelative, int64_t(st.st_size), modificationOf(st)});
    }
    ::closedir(dir);
}

}  // namespace

Status checkLibraryFolder(const std::string& folder) {
    if (folder.empty()) return Status::failure("the library folder cannot be an empty name");
    const std::string real = resolved(folder);
    if (real.empty()) return {};  // a library whose folder is gone shows empty until it returns
    for (const char* system : {"/proc", "/sys", "/dev"})
        if (isAtOrUnder(real, system))
            return Status::failure(folder + ": " + system + " holds the system's own files, not photos");
    if (isKernelFilesystem(real)) return Status::failure(folder + ": holds the system's own files, not photos");
    return {};
}

std::vector<FolderEntry> listFolder(const std::string& root) {
    Walk w{root, resolved(root), {}, true, {}, {}};
    walk(w, "");
    std::sort(w.out.begin(), w.out.end(), [](const auto& a, const auto& b) { return a.relativePath < b.relativePath; });
    return std::move(w.out);
}

std::vector<std::string> listSubfolders(const std::string& root) {
    Walk w{root, resolved(root), {}, false, {}, {}};
    walk(w, "");
    return std::move(w.folders);
}

bool statFile(const std::string& path, int64_t& fileSize, int64_t& modificationNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    fileSize = int64_t(st.st_size);
    modificationNs = modificationOf(st);
    return true;
}

}  // namespace brimlux::photos
