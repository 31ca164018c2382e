#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class LogicClientAvatar;
class VisitedHomeDeck;

// Another player's home as the profile shows it: a value, the deck record,
// the player's avatar and an optional second avatar. Deck record and first
// avatar have no presence flag, so the message cannot be encoded without them.
class VisitedHomeDataMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24113;
    static constexpr int32_t SERVICE_NODE = 10;

    VisitedHomeDataMessage();
    ~VisitedHomeDataMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }
    const VisitedHomeDeck* getHomeDeck() const { return m_homeDeck.get(); }
    void setHomeDeck(std::unique_ptr<VisitedHomeDeck> deck);
    std::unique_ptr<VisitedHomeDeck> takeHomeDeck();
    const LogicClientAvatar* getAvatar() const { return m_avatar.get(); }
    void setAvatar(std::unique_ptr<LogicClientAvatar> avatar);
    std::unique_ptr<LogicClientAvatar> takeAvatar();
    const LogicClientAvatar* getSecondAvatar() const { return m_secondAvatar.get(); }
    void setSecondAvatar(std::unique_ptr<LogicClientAvatar> avatar);

private:
    int32_t m_value;
    std::unique_ptr<VisitedHomeDeck> m_homeDeck;
    std::unique_ptr<LogicClientAvatar> m_avatar;
    std::unique_ptr<LogicClientAvatar> m_secondAvatar;
};
