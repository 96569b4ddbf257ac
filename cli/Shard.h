// SPDX-License-Identifier: MIT
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/imaging/Result.h"

namespace brimlux::cli {

/// Shard `index` of `count` (index counts from 1) of a batch split between
/// processes or machines that share nothing but the list of inputs.
struct Shard {
    int index = 1, count = 1;
};

/// "K/N" with 1 <= K <= N, or an error saying what is wrong with `text`.
Result<Shard> parseShard(const std::string& text);

/// The inputs in the order every shard sees them, whatever order a shell or a
/// locale gave them in: sorted by their bytes, each once.
std::vector<std::string> batchOrder(std::vector<std::string> inputs);

/// The inputs `shard` takes of `ordered` (batchOrder's): the K-th, then every
/// N-th after it, so the N shards together take each input exactly once.
std::set<std::string> inputsOfShard(const std::vector<std::string>& ordered, const Shard& shard);

}  // namespace brimlux::cli
