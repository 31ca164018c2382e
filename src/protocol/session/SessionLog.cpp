/*
 * Sends each session report to the Debugger channel that matches its level; a value outside the
 * three enumerators matches no case and is dropped without a trace.
 */
#include "protocol/session/SessionLog.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"

namespace Zenthar {

SessionLog::~SessionLog() = default;

void DebuggerSessionLog::write(SessionLogLevel level, const String& text)
{
    switch (level) {
    case SessionLogLevel::Print:
        Debugger::hudPrint(text, -1);
        break;
    case SessionLogLevel::Warning:
        Debugger::warning(text);
        break;
    case SessionLogLevel::Error:
        Debugger::error(text);
        break;
    }
}

} // namespace Zenthar
