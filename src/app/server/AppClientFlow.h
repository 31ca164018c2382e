#pragma once

#include <cstdint>

#include "logic/client/ClientAppFlow.h"

class QuillonMessage;

namespace kv {

// Takes the message: queued to the server when the session's message
// manager exists, else destructed and freed. True when queued.
bool sendMessageToServer(QuillonMessage* message);

// The client logic's view of the application: the state machine's stack,
// the login flags, the connection (through the application services), the
// tutorial step kept in the save file, and messages to the server.
class AppClientFlow : public ClientAppFlow {
public:
    bool isTransitioning() const override;
    bool isStateInStack(int32_t state) const override;
    int32_t getTopState() const override;
    void popState() override;
    void resetLoginProgress() override { ++m_loginResets; }
    bool isAccountSwitching() const override { return m_accountSwitching; }
    bool isSelfDisconnect() const override { return m_selfDisconnect; }
    void clearSelfDisconnect() override { m_selfDisconnect = false; }
    void teardownServerConnection() override;
    void disconnectServer() override;
    // The step is remembered in the save file (written at once), so a step
    // the server never confirmed is submitted again after the next login.
    void setTutorialStep(int32_t step) override;
    // A completed step: the menu guide forgets its marks and counters.
    void clearTutorialBubble() override;
    void requestVisitHome(int32_t high, int32_t low) override;
    void sendBattleEvent(const LogicBattleEvent& event, bool headerFlag) override;

    void setAccountSwitching(bool on) { m_accountSwitching = on; }
    // A disconnect the client asked for itself (no error shown).
    void markSelfDisconnect() { m_selfDisconnect = true; }
    int32_t loginResets() const { return m_loginResets; }
    int32_t tutorialStep() const { return m_tutorialStep; }

private:
    bool m_accountSwitching = false;
    bool m_selfDisconnect = false;
    int32_t m_loginResets = 0;
    int32_t m_tutorialStep = 0;
};

}  // namespace kv
