#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class LogicClientAvatar;
class LogicGameHome;

// The player's home and avatar as the server holds them, then a value the client does not use. Home and
// avatar are separate records here: the game links them when it builds its home from the message.
class OwnHomeDataMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24101;
    static constexpr int32_t SERVICE_NODE = 10;

    // Destructs the home before deleting it.
    struct HomeDeleter {
        void operator()(LogicGameHome* home) const;
    };
    using OwnedHome = std::unique_ptr<LogicGameHome, HomeDeleter>;

    OwnHomeDataMessage();
    ~OwnHomeDataMessage() override;

    // False without a home or an avatar, or when either cannot be written.
    bool encode() override;
    // A home or avatar that reads whole but holds values the rules refuse
    // (an unknown card, say) refuses the message.
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicGameHome* getHome() const { return m_home.get(); }
    void setHome(OwnedHome home);
    OwnedHome takeHome();
    const LogicClientAvatar* getAvatar() const { return m_avatar.get(); }
    void setAvatar(std::unique_ptr<LogicClientAvatar> avatar);
    std::unique_ptr<LogicClientAvatar> takeAvatar();
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

private:
    OwnedHome m_home;
    std::unique_ptr<LogicClientAvatar> m_avatar;
    int32_t m_value;
};
