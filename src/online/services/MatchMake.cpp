/*
 * Sends the session's matchmaking requests and passes the answers to one registered listener. The
 * request functions check isRunning before they send a command or message or call Zenthar. Answers
 * come back two ways: handleMessage turns three server messages into direct codes, and the
 * callbacks that registerCallbacks puts into the session's slots forward codes and messages.
 * Battle events leave that path and go to a separate receiver function.
 */
#include "online/services/MatchMake.h"

#include <memory>

#include "logic/commands/home/LogicStartMatchmakeCommand.h"
#include "online/services/ClientServices.h"
#include "protocol/session/CommandSubmission.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/TurnSync.h"
#include "protocol/wire/matchmaking/CancelMatchmakeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelMatchmakeMessage.h"
#include "protocol/wire/matchmaking/OpponentLeftMatchNotificationMessage.h"
#include "protocol/wire/matchmaking/OpponentRejoinsMatchNotificationMessage.h"
#include "protocol/wire/session/BattleEventMessage.h"

namespace th::MatchMake {
namespace {

// Returned by reference, so the setter and the getter work on the same static slot.
Listener*& matchMakeListener()
{
    static Listener* listener = nullptr;
    return listener;
}

BattleEventReceiver& matchMakeBattleEventReceiver()
{
    static BattleEventReceiver receiver = nullptr;
    return receiver;
}

// Reads the slot at the moment of raising, so a code that comes after unregisterCallbacks is
// logged and dropped.
void raiseMatchMakeDirect(int32_t code, int32_t a)
{
    const auto& direct = Zenthar::getCallbacks().matchmakingDirect;
    if (!direct) {
        log("NO MATCHMAKE DIRECT CB FUNC");
        return;
    }
    direct(code, a, 0);
}

} // namespace

Listener::~Listener() = default;

void setListener(Listener* listener) { matchMakeListener() = listener; }

void setBattleEventReceiver(BattleEventReceiver receiver) { matchMakeBattleEventReceiver() = receiver; }
Listener* getListener() { return matchMakeListener(); }

void startMatchmaking(int32_t mode)
{
    // Without a running session nothing is sent and no code is raised, unlike cancelMatchmaking.
    if (!isRunning())
        return;
    LogicStartMatchmakeCommand command;
    command.setMode(mode);
    command.setFlag(false);
    sendCommand(command, "startMatchmaking");
}

void cancelMatchmaking()
{
    if (!isRunning()) {
        // Uses the slot directly and not through raiseMatchMakeDirect, so an empty slot is passed
        // over without a log line.
        if (const auto& direct = Zenthar::getCallbacks().matchmakingDirect)
            direct(7, 0, 0);
        return;
    }
    sendMessage(std::make_unique<CancelMatchmakeMessage>());
}

void stopHomeLogic()
{
    if (!isRunning())
        return;
    Zenthar::setRealtimeMode(0);
    Zenthar::sendHomeLogicStopped();
}

void abandonMatch()
{
    if (!isRunning())
        return;
    // Realtime goes off and the battle channel closes before the request to go home is sent.
    Zenthar::setRealtimeMode(0);
    Zenthar::turnSync().closeUdp();
    Zenthar::sendGoHome();
}

void returnHome() { abandonMatch(); }

void registerCallbacks()
{
    // The lambda captures nothing and looks the listener up on each call, so setListener may come
    // before or after the registration.
    Zenthar::setMatchmakingDirectCallback([](int32_t code, int32_t a, int32_t b) {
        if (Listener* listener = matchMakeListener())
            listener->matchMakeDirectCallback(code, a, b);
        else
            log("MatchMakeDirectCallback, BUT NOT HANDLED!!!");
    });
    Zenthar::setMatchmakingDataCallback([](int32_t code, QuillonMessage* message, void* extra) {
        // Battle events (code 0) belong to the running battle, which the
        // game's receiver applies; without one they are dropped here.
        if (code == 0) {
            const BattleEventReceiver receiver = matchMakeBattleEventReceiver();
            // Code 0 alone does not prove the message's class, so the type is compared before the
            // downcast.
            if (receiver != nullptr && message != nullptr &&
                message->getMessageType() == BattleEventMessage::MESSAGE_TYPE)
                receiver(static_cast<BattleEventMessage*>(message)->getBattleEvent());
            return;
        }
        if (Listener* listener = matchMakeListener())
            listener->matchMakeDataReceived(code, message, extra);
        else
            log("MatchMakeDataReceived, BUT NOT HANDLED!!!");
    });
}

void unregisterCallbacks()
{
    // Only the session's slots are emptied; the listener and the battle event receiver stay set.
    Zenthar::setMatchmakingDirectCallback(nullptr);
    Zenthar::setMatchmakingDataCallback(nullptr);
}

bool handleMessage(QuillonMessage& message)
{
    switch (message.getMessageType()) {
    case CancelMatchmakeDoneMessage::MESSAGE_TYPE:
        raiseMatchMakeDirect(6, 0);
        return true;
    case OpponentLeftMatchNotificationMessage::MESSAGE_TYPE:
        // Code 8 serves both notices: a is 0 when the opponent left and 1 when the opponent is
        // back.
        raiseMatchMakeDirect(8, 0);
        return true;
    case OpponentRejoinsMatchNotificationMessage::MESSAGE_TYPE:
        raiseMatchMakeDirect(8, 1);
        return true;
    default:
        return false;
    }
}

} // namespace th::MatchMake
