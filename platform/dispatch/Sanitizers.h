// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux::dispatch {

#if defined(__SANITIZE_THREAD__)
// GCC defines this macro under -fsanitize=thread; a constant keeps both branches compiling.
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

}  // namespace brimlux::dispatch
