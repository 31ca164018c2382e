/*
 * Declares a message that names a challenge by two ids, filled through the setters before encode()
 * or by decode() before the getters are used.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Declines a friend's challenge.
class DeclineFriendlyChallengeMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14421;
    static constexpr int32_t SERVICE_NODE = 9;

    DeclineFriendlyChallengeMessage();
    ~DeclineFriendlyChallengeMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Returns a reference into the message, so it shows later changes: decode(), the setter and
    // destruct() all overwrite the id behind it.
    const LogicLong& getChallengerId() const { return m_challengerId; }
    void setChallengerId(const LogicLong& value) { m_challengerId = value; }
    const LogicLong& getChallengeEntryId() const { return m_challengeEntryId; }
    void setChallengeEntryId(const LogicLong& value) { m_challengeEntryId = value; }

private:
    // Shared by the constructor and destruct(), so a new message and a destructed one hold equal
    // defaults.
    void clearFields();

    LogicLong m_challengerId;
    LogicLong m_challengeEntryId;
};
