#pragma once

// Tests wait on the game's state and game time; the wall clock only catches
// a hang. A machine whose every core is busy with other builds runs a test
// several times slower than alone, and a sanitizer build slower again: a
// wait's usual bound is stretched this much before the wait counts as hung.
#include <chrono>

namespace kvtest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kHangFactor = 8;
#else
constexpr int kHangFactor = 4;
#endif

template <class Rep, class Period>
constexpr auto hangCap(std::chrono::duration<Rep, Period> usual)
{
    return usual * kHangFactor;
}

}  // namespace kvtest
