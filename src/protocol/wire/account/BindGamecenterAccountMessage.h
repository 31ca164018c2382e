/*
 * Declares message type 14212 and its accessors. The strings sit behind unique_ptr to a
 * forward-declared type, so their setters and take methods are defined in the source file, while
 * WireBytes comes from an included header and its accessors can be inline. Every field except the
 * force flag can be handed over whole by a take method.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

class String;

// Binds a Game Center login with the platform's identity verification.
class BindGamecenterAccountMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14212;
    static constexpr int32_t SERVICE_NODE = 1;

    BindGamecenterAccountMessage();
    ~BindGamecenterAccountMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    bool getForce() const { return m_force; }
    void setForce(bool value) { m_force = value; }
    const String* getPlayerId() const { return m_playerId.get(); }
    void setPlayerId(std::unique_ptr<String> value);
    std::unique_ptr<String> takePlayerId();
    const String* getPublicKeyUrl() const { return m_publicKeyUrl.get(); }
    void setPublicKeyUrl(std::unique_ptr<String> value);
    std::unique_ptr<String> takePublicKeyUrl();
    const String* getBundleId() const { return m_bundleId.get(); }
    void setBundleId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeBundleId();
    const WireBytes& getSignature() const { return m_signature; }
    // The parameter is moved into the field, so a caller that passes std::move(bytes) hands its
    // value over.
    void setSignature(WireBytes value) { m_signature = std::move(value); }
    // std::exchange() puts a default-constructed WireBytes in the field, so its state after the
    // take does not depend on what a move leaves behind.
    WireBytes takeSignature() { return std::exchange(m_signature, WireBytes()); }
    const WireBytes& getSalt() const { return m_salt; }
    void setSalt(WireBytes value) { m_salt = std::move(value); }
    WireBytes takeSalt() { return std::exchange(m_salt, WireBytes()); }
    const WireBytes& getTimestamp() const { return m_timestamp; }
    void setTimestamp(WireBytes value) { m_timestamp = std::move(value); }
    WireBytes takeTimestamp() { return std::exchange(m_timestamp, WireBytes()); }

private:
    void clearFields();

    bool m_force;
    // Null means unset, as after construction, destruct() or a take; test the getter's result
    // before using it.
    std::unique_ptr<String> m_playerId;
    std::unique_ptr<String> m_publicKeyUrl;
    std::unique_ptr<String> m_bundleId;
    WireBytes m_signature;
    WireBytes m_salt;
    WireBytes m_timestamp;
};
