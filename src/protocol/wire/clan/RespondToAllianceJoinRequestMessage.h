/*
 * Holds the answer to a join request: which stream entry it concerns, whether it is accepted, and
 * an optional text. The id and the flag have inline accessors, while the text is moved in and out
 * through a unique_ptr.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

class String;

// Accepts or refuses a join request.
class RespondToAllianceJoinRequestMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14321;
    static constexpr int32_t SERVICE_NODE = 11;

    RespondToAllianceJoinRequestMessage();
    ~RespondToAllianceJoinRequestMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Names the stream entry being answered; the message has no separate field for the player or
    // the clan.
    const LogicLong& getStreamEntryId() const { return m_streamEntryId; }
    void setStreamEntryId(const LogicLong& value) { m_streamEntryId = value; }
    bool getAccept() const { return m_accept; }
    void setAccept(bool value) { m_accept = value; }
    // Null when no text is set, so check it before use.
    const String* getText() const { return m_text.get(); }
    void setText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText();

private:
    void clearFields();

    LogicLong m_streamEntryId;
    bool m_accept;
    std::unique_ptr<String> m_text;
};
