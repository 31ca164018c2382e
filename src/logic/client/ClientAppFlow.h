#pragma once

#include <cstdint>

class LogicBattleEvent;

namespace kv {

// What the client logic needs of the application and its match flow: the
// state stack, the connection set-up, the two disconnect flags, the globals
// the tutorial and profile screens read, and the message queue for battle
// events. This base is the null flow: an empty stack, no flags, nothing to
// tear down or send.
class ClientAppFlow {
public:
    static constexpr int32_t STATE_LOGIN = 34;
    static constexpr int32_t STATE_BATTLE = 45;

    ClientAppFlow() = default;
    virtual ~ClientAppFlow();
    ClientAppFlow(const ClientAppFlow&) = delete;
    ClientAppFlow& operator=(const ClientAppFlow&) = delete;

    virtual bool isTransitioning() const;
    virtual bool isStateInStack(int32_t state) const;
    // -1 for an empty stack.
    virtual int32_t getTopState() const;
    virtual void popState();
    virtual void resetLoginProgress();

    virtual bool isAccountSwitching() const;
    virtual bool isSelfDisconnect() const;
    virtual void clearSelfDisconnect();

    virtual void teardownServerConnection();
    virtual void disconnectServer();

    // The tutorial step the screens show, and the bubble they clear with it.
    virtual void setTutorialStep(int32_t step);
    virtual void clearTutorialBubble();
    // Clears the pending profile and asks the server for the home of id.
    virtual void requestVisitHome(int32_t high, int32_t low);
    // Queues a battle-event message (its header flag, the event copied) to
    // the server; nothing without a server connection.
    virtual void sendBattleEvent(const LogicBattleEvent& event, bool headerFlag);
};

} // namespace kv
