// SPDX-License-Identifier: MIT
#include "platform/photos/IndexDatabase.h"

#include <sqlite3.h>

#include <unordered_map>

#include "platform/photos/Schema.h"

namespace brimlux::photos {

namespace {

/// A prepared statement, finalized on scope exit.
class Statement {
public:
    // A failed prepare leaves stmt_ null instead of reporting anything. SQLite then answers
    // SQLITE_MISUSE to later binds and steps, which is neither SQLITE_DONE nor SQLITE_ROW, so a
    // caller comparing the step's result sees the failure there.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool valid() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, so the string may
    // go away before the step; the explicit length means no terminator is looked for.
    void bind(int i, const std::string& text) { sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT); }
    void bind(int i, int64_t value) { sqlite3_bind_int64(stmt_, i, value); }
    int step() { return sqlite3_step(stmt_); }
    // Columns count from 0, unlike the parameters of bind. The text is fetched before its length,
    // because fetching may convert the value and the byte count must describe the converted form.
    // SQL NULL reads as an empty string.
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Shared by migrate, which puts it in its error, and open, which looks for it there to tell a
// newer schema from other failures.
constexpr const char* kNewerSchema = "newer than this program's";

// The order is a contract with readRow, which reads these by position: a column added or moved
// here must be changed there too.
constexpr const char* kFileColumns =
    "identifier, path, width, height, creation_date, media_type, file_size, modification_ns, unreadable";

// Call only right after a step that returned SQLITE_ROW, on a query that selects kFileColumns.
IndexedFile readRow(const Statement& s) {
    IndexedFile f;
    f.asset.localIdentifier = s.text(0);
    f.asset.relativePath = s.text(1);
    f.asset.pixelWidth = int(s.integer(2));
    f.asset.pixelHeight = int(s.integer(3));
    f.asset.creationDate = s.integer(4);
    // Stored as the enum's number, so renumbering MediaType would change the meaning of rows
    // already written.
    f.asset.mediaType = static_cast<MediaType>(s.integer(5));
    f.fileSize = s.integer(6);
    f.modificationNs = s.integer(7);
    f.asset.unreadable = s.integer(8) != 0;
    return f;
}

/// Failures of the disk or of permissions, as opposed to the file's content.
bool isWriteError(int code) {
    // Extended result codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_AUTH: return true;
        default: return false;
    }
}

}  // namespace

// The version is simply the number of migrations, so new ones belong at the end of the list;
// removing or reordering one would change what the versions already stored in files mean.
int IndexDatabase::currentSchemaVersion() { return int(schemaMigrations().size()); }

// Opens the handle only. SQLite reads the file lazily, so success here does not show that it is a
// database; open does that with its own check.
Result<std::unique_ptr<IndexDatabase>> IndexDatabase::connect(const std::string& path, int flags) {
    using R = Result<std::unique_ptr<IndexDatabase>>;
    sqlite3* db = nullptr;
    // A link put in the index's place after it was checked is refused here too.
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a handle, which carries the message and has to be
        // closed. The message belongs to the handle, so it is copied before the close; the handle
        // is null only when memory ran out.
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        const char* what =
            flags & SQLITE_OPEN_READWRITE ? ": cannot write the library index (" : ": cannot open the library index (";
        return R::failure(path + what + why + ")");
    }
    // A reader can still meet a lock briefly (the writer's checkpoint, or the
    // first connection setting up the log); wait for it rather than fail a fetch.
    sqlite3_busy_timeout(db, 5000);
    // From here the object owns the handle and its destructor closes it.
    return R(std::unique_ptr<IndexDatabase>(new IndexDatabase(db, path)));
}

// The steps go from harmless to writing: the content is checked first, then the log mode is set,
// then the schema is migrated, so a file found damaged is left as it was.
Result<std::unique_ptr<IndexDatabase>> IndexDatabase::open(const std::string& path, Failure* failure) {
    using R = Result<std::unique_ptr<IndexDatabase>>;
    Failure ignored = Failure::none;
    Failure& why = failure ? *failure : ignored;
    // Assumed until shown otherwise: the returns for a failed connect and for a read-only file
    // rely on this value.
    why = Failure::cannotWrite;
    R index = connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!index) return index;
    // Borrowed from the index, which stays alive in this function for as long as the handle is
    // used.
    sqlite3* db = (*index)->db_;
    // Reads the connection's latest error, so it must be called before any other SQLite call on
    // this handle replaces it.
    auto failed = [&](const std::string& what) {
        const int code = sqlite3_errcode(db);
        why = isWriteError(code) ? Failure::cannotWrite : Failure::damaged;
        return R::failure(path + (why == Failure::cannotWrite ? ": cannot write the library index (" : what) +
                          sqlite3_errmsg(db) + ")");
    };
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check.valid() || check.step() != SQLITE_ROW || check.text(0) != "ok")
            return failed(": the library index is damaged (");
    }
    // SQLite opens a file it may not write read-only without a word.
    if (sqlite3_db_readonly(db, "main") == 1) return R::failure(path + ": cannot write the library index (read-only)");
    {
        // Kept in the file, so every later connection reads alongside the writer.
        Statement wal(db, "PRAGMA journal_mode = WAL");
        if (!wal.valid() || wal.step() != SQLITE_ROW) return failed(": cannot set up the library index's log (");
    }
    if (Status s = index.value()->migrate(); !s) {
        const bool newer = s.error().find(kNewerSchema) != std::string::npos;
        why = newer ? Failure::newerSchema : isWriteError(sqlite3_errcode(db)) ? Failure::cannotWrite : Failure::damaged;
        return R::failure(s.error());
    }
    why = Failure::none;
    return index;
}

