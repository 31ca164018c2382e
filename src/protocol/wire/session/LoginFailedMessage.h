/*
 * Declares the login refusal: an error code, several optional strings, a number and a flag. The
 * getters lend a string, the setters take ownership and the take methods give it up. The numeric
 * suffix in some names is the field's place in the wire order, counted from 1. The message version
 * passed to the base class by the constructor decides how far decode() reads.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

// A forward declaration is enough here because the strings are held through unique_ptr. Code that
// creates, destroys or replaces one needs the full type, which is why the setters and the
// destructor are defined in the source file.
class String;

// The server refused the login. No header flag; the fields after the fourth are read only as far as the frame
// version says.
class LoginFailedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20103;
    static constexpr int32_t SERVICE_NODE = 1;
    // Matches the highest step in decode(), where version 4 reads through m_text9. A new trailing
    // field needs a higher version here and a new check there.
    static constexpr int32_t MESSAGE_VERSION = 4;

    LoginFailedMessage();
    ~LoginFailedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getErrorCode() const { return m_errorCode; }
    void setErrorCode(int32_t value) { m_errorCode = value; }
    // Lends the string without giving up ownership; the result is null when the field is unset.
    // The pointer must not be kept past a later set, decode or destruct, which can free the
    // string.
    const String* getText2() const { return m_text2.get(); }
    void setText2(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText2();
    const String* getRedirectHost() const { return m_redirectHost.get(); }
    void setRedirectHost(std::unique_ptr<String> value);
    std::unique_ptr<String> takeRedirectHost();
    const String* getContentUrl() const { return m_contentUrl.get(); }
    void setContentUrl(std::unique_ptr<String> value);
    std::unique_ptr<String> takeContentUrl();
    const String* getUpdateText() const { return m_updateText.get(); }
    void setUpdateText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeUpdateText();
    const String* getText6() const { return m_text6.get(); }
    void setText6(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText6();
    int32_t getValue7() const { return m_value7; }
    void setValue7(int32_t value) { m_value7 = value; }
    bool getFlag8() const { return m_flag8; }
    void setFlag8(bool value) { m_flag8 = value; }
    const String* getText9() const { return m_text9.get(); }
    void setText9(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText9();

private:
    void clearFields();

    int32_t m_errorCode;
    std::unique_ptr<String> m_text2;
    std::unique_ptr<String> m_redirectHost;
    std::unique_ptr<String> m_contentUrl;
    std::unique_ptr<String> m_updateText;
    std::unique_ptr<String> m_text6;
    int32_t m_value7;
    bool m_flag8;
    std::unique_ptr<String> m_text9;
};
