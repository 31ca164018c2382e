/*
 * Declares message type 14262, a force flag plus two owned strings.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class String;

// Binds the third social service; this client never sends it.
class BindGoogleServiceAccountMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14262;
    static constexpr int32_t SERVICE_NODE = 1;

    BindGoogleServiceAccountMessage();
    // Declared here and defaulted in the source file, because an inline destructor would need the
    // complete String type.
    ~BindGoogleServiceAccountMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    bool getForce() const { return m_force; }
    void setForce(bool value) { m_force = value; }
    const String* getFirstText() const { return m_firstText.get(); }
    void setFirstText(std::unique_ptr<String> value);
    // Transfers ownership to the caller; getFirstText() then returns null until a new text is set
    // or decoded.
    std::unique_ptr<String> takeFirstText();
    const String* getSecondText() const { return m_secondText.get(); }
    void setSecondText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeSecondText();

private:
    void clearFields();

    // False until set or decoded; the constructor assigns it through clearFields(), as there is no
    // initialiser here.
    bool m_force;
    std::unique_ptr<String> m_firstText;
    std::unique_ptr<String> m_secondText;
};
