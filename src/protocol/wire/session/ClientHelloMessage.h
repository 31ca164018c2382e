/*
 * Declares a message made of version numbers, a content hash and two device fields. A sender sets
 * them one by one before encode and a receiver reads them after decode; nothing here checks their
 * ranges or that they were set, so an unset number goes out as 0.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "protocol/wire/base/QuillonMessage.h"

// The client's hello of the key exchange; this client never sends it.
class ClientHelloMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10100;
    static constexpr int32_t SERVICE_NODE = 1;

    ClientHelloMessage();
    ~ClientHelloMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getProtocol() const { return m_protocol; }
    void setProtocol(int32_t value) { m_protocol = value; }
    int32_t getKeyVersion() const { return m_keyVersion; }
    void setKeyVersion(int32_t value) { m_keyVersion = value; }
    int32_t getMajorVersion() const { return m_majorVersion; }
    void setMajorVersion(int32_t value) { m_majorVersion = value; }
    int32_t getMinorVersion() const { return m_minorVersion; }
    void setMinorVersion(int32_t value) { m_minorVersion = value; }
    int32_t getBuildVersion() const { return m_buildVersion; }
    void setBuildVersion(int32_t value) { m_buildVersion = value; }
    // Returns a reference to the member, so its content changes with the next set, decode or
    // destruct; copy the string to keep it longer.
    const String& getContentHash() const { return m_contentHash; }
    void setContentHash(const String& value);
    int32_t getDeviceType() const { return m_deviceType; }
    void setDeviceType(int32_t value) { m_deviceType = value; }
    int32_t getAppStore() const { return m_appStore; }
    void setAppStore(int32_t value) { m_appStore = value; }

private:
    void clearFields();

    // The integers have no initializers and rely on clearFields in the constructor. A new field
    // needs a line there as well as in encode and decode.
    int32_t m_protocol;
    int32_t m_keyVersion;
    int32_t m_majorVersion;
    int32_t m_minorVersion;
    int32_t m_buildVersion;
    // Held by value, which is why this header includes the full String type.
    String m_contentHash;
    int32_t m_deviceType;
    int32_t m_appStore;
};
