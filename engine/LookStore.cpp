// SPDX-License-Identifier: MIT
#include "engine/LookStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/file.h>

#include "engine/FilterType.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::engine {

namespace fs = std::filesystem;

namespace {

// Keeps looks as plain files in one folder and turns names into file names and back. Listing scans
// the folder, decodes each file name and cleans the result; finding searches a fresh listing, and
// removal looks the name up while it holds the folder's lock. Nothing is cached between calls, so
// changes made by other processes show up on the next one. Listing and finding take no lock
// themselves.
std::string lower(std::string_view text) {
    std::string out(text);
    // Only ASCII letters are folded, whatever the locale, so the bytes of UTF-8 characters pass
    // through unchanged.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

bool isLookExtension(std::string_view extension) {
    const std::string e = lower(extension);
    return e == ".cube" || e == ".png";
}

std::string encodeName(std::string_view name) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // '%' is escaped too, so that decoding gives back the same name. A leading '.' would make
        // the file hidden, and the listing skips those. ".a/b%" becomes "%2Ea%2Fb%25".
        if (c == '%' || c == '/' || (i == 0 && c == '.')) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string decodeName(std::string_view stem) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < stem.size(); ++i) {
        // A '%' without two hex digits after it stays as it is, so a hand-made "50%" survives.
        // Decoded characters are not scanned again: "%2541" gives "%41", not "A".
        if (stem[i] == '%' && i + 2 < stem.size() && digit(stem[i + 1]) >= 0 && digit(stem[i + 2]) >= 0) {
            out += char(digit(stem[i + 1]) * 16 + digit(stem[i + 2]));
            i += 2;
        } else {
            out += stem[i];
        }
    }
    return out;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

}  // namespace

std::string LookStore::applicationDataFolder() {
    // A variable that is set but empty counts as unset, here and for the fallbacks.
    if (const char* chosen = std::getenv("BRIMLUX_DATA_DIR"); chosen && *chosen) return chosen;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/brimlux";
    return homeFolder() + "/.local/share/brimlux";
}

LookStore LookStore::standard() { return LookStore(applicationDataFolder() + "/looks"); }

std::vector<PersonalLook> LookStore::list() const {
    std::vector<PersonalLook> looks;
    std::error_code ec;
    // The error_code overloads keep this from throwing: a folder that cannot be opened gives an
    // empty list, and a failure midway ends the walk with what was read so far.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string file = path.filename().string();
        std::error_code unused;
        if (file.starts_with(".") || !isLookExtension(path.extension().string()) || !it->is_regular_file(unused)) continue;
        // Files put there by hand get the same cleaning as names typed in.
        std::string name = imaging::cleanForDisplay(decodeName(path.stem().string()), kMaxNameLength);
        if (name.empty()) continue;
        looks.push_back({std::move(name), path.string()});
    }
    // The path breaks ties, so the order does not depend on how the directory is read. With
    // Foo.cube and Foo.png the .cube sorts first and is the one kept below.
    std::sort(looks.begin(), looks.end(), [](const PersonalLook& a, const PersonalLook& b) {
        const std::string la = lower(a.name), lb = lower(b.name);
        return la != lb ? la < lb : a.path < b.path;
    });
    looks.erase(
        std::unique(looks.begin(), looks.end(), [](const PersonalLook& a, const PersonalLook& b) { return a.name == b.name; }),
        looks.end());
    return looks;
}

// The match is exact, including case, against names as the listing cleaned them.
std::optional<PersonalLook> LookStore::find(std::string_view name) const {
    for (PersonalLook& look : list())
        if (look.name == name) return std::move(look);
    return std::nullopt;
}

LookStore::Exclusive::~Exclusive() {
    if (fd_ >= 0) ::close(fd_);  // lets go of the lock
}

Result<LookStore::Exclusive> LookStore::exclusive() const {
    using R = Result<Exclusive>;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return R::failure(folder_ + ": cannot be made: " + ec.message());
    // Close-on-exec matters because a program started meanwhile would otherwise inherit the
    // descriptor and keep the lock alive.
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return R::failure(folder_ + ": " + std::strerror(errno));
    // Owned before locking, so a failed flock still closes the descriptor on return.
    Exclusive held(fd);
    // Blocks until the current holder lets go; a signal only restarts the wait.
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return R::failure(folder_ + ": cannot be locked: " + std::strerror(errno));
    return R(std::move(held));
}

Status LookStore::remove(std::string_view name) const {
    auto held = exclusive();
    if (!held) return Status::failure(held.error());
    // The path comes from the listing rather than pathFor, so files named by hand are found too.
    const auto look = find(name);
    if (!look) return Status::failure("no look named '" + imaging::cleanForDisplay(name, kMaxNameLength) + "'");
    std::error_code ec;
    // A file that has already vanished gives false without an error code, and is reported as a
    // failure as well.
    if (!fs::remove(look->path, ec) || ec)
        return Status::failure(look->path + ": cannot be removed" + (ec ? ": " + ec.message() : std::string()));
    return {};
}

// Cleaning comes first, so a name that only matches a built-in look once cleaned is refused too.
// Whether the folder already has the name is not checked here.
Result<std::string> LookStore::checkedName(std::string_view requested) {
    std::string name = imaging::cleanForDisplay(requested, kMaxNameLength);
    if (name.empty())
        return Result<std::string>::failure("the name '" + std::string(requested.substr(0, 40)) +
                                            "' has nothing left to show once control characters are removed");
    // `--filter NAME` must keep meaning the built-in look.
    if (filterNamed(name)) return Result<std::string>::failure("'" + name + "' is the name of a built-in look; choose another");
    return name;
}

// Only the last extension goes: "a/Warm.v2.cube" gives "Warm.v2".
std::string LookStore::defaultName(std::string_view file) { return fs::path(std::string(file)).stem().string(); }

// The extension is appended unencoded: "A/B" with ".cube" becomes "A%2FB.cube", which lists as
// "A/B" again.
std::string LookStore::pathFor(std::string_view name, std::string_view extension) const {
    return (fs::path(folder_) / (encodeName(name) + std::string(extension))).string();
}

}  // namespace brimlux::engine
