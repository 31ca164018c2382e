/*
 * Gives the null dispatcher its empty handler, leaving messages untouched.
 */
#include "protocol/client/ServerMessageDispatcher.h"

namespace kv {

ServerMessageDispatcher::~ServerMessageDispatcher() = default;

void ServerMessageDispatcher::dispatchServerMessage(QuillonMessage&) {}

} // namespace kv