Result<std::unique_ptr<IndexDatabase>> IndexDatabase::openInMemory() {
    using R = Result<std::unique_ptr<IndexDatabase>>;
    // SQLite gives each such connection a separate, empty database. There is nothing to check and
    // no log to set up, and migrate runs the whole list from version 0.
    R index = connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!index) return index;
    if (Status s = index.value()->migrate(); !s) return R::failure(s.error());
    return index;
}

Result<std::unique_ptr<IndexDatabase>> IndexDatabase::openReader(const std::string& path) {
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty index.
    return connect(path, SQLITE_OPEN_READONLY);
}

// sqlite3_close refuses while statements are unfinalized, which is why each Statement is kept to a
// scope inside one method.
IndexDatabase::~IndexDatabase() { sqlite3_close(db_); }

Status IndexDatabase::exec(const char* sql) {
    char* message = nullptr;
    // Runs all the statements in the string, stopping at the first that fails. The message is
    // allocated by SQLite and has to be released with sqlite3_free.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return Status::failure(path_ + ": " + why);
    }
    return {};
}

int IndexDatabase::schemaVersion() const {
    Statement s(db_, "SELECT version FROM schema_version");
    // An empty version table reads as 0, which makes migrate start from the first migration.
    if (!s.valid() || s.step() != SQLITE_ROW) return 0;
    return int(s.integer(0));
}

