// SPDX-License-Identifier: MIT
#include "platform/photos/ChangeDetails.h"

#include <algorithm>
#include <unordered_map>

namespace brimlux::photos {

namespace {

/// Positions (into `values`) of a longest strictly increasing subsequence.
std::vector<size_t> longestIncreasingRun(const std::vector<size_t>& values) {
    // An entry at index n of `tailIndex` is the position of the smallest value that ends a run of
    // length n + 1 so far, so the values it points at ascend and can be searched by halving.
    // `previous` links each position to the one before it in its run; SIZE_MAX marks a start.
    std::vector<size_t> tailIndex, previous(values.size(), SIZE_MAX);
    for (size_t i = 0; i < values.size(); ++i) {
        // An equal value replaces a tail instead of extending it, which keeps the run strict. For
        // {2, 0, 1}, 0 replaces 2 and 1 then extends 0, giving positions {1, 2}.
        auto it =
            std::lower_bound(tailIndex.begin(), tailIndex.end(), values[i], [&](size_t t, size_t v) { return values[t] < v; });
        if (it != tailIndex.begin()) previous[i] = *(it - 1);
        if (it == tailIndex.end())
            tailIndex.push_back(i);
        else
            *it = i;
    }
    std::vector<size_t> run;
    // The links lead from the last element back to the first, hence the reversal; empty input
    // starts at SIZE_MAX and gives an empty run.
    for (size_t i = tailIndex.empty() ? SIZE_MAX : tailIndex.back(); i != SIZE_MAX; i = previous[i]) run.push_back(i);
    std::reverse(run.begin(), run.end());
    return run;
}

}  // namespace

IndexChanges diffIdentifiers(const std::vector<std::string>& before, const std::vector<std::string>& after,
                             const std::set<std::string>& changed) {
    std::unordered_map<std::string, size_t> oldIndex, newIndex;
    for (size_t i = 0; i < before.size(); ++i) oldIndex.emplace(before[i], i);
    for (size_t i = 0; i < after.size(); ++i) newIndex.emplace(after[i], i);

    IndexChanges c;
    for (size_t i = 0; i < before.size(); ++i)
        if (!newIndex.count(before[i])) c.removed.push_back(i);

    // Kept items in new order, by their old index: the longest increasing run stays put.
    std::vector<size_t> keptNew, keptOld;
    for (size_t j = 0; j < after.size(); ++j) {
        auto found = oldIndex.find(after[j]);
        if (found == oldIndex.end())
            c.inserted.push_back(j);
        else
            keptNew.push_back(j), keptOld.push_back(found->second);
    }
    // From {a, b, c} to {c, a, b}, `keptOld` is {2, 0, 1}: a and b stay, and the one move is c
    // from 2 to 0.
    const std::vector<size_t> stay = longestIncreasingRun(keptOld);
    std::vector<bool> stays(keptNew.size(), false);
    for (size_t k : stay) stays[k] = true;
    for (size_t k = 0; k < keptNew.size(); ++k) {
        if (!stays[k]) c.moves.push_back({keptOld[k], keptNew[k]});
        // A move alone would show the old picture at the new place.
        if (changed.count(after[keptNew[k]])) c.changed.push_back(keptNew[k]);
    }
    return c;
}

ChangeDetails changeDetails(FetchResult before, FetchResult after, const std::set<std::string>& changed) {
    auto ids = [](const FetchResult& r) {
        std::vector<std::string> out;
        out.reserve(r.size());
        for (const Asset& a : r) out.push_back(a.localIdentifier);
        return out;
    };
    // The identifiers must be gathered before both results are moved from below.
    IndexChanges c = diffIdentifiers(ids(before), ids(after), changed);
    ChangeDetails d;
    d.fetchResultBeforeChanges = std::move(before);
    d.fetchResultAfterChanges = std::move(after);
    d.removedIndexes = std::move(c.removed);
    d.insertedIndexes = std::move(c.inserted);
    d.changedIndexes = std::move(c.changed);
    d.moves = std::move(c.moves);
    return d;
}

}  // namespace brimlux::photos
