/*
 * Answers the client logic's questions about the application and carries out its requests through
 * the state machine, the application services and the session's message manager. Messages are
 * built on the heap and given up to sendMessageToServer, so they must not be touched after that
 * call. A tutorial step is also put in the save file, for use after a later login.
 */
#include "app/server/AppClientFlow.h"

#include <optional>

#include "app/core/AppServices.h"
#include "app/save/LocalSave.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/util/LogicLong.h"
#include "logic/LogicBattleEvent.h"
#include "menus/guide/TutorialGuide.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/Session.h"
#include "protocol/wire/home/VisitHomeMessage.h"
#include "protocol/wire/session/SendBattleEventMessage.h"

namespace kv {

bool sendMessageToServer(QuillonMessage* message)
{
    if (message == nullptr) {
        return false;
    }
    if (Zenthar::MessageManager* manager = Zenthar::getMessageManager()) {
        return manager->sendMessage(message);
    }
    // Without a manager nobody else would free the message, as callers have already let go of it.
    message->destruct();
    delete message;
    return false;
}

bool AppClientFlow::isTransitioning() const { return f::StateMachine::isTransitioning(); }

bool AppClientFlow::isStateInStack(int32_t state) const { return f::StateMachine::findInStack(state) >= 0; }

int32_t AppClientFlow::getTopState() const { return f::StateMachine::topStateId(); }

void AppClientFlow::popState() { f::StateMachine::pop(); }

void AppClientFlow::teardownServerConnection() { appServices().teardownServerConnection(0); }

void AppClientFlow::disconnectServer() { appServices().dropServerConnection(); }

void AppClientFlow::setTutorialStep(int32_t step)
{
    m_tutorialStep = step;
    // Set before the save, which encodes what the record holds at that moment.
    localData().pendingTutorialStep = step;
    saveLocalData();
}

void AppClientFlow::requestVisitHome(int32_t high, int32_t low)
{
    auto* message = new VisitHomeMessage();
    message->setAvatarId(LogicLong(high, low));
    sendMessageToServer(message);
}

void AppClientFlow::sendBattleEvent(const LogicBattleEvent& event, bool)
{
    // Asked before building, so an event without a session costs no message and no copy.
    if (Zenthar::getMessageManager() == nullptr) {
        return;
    }
    auto* message = new SendBattleEventMessage();
    message->getBattleEvent() = event;
    sendMessageToServer(message);
}

void AppClientFlow::clearTutorialBubble() { TutorialGuide::clear(); }

}  // namespace kv
