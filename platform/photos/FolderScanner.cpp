// SPDX-License-Identifier: MIT
#include "FolderScanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

namespace brimlux::photos {

namespace {

int64_t modificationOf(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

void walk(const std::string& root, const std::string& relative, std::set<std::pair<dev_t, ino_t>>& seen,
          std::vector<FolderEntry>& out) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0 || !seen.insert({folderStat.st_dev, folderStat.st_ino}).second)
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        const std::string childRelative = relative.empty() ? name : relative + "/" + name;
        struct stat st {};
        if (::stat((root + "/" + childRelative).c_str(), &st) != 0) continue;  // dangling link, vanished
        if (S_ISDIR(st.st_mode))
            walk(root, childRelative, seen, out);
        else if (S_ISREG(st.st_mode))
            out.push_back({childRelative, int64_t(st.st_size), modificationOf(st)});
    }
    ::closedir(dir);
}

}  // namespace

std::vector<FolderEntry> listFolder(const std::string& root) {
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<FolderEntry> out;
    walk(root, "", seen, out);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.relativePath < b.relativePath; });
    return out;
}

bool statFile(const std::string& path, int64_t& fileSize, int64_t& modificationNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    fileSize = int64_t(st.st_size);
    modificationNs = modificationOf(st);
    return true;
}

}  // namespace brimlux::photos
