#pragma once

#include "app/server/ServerHooks.h"

#include <functional>

namespace kv {

class ClientLogic;

// The session hooks over the client logic: its client state, the home's and
// the battle's ticks and checksums, and received messages through the
// protocol's receiver (decoded by the logic, handed to its dispatcher).
class ClientLogicHookTarget : public ServerHookTarget {
public:
    explicit ClientLogicHookTarget(ClientLogic& logic) : m_logic(logic) {}

    int32_t clientState() override;
    void setClientState(int32_t state) override;
    void tickHome() override;
    void tickBattle() override;
    int32_t homeChecksum() override;
    int32_t battleChecksum() override;
    // In a battle (client state 2) the state goes into the battle logic,
    // unless its match is over; otherwise the server resumes a battle that
    // ran at login: the resume hook starts it, then the state goes in.
    int32_t decodeState(const uint8_t* bytes, int32_t count, int32_t flags) override;
    // Battle commands (types 1-199): run on the battle logic when applied;
    // ahead of their tick a card play of a known player shows its landing
    // preview. The game's other commands (the home's and the server's
    // rewards) run on the home. Other types are not handled (the session
    // runs its own).
    int32_t executeCommand(int32_t type, const uint8_t* payload, int32_t length, int32_t issueTick,
                           int32_t flags) override;
    void onRawMessage(std::unique_ptr<RawMessage> message) override;
    // The session's notices (offline debug mode, the server shutting down)
    // go to the client platform's toasts: style 0 white for 2 s, 1 red for 5 s.
    void showToast(const char* text, int32_t style) override;
    // The session lost the server: the logic goes back to the login, which
    // connects again (with the stored account, after a switch).
    void connectionLost() override;

    // Called before each battle tick the session runs (null: none): what
    // must happen at an exact tick, as a program playing the player's side.
    static void setBattleTickHook(void (*hook)());

    // Starts the battle screen and the battle logic for a resumed battle;
    // false when it cannot (the state is then refused).
    void setResumeHook(std::function<bool()> hook) { m_resume = std::move(hook); }

    int32_t messagesDispatched() const { return m_dispatched; }
    // Unknown, refused or only-noted messages.
    int32_t messagesDropped() const { return m_dropped; }

private:
    int32_t executeHomeCommand(int32_t type, const uint8_t* payload, int32_t length, int32_t flags);

    ClientLogic& m_logic;
    std::function<bool()> m_resume;
    int32_t m_dispatched = 0;
    int32_t m_dropped = 0;
};

}  // namespace kv
