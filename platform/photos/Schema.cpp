// SPDX-License-Identifier: MIT
#include "platform/photos/Schema.h"

namespace brimlux::photos {

namespace {

// Version 1: the files of the folder and what was read from them.
constexpr const char* kSchema1 = R"sql(
CREATE TABLE assets (
    identifier TEXT PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    file_size INTEGER NOT NULL,
    modification_ns INTEGER NOT NULL,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    creation_date INTEGER NOT NULL,
    media_type INTEGER NOT NULL
);
)sql";

// Version 2: the newest-first fetch reads the index in order instead of sorting.
constexpr const char* kSchema2 = R"sql(
CREATE INDEX assets_by_date ON assets (media_type, creation_date DESC, path);
)sql";

// Version 3: a file whose pixels could not be decoded is marked, so it is not
// decoded again until it changes (a new size or time rewrites the row).
constexpr const char* kSchema3 = R"sql(
ALTER TABLE assets ADD COLUMN unreadable INTEGER NOT NULL DEFAULT 0;
)sql";

// Version 4: files that are not photos (videos, documents, damaged headers),
// remembered by size and time so a rescan does not read them again.
constexpr const char* kSchema4 = R"sql(
CREATE TABLE not_photos (
    path TEXT PRIMARY KEY,
    file_size INTEGER NOT NULL,
    modification_ns INTEGER NOT NULL
);
)sql";

constexpr const char* kMigrations[] = {kSchema1, kSchema2, kSchema3, kSchema4};

}  // namespace

std::span<const char* const> schemaMigrations() { return kMigrations; }

}  // namespace brimlux::photos
