/*
 * Holds the contents of a successful login reply between the wire and the code that uses it. Two
 * ids and the plain integers are stored by value, while each text is a String owned through a
 * unique_ptr, so a text can be absent as well as empty. A sender fills the fields through the
 * setters and calls encode; a receiver calls decode and then borrows texts with the getters or
 * moves them out with the take methods. getMessageType and getServiceNodeType return the class
 * constants, so the values exist in one place.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// A forward declaration is enough for the unique_ptr members only while no inline code here
// destroys or replaces a String. An inline setter for a text would need the full type in each file
// that includes this header.
class String;

// The login succeeded: account, pass token and login data. The fields after the seventeenth are read only
// when an older server sent them.
class LoginOkMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20104;
    static constexpr int32_t SERVICE_NODE = 1;
    static constexpr int32_t MESSAGE_VERSION = 1;

    LoginOkMessage();
    // Declared here and defined elsewhere because destroying the unique_ptr members needs the
    // complete String type.
    ~LoginOkMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // The reference points into this message, so copy the id if it has to outlive the message or a
    // later setAccountId.
    const LogicLong& getAccountId() const { return m_accountId; }
    void setAccountId(const LogicLong& value) { m_accountId = value; }
    const LogicLong& getSecondId() const { return m_secondId; }
    void setSecondId(const LogicLong& value) { m_secondId = value; }
    // Lends the token without giving up ownership, and gives null when none is held. The pointer
    // goes stale once the field is replaced, or once a taken token is freed by its new owner.
    const String* getPassToken() const { return m_passToken.get(); }
    // Ownership passes to the message, so the caller has to move its pointer in. The other text
    // setters have the same signature and the same rule.
    void setPassToken(std::unique_ptr<String> value);
    // Hands ownership to the caller, for a text that must live longer than the message.
    std::unique_ptr<String> takePassToken();
    const String* getFacebookId() const { return m_facebookId.get(); }
    void setFacebookId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeFacebookId();
    const String* getGamecenterId() const { return m_gamecenterId.get(); }
    void setGamecenterId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeGamecenterId();
    int32_t getValue6() const { return m_value6; }
    void setValue6(int32_t value) { m_value6 = value; }
    int32_t getValue7() const { return m_value7; }
    void setValue7(int32_t value) { m_value7 = value; }
    int32_t getValueA() const { return m_valueA; }
    void setValueA(int32_t value) { m_valueA = value; }
    int32_t getValueB() const { return m_valueB; }
    void setValueB(int32_t value) { m_valueB = value; }
    const String* getText10() const { return m_text10.get(); }
    void setText10(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText10();
    int32_t getSessionCount() const { return m_sessionCount; }
    void setSessionCount(int32_t value) { m_sessionCount = value; }
    int32_t getPlayTimeSeconds() const { return m_playTimeSeconds; }
    void setPlayTimeSeconds(int32_t value) { m_playTimeSeconds = value; }
    int32_t getDaysSinceStartedPlaying() const { return m_daysSinceStartedPlaying; }
    void setDaysSinceStartedPlaying(int32_t value) { m_daysSinceStartedPlaying = value; }
    const String* getText14() const { return m_text14.get(); }
    void setText14(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText14();
    const String* getText15() const { return m_text15.get(); }
    void setText15(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText15();
    const String* getAccountCreatedDate() const { return m_accountCreatedDate.get(); }
    void setAccountCreatedDate(std::unique_ptr<String> value);
    std::unique_ptr<String> takeAccountCreatedDate();
    int32_t getValue17() const { return m_value17; }
    void setValue17(int32_t value) { m_value17 = value; }
    const String* getGoogleServiceId() const { return m_googleServiceId.get(); }
    void setGoogleServiceId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeGoogleServiceId();
    const String* getText19() const { return m_text19.get(); }
    void setText19(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText19();
    const String* getText20() const { return m_text20.get(); }
    void setText20(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText20();
    const String* getLoginCountry() const { return m_loginCountry.get(); }
    void setLoginCountry(std::unique_ptr<String> value);
    std::unique_ptr<String> takeLoginCountry();
    const String* getContentUrl() const { return m_contentUrl.get(); }
    void setContentUrl(std::unique_ptr<String> value);
    std::unique_ptr<String> takeContentUrl();
    const String* getIpAddress() const { return m_ipAddress.get(); }
    void setIpAddress(std::unique_ptr<String> value);
    std::unique_ptr<String> takeIpAddress();

private:
    // Private because it deals with the fields of this class alone; destruct is the public way to
    // empty a message.
    void clearFields();

    // The members stand in the order of their field numbers, counting this one as the first:
    // m_value6 is the sixth, m_text10 the tenth and m_value17 the seventeenth. That makes m_valueA
    // the eighth and m_valueB the ninth.
    LogicLong m_accountId;
    LogicLong m_secondId;
    std::unique_ptr<String> m_passToken;
    std::unique_ptr<String> m_facebookId;
    std::unique_ptr<String> m_gamecenterId;
    // The integers have no initialisers here, so a constructor has to give them values before a
    // getter reads them.
    int32_t m_value6;
    int32_t m_value7;
    int32_t m_valueA;
    int32_t m_valueB;
    std::unique_ptr<String> m_text10;
    int32_t m_sessionCount;
    int32_t m_playTimeSeconds;
    int32_t m_daysSinceStartedPlaying;
    std::unique_ptr<String> m_text14;
    std::unique_ptr<String> m_text15;
    std::unique_ptr<String> m_accountCreatedDate;
    int32_t m_value17;
    // The eighteenth field, and so the first of the six texts that may be missing from the
    // payload.
    std::unique_ptr<String> m_googleServiceId;
    std::unique_ptr<String> m_text19;
    std::unique_ptr<String> m_text20;
    std::unique_ptr<String> m_loginCountry;
    std::unique_ptr<String> m_contentUrl;
    std::unique_ptr<String> m_ipAddress;
};
