// SPDX-License-Identifier: MIT
// Preloaded into brimlux-cli by the reproducibility test: the wall clock reads
// $BRIMLUX_TEST_CLOCK_SHIFT seconds later than it is, so whatever of the time
// reaches an output shows as a difference between two runs.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

long shift() {
    const char* text = std::getenv("BRIMLUX_TEST_CLOCK_SHIFT");
    return text ? std::atol(text) : 0;
}

}  // namespace

extern "C" time_t time(time_t* out) noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t t = now.tv_sec;
    if (out) *out = t;
    return t;
}

extern "C" int clock_gettime(clockid_t clock, timespec* out) noexcept {
    using ClockGettime = int (*)(clockid_t, timespec*);
    static const auto next = reinterpret_cast<ClockGettime>(::dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = next(clock, out);
    if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) out->tv_sec += shift();
    return result;
}
