#pragma once

#include "app/server/ServerHooks.h"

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
    void onRawMessage(std::unique_ptr<RawMessage> message) override;

    int32_t messagesDispatched() const { return m_dispatched; }
    // Unknown, refused or only-noted messages.
    int32_t messagesDropped() const { return m_dropped; }

private:
    ClientLogic& m_logic;
    int32_t m_dispatched = 0;
    int32_t m_dropped = 0;
};

}  // namespace kv
