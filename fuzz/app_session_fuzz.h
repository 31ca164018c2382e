#pragma once
// The game's own receivers behind a fuzzed session (session_fuzz.h), as the
// running client registers them; built once per process.

#include "session_fuzz.h"
#include "app/core/AppOnline.h"

namespace sessionfuzz {

inline bool startWithGameReceivers()
{
    static kv::AppOnline& online = *new kv::AppOnline;
    static const bool ready = (online.registerReceivers(), start(&online.serviceHandlers()));
    return ready;
}

} // namespace sessionfuzz
