// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace brimlux::assetgen {

/// xoshiro256** seeded through splitmix64. Written out here rather than taken
/// from <random> because the assets must come out byte-identical on every
/// standard library: the distributions there are not specified bit for bit.
class Prng {
public:
    explicit Prng(uint64_t seed) {
        uint64_t x = seed;
        for (uint64_t& word : state_) word = splitmix64(x);
    }

    uint64_t next() {
        const uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    /// Uniform in [0, 1), 53 bits.
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    /// Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    /// Uniform integer in [0, n), n > 0 (modulo bias is irrelevant at these sizes).
    int below(int n) { return int(next() % uint64_t(n)); }
    /// A value in [lo, hi] that favours lo: many small things, few large ones.
    double skewed(double lo, double hi, double power) {
        double u = uniform();
        double w = u;
        for (int i = 1; i < int(power); ++i) w *= u;
        return lo + (hi - lo) * w;
    }
    /// A child generator, so one feature's draws never shift another's.
    Prng fork() { return Prng(next()); }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static uint64_t splitmix64(uint64_t& x) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    uint64_t state_[4];
};

}  // namespace brimlux::assetgen
