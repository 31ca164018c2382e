#pragma once

#include <cstdint>

namespace f {

// The UI's millisecond clock (UIHost::milliseconds: presses held, list taps,
// blinking cursors). A run not paced by the wall clock (a script's, whose
// frames come as fast as they compute) times its UI by its own frames; null
// restores the steady clock.
void setUIClock(int64_t (*milliseconds)());

}  // namespace f
