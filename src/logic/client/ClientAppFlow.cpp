/*
 * Gives each hook of the application flow a do-nothing body, so the client logic can call them
 * without testing for a real application. The queries answer false or -1, and that -1 ends the
 * client logic's state-popping loop at once.
 */
#include "logic/client/ClientAppFlow.h"

namespace kv {

ClientAppFlow::~ClientAppFlow() = default;

bool ClientAppFlow::isTransitioning() const { return false; }
bool ClientAppFlow::isStateInStack(int32_t) const { return false; }
int32_t ClientAppFlow::getTopState() const { return -1; }
void ClientAppFlow::popState() {}
void ClientAppFlow::resetLoginProgress() {}
bool ClientAppFlow::isAccountSwitching() const { return false; }
bool ClientAppFlow::isSelfDisconnect() const { return false; }
void ClientAppFlow::clearSelfDisconnect() {}
void ClientAppFlow::teardownServerConnection() {}
void ClientAppFlow::disconnectServer() {}
void ClientAppFlow::setTutorialStep(int32_t) {}
void ClientAppFlow::clearTutorialBubble() {}
void ClientAppFlow::requestVisitHome(int32_t, int32_t) {}
void ClientAppFlow::sendBattleEvent(const LogicBattleEvent&, bool) {}

} // namespace kv
