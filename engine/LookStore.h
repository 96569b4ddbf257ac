// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/imaging/Result.h"

namespace brimlux::engine {

/// One of the person's own looks: its name as shown, and the copy the store keeps.
struct PersonalLook {
    std::string name;
    std::string path;
    bool operator==(const PersonalLook&) const = default;
    std::strong_ordering operator<=>(const PersonalLook&) const = default;
};

/// The person's own looks, kept as copies of their files in one folder of the
/// application's data. A look's file name is its name with '%', '/' and a
/// leading '.' written as %XX, so the folder alone is the list: nothing else to
/// keep in step, and a name can never reach outside the folder.
///
/// Plain C++ and nothing of the engine's, so a tool that only lists the looks
/// loads no codecs. Reading and adding looks (which need the codecs) is in
/// LookFiles.h. Not synchronised: the folder is the shared state, and each
/// call reads it afresh.
class LookStore {
public:
    explicit LookStore(std::string folder) : folder_(std::move(folder)) {}
    /// The store in "<application data folder>/looks".
    static LookStore standard();
    /// $BRIMLUX_DATA_DIR when set, else "<XDG_DATA_HOME or ~/.local/share>/brimlux":
    /// the folder the application keeps its data in (foundation's
    /// applicationDataFolder, for programs without Qt).
    static std::string applicationDataFolder();

    const std::string& folder() const { return folder_; }

    /// The looks in the folder, by name (case folded for the order), each name
    /// once. Files other than .cube and .png, and hidden ones, are not looks. A
    /// missing folder is an empty list.
    std::vector<PersonalLook> list() const;
    std::optional<PersonalLook> find(std::string_view name) const;
    /// Removes the look's copy (never anything outside the folder).
    Status remove(std::string_view name) const;

    /// The name a person asked for, cleaned for display, or why it cannot be a
    /// look's: empty once cleaned, or already a built-in look's name.
    static Result<std::string> checkedName(std::string_view requested);
    /// The name a look from `file` gets by default: its base name without extension.
    static std::string defaultName(std::string_view file);
    /// Where a look named `name` is kept, with `extension` (".cube" or ".png").
    std::string pathFor(std::string_view name, std::string_view extension) const;

    /// Held while a look is added or removed, by every process that shares the
    /// folder: checking a name is free and writing its copy are then one step
    /// (an flock on the folder itself, so a killed holder lets go). Makes the folder.
    class Exclusive {
    public:
        explicit Exclusive(int fd) : fd_(fd) {}
        Exclusive(Exclusive&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
        Exclusive& operator=(Exclusive&&) = delete;
        ~Exclusive();

    private:
        int fd_;
    };
    Result<Exclusive> exclusive() const;

    /// Longest name shown, in characters.
    static constexpr size_t kMaxNameLength = 40;

private:
    std::string folder_;
};

}  // namespace brimlux::engine
