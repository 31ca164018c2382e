/*
 * Owns a list of avatar ids that callers fill in place before encode and read or take after
 * decode.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"

// A list of avatar ids.
class AvatarListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24425;
    static constexpr int32_t SERVICE_NODE = 11;

    AvatarListMessage();
    ~AvatarListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<LogicLong>& getAvatarIds() const { return m_avatarIds; }
    WireList<LogicLong>& getAvatarIds() { return m_avatarIds; }
    // Moves the ids out and puts a default-constructed list in their place, so the caller owns
    // them and the message keeps a usable list object.
    WireList<LogicLong> takeAvatarIds() { return std::exchange(m_avatarIds, WireList<LogicLong>()); }

private:
    void clearFields();

    WireList<LogicLong> m_avatarIds;
};
