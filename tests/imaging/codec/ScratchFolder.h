// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brimlux::imaging::testing {

/// A fresh folder under the system temporary folder, removed with everything in it.
class ScratchFolder {
public:
    // mkdtemp replaces the X characters in place, so it needs a writable string; path_ stays empty
    // if it fails.
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brimlux-codec-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    // Owner rights come back first, since a test may have made the folder read-only and its
    // entries could not be removed then. The error_code overloads keep the destructor from
    // throwing.
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Names of direct entries only, in no particular order, so sort them before comparing.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            result.push_back(entry.path().filename().string());
        return result;
    }

    void write(const std::string& name, const std::string& content) const {
        // The temporary stream closes at the end of the statement, so the content can be read back
        // at once.
        std::ofstream(file(name), std::ios::binary) << content;
    }
    void write(const std::string& name, const std::vector<uint8_t>& content) const {
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    }
    // A missing file reads as an empty string, just like an empty one.
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

}  // namespace brimlux::imaging::testing
