// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/imaging/Result.h"
#include "platform/photos/Asset.h"

struct sqlite3;

namespace brimlux::photos {

/// What the index remembers of a file besides its asset: enough to tell
/// whether the file changed since it was read.
struct IndexedFile {
    Asset asset;
    int64_t fileSize = 0;
    int64_t modificationNs = 0;
};

/// The SQLite index of a library folder: a cache of what the folder holds. One
/// object is one connection; use it from one thread at a time. The file is kept
/// in write-ahead-log mode so that readers on other connections go on seeing
/// the last committed state while a writer's transaction is open. Every
/// statement binds its values.
class IndexDatabase {
public:
    /// The schema this code writes; a file with a newer one is refused.
    static int currentSchemaVersion();

    /// Why an index could not be opened: the cure differs (rebuild, keep it
    /// elsewhere, or leave it alone).
    enum class Failure { none, cannotWrite, damaged, newerSchema };
    /// Opens (creating if absent) and migrates. Fails naming the file when it is
    /// not a database, is damaged, cannot be written, or has a newer schema;
    /// `failure`, when given, tells which.
    static Result<std::unique_ptr<IndexDatabase>> open(const std::string& path, Failure* failure = nullptr);
    /// A fresh index that lives only in this connection's memory.
    static Result<std::unique_ptr<IndexDatabase>> openInMemory();
    /// A read-only connection to an index that `open` already checked and migrated.
    static Result<std::unique_ptr<IndexDatabase>> openReader(const std::string& path);
    ~IndexDatabase();

    int schemaVersion() const;

    /// Runs `body` in one transaction: committed when it returns ok, rolled back otherwise.
    Status inTransaction(const std::function<Status()>& body);

    Status upsert(const IndexedFile& file);
    Status remove(const std::string& relativePath);
    /// Marks the asset's pixels as undecodable, unless its row describes another
    /// version of the file than the one of this size and time.
    Status markUnreadable(const std::string& identifier, int64_t fileSize, int64_t modificationNs);

    /// A file of the folder that is not a photo, as of this size and time.
    struct NotPhoto {
        std::string relativePath;
        int64_t fileSize = 0;
        int64_t modificationNs = 0;
    };
    Status rememberNotPhoto(const NotPhoto& file);
    Status forgetNotPhoto(const std::string& relativePath);
    std::vector<NotPhoto> notPhotos() const;

    std::vector<IndexedFile> allFiles() const;
    /// All image assets, newest first; equal dates in path order.
    FetchResult fetchImages() const;
    /// The assets with these identifiers, in the order asked, missing ones left
    /// out; all read from one committed state.
    FetchResult fetchByIdentifiers(const std::vector<std::string>& identifiers) const;

private:
    IndexDatabase(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    static Result<std::unique_ptr<IndexDatabase>> connect(const std::string& path, int flags);
    Status migrate();
    Status exec(const char* sql);
    sqlite3* db_;
    std::string path_;
};

}  // namespace brimlux::photos
