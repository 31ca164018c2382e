/*
 * Declares the login request with its account id, versions, device strings and later additions. A
 * sender sets the fields and calls encode(); a receiver calls decode() and reads them. Some
 * strings are owned pointers with get, set and take methods, and others are plain values with get
 * and set. The private fields stand in wire order, which makes them the quickest way to check
 * encode() against decode().
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

class String;

// The login: account, client versions and device identity. It has no header flag; a decoder stops early,
// keeping the defaults, when an older peer's payload ends after the fields it knew.
class LoginMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10101;
    static constexpr int32_t SERVICE_NODE = 1;
    // Handed to the base class by the constructor. decode() does not look at it; it decides by
    // whether the stream has ended, unlike LoginFailedMessage, which compares versions.
    static constexpr int32_t MESSAGE_VERSION = 3;

    LoginMessage();
    ~LoginMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Returns a reference into the message, so it shows later changes and must not outlive the
    // message.
    const LogicLong& getAccountId() const { return m_accountId; }
    void setAccountId(const LogicLong& value) { m_accountId = value; }
    // Null means the token is unset. The pointer stays owned by the message, so a caller that
    // wants to keep the string should use takePassToken().
    const String* getPassToken() const { return m_passToken.get(); }
    void setPassToken(std::unique_ptr<String> value);
    // Gives the string to the caller and leaves null behind, which avoids a copy when the message
    // is about to be dropped.
    std::unique_ptr<String> takePassToken();
    int32_t getMajorVersion() const { return m_majorVersion; }
    void setMajorVersion(int32_t value) { m_majorVersion = value; }
    int32_t getContentVersion() const { return m_contentVersion; }
    void setContentVersion(int32_t value) { m_contentVersion = value; }
    int32_t getBuildVersion() const { return m_buildVersion; }
    void setBuildVersion(int32_t value) { m_buildVersion = value; }
    const String* getContentHash() const { return m_contentHash.get(); }
    void setContentHash(std::unique_ptr<String> value);
    std::unique_ptr<String> takeContentHash();
    const String* getEmptyText() const { return m_emptyText.get(); }
    void setEmptyText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeEmptyText();
    const String* getDeviceId() const { return m_deviceId.get(); }
    void setDeviceId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeDeviceId();
    const String* getMacAddress() const { return m_macAddress.get(); }
    void setMacAddress(std::unique_ptr<String> value);
    std::unique_ptr<String> takeMacAddress();
    const String* getDeviceModel() const { return m_deviceModel.get(); }
    void setDeviceModel(std::unique_ptr<String> value);
    std::unique_ptr<String> takeDeviceModel();
    const String* getAdvertisingId() const { return m_advertisingId.get(); }
    void setAdvertisingId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeAdvertisingId();
    const String* getOsVersion() const { return m_osVersion.get(); }
    void setOsVersion(std::unique_ptr<String> value);
    std::unique_ptr<String> takeOsVersion();
    bool getFlag13() const { return m_flag13; }
    void setFlag13(bool value) { m_flag13 = value; }
    // A reference rather than a pointer: this string always exists, so no null check is needed. An
    // unset one is a default-constructed String.
    const String& getText14() const { return m_text14; }
    void setText14(const String& value);
    const String& getText15() const { return m_text15; }
    void setText15(const String& value);
    const String& getPreferredLanguage() const { return m_preferredLanguage; }
    void setPreferredLanguage(const String& value);
    int32_t getLanguage() const { return m_language; }
    void setLanguage(int32_t value) { m_language = value; }
    const String& getFacebookAttributionId() const { return m_facebookAttributionId; }
    void setFacebookAttributionId(const String& value);
    bool getAdvertisingTrackingEnabled() const { return m_advertisingTrackingEnabled; }
    void setAdvertisingTrackingEnabled(bool value) { m_advertisingTrackingEnabled = value; }
    bool getFlag20() const { return m_flag20; }
    void setFlag20(bool value) { m_flag20 = value; }
    const String* getVendorId() const { return m_vendorId.get(); }
    void setVendorId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeVendorId();
    // Reads 1, not 0, when nothing was set or when a decoded payload ended before this field.
    int32_t getValue22() const { return m_value22; }
    void setValue22(int32_t value) { m_value22 = value; }
    const String& getFirstText() const { return m_firstText; }
    void setFirstText(const String& value);
    const String& getSecondText() const { return m_secondText; }
    void setSecondText(const String& value);
    const String& getText25() const { return m_text25; }
    void setText25(const String& value);
    const String& getText26() const { return m_text26; }
    void setText26(const String& value);
    int32_t getValue27() const { return m_value27; }
    void setValue27(int32_t value) { m_value27 = value; }

private:
    // Sets all fields to their defaults. The constructor and destruct() both depend on it, so a
    // new field must be added there as well as in encode() and decode().
    void clearFields();

    LogicLong m_accountId;
    std::unique_ptr<String> m_passToken;
    int32_t m_majorVersion;
    int32_t m_contentVersion;
    int32_t m_buildVersion;
    std::unique_ptr<String> m_contentHash;
    std::unique_ptr<String> m_emptyText;
    std::unique_ptr<String> m_deviceId;
    std::unique_ptr<String> m_macAddress;
    std::unique_ptr<String> m_deviceModel;
    std::unique_ptr<String> m_advertisingId;
    std::unique_ptr<String> m_osVersion;
    bool m_flag13;
    String m_text14;
    // Last field of the required part; decode() makes its first end-of-stream check right after
    // it.
    String m_text15;
    // This field and m_language form the first optional group. If the payload has ended before
    // them, both keep their defaults.
    String m_preferredLanguage;
    int32_t m_language;
    // Starts the second optional group, which runs through m_vendorId and mixes both kinds of
    // string with two flags.
    String m_facebookAttributionId;
    bool m_advertisingTrackingEnabled;
    bool m_flag20;
    std::unique_ptr<String> m_vendorId;
    // Starts the third optional group, together with the two strings below it.
    int32_t m_value22;
    String m_firstText;
    String m_secondText;
    // Starts the last group, which decode() reads to its end without another check.
    String m_text25;
    String m_text26;
    int32_t m_value27;
};
