/*
 * Acts as a session that is never connected: what is set is dropped, so getState still gives 0
 * after setState(2).
 */
#include "logic/client/ClientSession.h"

namespace kv {

ClientSession::~ClientSession() = default;

// Refuses before a slot is opened, which is why finishCommandSend reports that nothing is pending.
int32_t ClientSession::beginCommandSend(int32_t) { return SEND_NO_CONNECTION; }
int32_t ClientSession::finishCommandSend(int32_t, const uint8_t*, int32_t) { return SEND_NONE_PENDING; }
void ClientSession::cancelCommandSend() {}
int64_t ClientSession::getAccountId() const { return 0; }
int32_t ClientSession::getState() const { return 0; }
void ClientSession::setState(int32_t) {}
bool ClientSession::isLoggedIn() const { return false; }
void ClientSession::resetServerTimers() {}
void ClientSession::catchUp(int32_t) {}
void ClientSession::publishBattle(LogicRealtimeListener*) {}

} // namespace kv
