// SPDX-License-Identifier: MIT
#include "FolderScanner.h"

#include <dirent.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace brimlux::photos {

namespace {

int64_t modificationOf(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

/// The path with every link resolved; empty when it cannot be resolved.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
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
        if (S_ISDIR(st.st_mode))
            walk(w, childRelative);
        else if (S_ISREG(st.st_mode) && w.collectFiles)
            w.out.push_back({childRelative, int64_t(st.st_size), modificationOf(st)});
    }
    ::closedir(dir);
}

}  // namespace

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
