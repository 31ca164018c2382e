/*
 * Declares message type 14201, which owns its two strings through unique_ptr and lends them out as
 * raw pointers.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

// Enough for the pointers below, but a member that may delete a String has to be defined where the
// type is complete.
class String;

// Binds a Facebook login to the account.
class BindFacebookAccountMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14201;
    static constexpr int32_t SERVICE_NODE = 1;

    BindFacebookAccountMessage();
    ~BindFacebookAccountMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    bool getForce() const { return m_force; }
    void setForce(bool value) { m_force = value; }
    // Borrowed pointer: null while the field is unset or after takeFacebookId(), and no longer
    // valid once the field is replaced or cleared.
    const String* getFacebookId() const { return m_facebookId.get(); }
    void setFacebookId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeFacebookId();
    const String* getAccessToken() const { return m_accessToken.get(); }
    void setAccessToken(std::unique_ptr<String> value);
    std::unique_ptr<String> takeAccessToken();

private:
    void clearFields();

    bool m_force;
    std::unique_ptr<String> m_facebookId;
    std::unique_ptr<String> m_accessToken;
};
