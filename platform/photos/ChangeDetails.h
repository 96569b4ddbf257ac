// SPDX-License-Identifier: MIT
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/photos/Asset.h"

namespace brimlux::photos {

/// An item that kept its identity but changed place: from its index in the old
/// list to its index in the new one.
struct Move {
    size_t from = 0;
    size_t to = 0;
    bool operator==(const Move&) const = default;
};

/// How one fetch result became another, in the terms a grid's batch update
/// takes: delete `removedIndexes` and the `from` of every move (indexes in the
/// old list, highest first), then insert `insertedIndexes` and the `to` of every
/// move (indexes in the new list, lowest first). That turns the old list into
/// the new one.
///
/// `changedIndexes` (ascending) are indexes in the new list, that is after the
/// removals, insertions and moves, of the items whose content changed, whether
/// they stayed in place or also moved (an item that moved and changed is in
/// `moves` and its `to` is in `changedIndexes`). Inserted items are never in it:
/// they are read afresh anyway. A grid therefore reloads them once the batch
/// above is applied, in an update of its own: inside the batch, reloads would
/// be read as old indexes, and reloading an item that is also moved in the same
/// batch is ambiguous.
struct ChangeDetails {
    FetchResult fetchResultBeforeChanges;
    FetchResult fetchResultAfterChanges;
    bool hasIncrementalChanges = true;
    std::vector<size_t> removedIndexes;
    std::vector<size_t> insertedIndexes;
    std::vector<size_t> changedIndexes;
    std::vector<Move> moves;

    bool hasMoves() const { return !moves.empty(); }
    bool empty() const { return removedIndexes.empty() && insertedIndexes.empty() && changedIndexes.empty() && moves.empty(); }
};

/// The index work that turns `before` into `after` (compared by identifier),
/// with the meaning of ChangeDetails; `changed` names identifiers whose content
/// changed. Items that stay keep as many as possible in place (a longest run in
/// the same order); the rest move.
struct IndexChanges {
    std::vector<size_t> removed, inserted, changed;
    std::vector<Move> moves;
};
IndexChanges diffIdentifiers(const std::vector<std::string>& before, const std::vector<std::string>& after,
                             const std::set<std::string>& changed);

ChangeDetails changeDetails(FetchResult before, FetchResult after, const std::set<std::string>& changed);

}  // namespace brimlux::photos
