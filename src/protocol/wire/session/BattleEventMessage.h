/*
 * Declares a message that holds one battle event by value, so the event lives as long as the
 * message.
 */
#pragma once

#include <cstdint>

#include "logic/LogicBattleEvent.h"
#include "protocol/wire/base/QuillonMessage.h"

// A battle event from another player.
class BattleEventMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 22952;
    static constexpr int32_t SERVICE_NODE = 16;

    BattleEventMessage();
    ~BattleEventMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicBattleEvent& getBattleEvent() const { return m_battleEvent; }
    // There is no setter: a sender fills the event in place through this reference before encode.
    LogicBattleEvent& getBattleEvent() { return m_battleEvent; }

private:
    void clearFields();

    LogicBattleEvent m_battleEvent;
};
