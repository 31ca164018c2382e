/*
 * Declares a message that holds its battle event by value, so the event lives and dies with the
 * message.
 */
#pragma once

#include <cstdint>

#include "logic/LogicBattleEvent.h"
#include "protocol/wire/base/QuillonMessage.h"

// A battle event (aim preview, emoji) sent to the opponent.
class SendBattleEventMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 12951;
    static constexpr int32_t SERVICE_NODE = 27;

    SendBattleEventMessage();
    ~SendBattleEventMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicBattleEvent& getBattleEvent() const { return m_battleEvent; }
    // There is no setter: a sender fills the event in place through this reference before encode,
    // which must not be used after the message is gone.
    LogicBattleEvent& getBattleEvent() { return m_battleEvent; }

private:
    void clearFields();

    LogicBattleEvent m_battleEvent;
};
