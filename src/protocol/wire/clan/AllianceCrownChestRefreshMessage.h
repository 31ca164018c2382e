/*
 * Message type 29463 for service node 11: an owned, optional chest and an int that does not depend
 * on it.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

// Enough for the unique_ptr member, but code that calls setChest or takeChest needs the full type,
// since the pointer it holds may have to delete the chest.
class LogicClanChest;

// The clan's crown chest changed: the optional chest, then a chest value.
class AllianceCrownChestRefreshMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 29463;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceCrownChestRefreshMessage();
    ~AllianceCrownChestRefreshMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Null when there is no chest. The message keeps ownership, so the pointer is good only until
    // the next decode, setChest or destruct.
    const LogicClanChest* getChest() const { return m_chest.get(); }
    void setChest(std::unique_ptr<LogicClanChest> chest);
    std::unique_ptr<LogicClanChest> takeChest();
    int32_t getChestValue() const { return m_chestValue; }
    void setChestValue(int32_t value) { m_chestValue = value; }

private:
    std::unique_ptr<LogicClanChest> m_chest;
    int32_t m_chestValue;
};