// Brings the file up to date one version at a time. With three migrations and a file at version 1,
// the loop runs entries 1 and 2 and records versions 2 and 3. Each step commits together with its
// version number, so an interrupted upgrade resumes after the last complete step.
Status IndexDatabase::migrate() {
    if (Status s = exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"); !s) return s;
    const int found = schemaVersion();
    const auto migrations = schemaMigrations();
    if (found > int(migrations.size()))
        return Status::failure(path_ + ": the library index has schema version " + std::to_string(found) + ", " + kNewerSchema +
                               " " + std::to_string(migrations.size()));
    for (int v = found; v < int(migrations.size()); ++v) {
        Status s = inTransaction([&]() -> Status {
            if (Status e = exec(migrations[size_t(v)]); !e) return e;
            // The table holds a single row, as schemaVersion reads only the first one it gets.
            if (Status e = exec("DELETE FROM schema_version"); !e) return e;
            Statement set(db_, "INSERT INTO schema_version (version) VALUES (?1)");
            set.bind(1, int64_t(v + 1));
            if (set.step() != SQLITE_DONE) return Status::failure(path_ + ": cannot record the schema version");
            return {};
        });
        if (!s) return Status::failure(s.error() + " (migrating to schema " + std::to_string(v + 1) + ")");
    }
    return {};
}

Status IndexDatabase::inTransaction(const std::function<Status()>& body) {
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows up before the
    // body has done any work. SQLite does not nest BEGIN, so a body must not call inTransaction
    // itself.
    if (Status s = exec("BEGIN IMMEDIATE"); !s) return s;
    Status result = body();
    if (!result) {
        exec("ROLLBACK");
        return result;
    }
    if (Status s = exec("COMMIT"); !s) {
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
        exec("ROLLBACK");
        return s;
    }
    return {};
}

// A row with the same identifier is overwritten in every other column, the unreadable mark
// included, so a file that was read anew does not keep the mark of its former content.
Status IndexDatabase::upsert(const IndexedFile& f) {
    Statement s(db_,
                "INSERT INTO assets (identifier, path, width, height, creation_date, media_type, file_size, "
                "modification_ns, unreadable) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                "ON CONFLICT(identifier) DO UPDATE SET path = excluded.path, width = excluded.width, "
                "height = excluded.height, creation_date = excluded.creation_date, "
                "media_type = excluded.media_type, file_size = excluded.file_size, "
                "modification_ns = excluded.modification_ns, unreadable = excluded.unreadable");
    s.bind(1, f.asset.localIdentifier);
    s.bind(2, f.asset.relativePath);
    s.bind(3, int64_t(f.asset.pixelWidth));
    s.bind(4, int64_t(f.asset.pixelHeight));
    s.bind(5, f.asset.creationDate);
    s.bind(6, int64_t(f.asset.mediaType));
    s.bind(7, f.fileSize);
    s.bind(8, f.modificationNs);
    s.bind(9, int64_t(f.asset.unreadable));
    if (s.step() != SQLITE_DONE)
        return Status::failure(path_ + ": cannot index " + f.asset.relativePath + " (" + sqlite3_errmsg(db_) + ")");
    return {};
}

Status IndexDatabase::markUnreadable(const std::string& identifier, int64_t fileSize, int64_t modificationNs) {
    Statement s(db_, "UPDATE assets SET unreadable = 1 WHERE identifier = ?1 AND file_size = ?2 AND modification_ns = ?3");
    s.bind(1, identifier);
    s.bind(2, fileSize);
    s.bind(3, modificationNs);
    // Matching no row is also SQLITE_DONE, so a file that has changed or gone in the meantime
    // gives success with nothing marked.
    if (s.step() != SQLITE_DONE)
        return Status::failure(path_ + ": cannot mark " + identifier + " unreadable (" + sqlite3_errmsg(db_) + ")");
    return {};
}

Status IndexDatabase::remove(const std::string& relativePath) {
    // Succeeds too when no row has this path.
    Statement s(db_, "DELETE FROM assets WHERE path = ?1");
    s.bind(1, relativePath);
    if (s.step() != SQLITE_DONE)
        return Status::failure(path_ + ": cannot forget " + relativePath + " (" + sqlite3_errmsg(db_) + ")");
    return {};
}

Status IndexDatabase::rememberNotPhoto(const NotPhoto& file) {
    // A path has one row; remembering it again replaces the size and time that the next scan
    // compares.
    Statement s(db_,
                "INSERT INTO not_photos (path, file_size, modification_ns) VALUES (?1, ?2, ?3) "
                "ON CONFLICT(path) DO UPDATE SET file_size = excluded.file_size, modification_ns = excluded.modification_ns");
    s.bind(1, file.relativePath);
    s.bind(2, file.fileSize);
    s.bind(3, file.modificationNs);
    if (s.step() != SQLITE_DONE)
        return Status::failure(path_ + ": cannot remember " + file.relativePath + " (" + sqlite3_errmsg(db_) + ")");
    return {};
}

Status IndexDatabase::forgetNotPhoto(const std::string& relativePath) {
    // Scans call this for files that may never have been remembered, and deleting nothing counts
    // as success.
    Statement s(db_, "DELETE FROM not_photos WHERE path = ?1");
    s.bind(1, relativePath);
    if (s.step() != SQLITE_DONE)
        return Status::failure(path_ + ": cannot forget " + relativePath + " (" + sqlite3_errmsg(db_) + ")");
    return {};
}

std::vector<IndexDatabase::NotPhoto> IndexDatabase::notPhotos() const {
    Statement s(db_, "SELECT path, file_size, modification_ns FROM not_photos");
    std::vector<NotPhoto> files;
    while (s.step() == SQLITE_ROW) files.push_back({s.text(0), s.integer(1), s.integer(2)});
    return files;
}

std::vector<IndexedFile> IndexDatabase::allFiles() const {
    // The joined string is a temporary, but it lives until the constructor returns, and SQLite has
    // compiled the text by then.
    Statement s(db_, (std::string("SELECT ") + kFileColumns + " FROM assets").c_str());
    std::vector<IndexedFile> files;
    while (s.step() == SQLITE_ROW) files.push_back(readRow(s));
    return files;
}

FetchResult IndexDatabase::fetchImages() const {
    Statement s(
        db_, (std::string("SELECT ") + kFileColumns + " FROM assets WHERE media_type = ?1 ORDER BY creation_date DESC, path ASC")
                 .c_str());
    // Rows of other media types stay in the table and are still returned by allFiles.
    s.bind(1, int64_t(MediaType::image));
    FetchResult assets;
    while (s.step() == SQLITE_ROW) assets.push_back(readRow(s).asset);
    return assets;
}

FetchResult IndexDatabase::fetchByIdentifiers(const std::vector<std::string>& identifiers) const {
    // One statement per identifier: without a transaction around them, a
    // rescan committing in between would mix two states in one answer.
    Statement begin(db_, "BEGIN");
    // When BEGIN fails, as it does inside a transaction that is already open, the reads go ahead
    // anyway and the COMMIT below is skipped, so that outer transaction is not ended here.
    const bool inSnapshot = begin.valid() && begin.step() == SQLITE_DONE;
    FetchResult assets;
    {
        // The inner block finalizes this statement before the COMMIT, so no unfinished read keeps
        // the snapshot open.
        Statement s(db_, (std::string("SELECT ") + kFileColumns + " FROM assets WHERE identifier = ?1").c_str());
        for (const std::string& id : identifiers) {
            // SQLite rejects a bind on a statement that has been stepped and not reset. On the
            // first round the reset does nothing.
            sqlite3_reset(s.get());
            s.bind(1, id);
            // An identifier asked for twice gives its asset twice.
            if (s.step() == SQLITE_ROW) assets.push_back(readRow(s).asset);
        }
    }
    if (inSnapshot) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return assets;
}

}  // namespace brimlux::photos
