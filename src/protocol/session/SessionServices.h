#pragma once

#include <cstdint>

#include "protocol/session/SessionLog.h"

class String;

namespace Zenthar {

class DeviceIdentity;
class KeyStore;
class MonotonicClock;
class ServiceHandlers;
class TurnSync;

// The neighbours the session reaches through interfaces. Each must outlive
// the session; a null member means the built-in default (an in-memory key
// store, a fixed identity, the steady clock, Debugger's log, the session's
// own turn synchronisation, feature messages dropped with a report).
struct SessionServices {
    KeyStore* keyStore = nullptr;
    DeviceIdentity* identity = nullptr;
    MonotonicClock* clock = nullptr;
    SessionLog* log = nullptr;
    TurnSync* turnSync = nullptr;
    ServiceHandlers* serviceHandlers = nullptr;
};

// Before init; takes effect at once.
void setServices(const SessionServices& services);

KeyStore& keyStore();
DeviceIdentity& deviceIdentity();
int64_t nowMilliseconds();
TurnSync& turnSync();
ServiceHandlers& serviceHandlers();
void logText(SessionLogLevel level, const String& text);

} // namespace Zenthar
