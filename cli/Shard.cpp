// SPDX-License-Identifier: MIT
#include "cli/Shard.h"

#include <algorithm>

#include "cli/ArgumentParser.h"

namespace brimlux::cli {

namespace {
// Reads a K/N shard, brings the inputs into one agreed order and picks a shard's share by stepping
// through it. Shards stay free of overlap only if each process passes inputsOfShard the same list
// in the same order, which is what batchOrder is for.
constexpr int kMostShards = 1'000'000;
}

Result<Shard> parseShard(const std::string& text) {
    using R = Result<Shard>;
    const std::string what = "--shard '" + text + "': ";
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return R::failure(what + "give K/N, shard K of N, K from 1 to N (e.g. 1/4)");
    // N is read before K, so that the messages about K can name its real upper bound.
    const auto count = parseInt(text.substr(slash + 1), 1, kMostShards);
    if (!count) return R::failure(what + "N must be a whole number from 1 to " + std::to_string(kMostShards));
    // Zero is let through here only to get a message of its own below.
    const auto index = parseInt(text.substr(0, slash), 0, kMostShards);
    if (!index) return R::failure(what + "K must be a whole number from 1 to " + std::to_string(*count));
    if (*index == 0)
        return R::failure(what + "K counts from 1 (1 to " + std::to_string(*count) +
                          "); add 1 to an index that counts from 0, such as JOB_COMPLETION_INDEX");
    if (*index > *count) return R::failure(what + "K must be from 1 to " + std::to_string(*count));
    return Shard{*index, *count};
}

std::vector<std::string> batchOrder(std::vector<std::string> inputs) {
    std::sort(inputs.begin(), inputs.end());
    // std::unique drops only equal neighbours, so it depends on the sort.
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    return inputs;
}

std::set<std::string> inputsOfShard(const std::vector<std::string>& ordered, const Shard& shard) {
    std::set<std::string> mine;
    // Shard 2 of 3 takes positions 1 and 4 of seven inputs. A K beyond the number of inputs gives
    // an empty set.
    for (size_t i = size_t(shard.index - 1); i < ordered.size(); i += size_t(shard.count)) mine.insert(ordered[i]);
    return mine;
}

}  // namespace brimlux::cli
