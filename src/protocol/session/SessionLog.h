#pragma once

#include <cstdint>

class String;

namespace Zenthar {

enum class SessionLogLevel : int32_t { Print = 0, Warning = 1, Error = 2 };

// Where the session's reports go (warnings, dropped messages, refused
// payloads). Secrets (pass tokens, keys) never reach it.
class SessionLog {
public:
    virtual ~SessionLog();
    virtual void write(SessionLogLevel level, const String& text) = 0;
};

// The default: hands every line to Debugger, whose channels are silent in
// this build.
class DebuggerSessionLog : public SessionLog {
public:
    void write(SessionLogLevel level, const String& text) override;
};

} // namespace Zenthar
