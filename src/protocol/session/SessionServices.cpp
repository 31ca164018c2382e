/*
 * Decides, at the moment of each call, whether the session talks to an installed service or to the
 * built-in default. The accessors read one shared SessionServices record and fall back slot by
 * slot, so a caller may install a single service and leave the rest null.
 */
#include "protocol/session/SessionServices.h"

#include "protocol/session/FixedDeviceIdentity.h"
#include "protocol/session/MemoryKeyStore.h"
#include "protocol/session/MonotonicClock.h"
#include "protocol/session/ServiceHandlers.h"
#include "protocol/session/SessionTurnSync.h"
#include "protocol/session/TurnSync.h"

namespace Zenthar {

namespace {

// Built as a whole: the first null slot that is used constructs all six defaults, not just the one
// asked for.
struct DefaultSessionServices {
    MemoryKeyStore keyStore;
    FixedDeviceIdentity identity;
    SteadyMonotonicClock clock;
    DebuggerSessionLog log;
    SessionTurnSync turnSync;
    DroppingServiceHandlers serviceHandlers;
};

DefaultSessionServices& defaultServices()
{
    // Constructed on first use, so there is no dependence on the initialisation order of other
    // files' statics.
    static DefaultSessionServices services;
    return services;
}

SessionServices& installedServices()
{
    static SessionServices services;
    return services;
}

} // namespace

void setServices(const SessionServices& services)
{
    // Replaces the whole record: a slot left null here goes back to its default even if an earlier
    // call had filled it. Only pointers are copied.
    installedServices() = services;
}

KeyStore& keyStore()
{
    KeyStore* store = installedServices().keyStore;
    return store != nullptr ? *store : defaultServices().keyStore;
}

DeviceIdentity& deviceIdentity()
{
    DeviceIdentity* identity = installedServices().identity;
    return identity != nullptr ? *identity : defaultServices().identity;
}

int64_t nowMilliseconds()
{
    MonotonicClock* clock = installedServices().clock;
    return clock != nullptr ? clock->nowMilliseconds() : defaultServices().clock.nowMilliseconds();
}

TurnSync& turnSync()
{
    TurnSync* sync = installedServices().turnSync;
    return sync != nullptr ? *sync : defaultServices().turnSync;
}

ServiceHandlers& serviceHandlers()
{
    ServiceHandlers* handlers = installedServices().serviceHandlers;
    return handlers != nullptr ? *handlers : defaultServices().serviceHandlers;
}

void logText(SessionLogLevel level, const String& text)
{
    SessionLog* log = installedServices().log;
    if (log != nullptr)
        log->write(level, text);
    else
        defaultServices().log.write(level, text);
}

} // namespace Zenthar
