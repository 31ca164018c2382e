/*
 * Holds the outcome of a name check as a flag, an error code and an owned name, which are set
 * before encode or filled by decode.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class String;

// Whether a name is valid.
class AvatarNameCheckResponseMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20300;
    static constexpr int32_t SERVICE_NODE = 9;

    AvatarNameCheckResponseMessage();
    ~AvatarNameCheckResponseMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // The flag is stated negatively, so the false it starts with does not mark the name invalid.
    bool getInvalid() const { return m_invalid; }
    void setInvalid(bool value) { m_invalid = value; }
    int32_t getErrorCode() const { return m_errorCode; }
    void setErrorCode(int32_t value) { m_errorCode = value; }
    const String* getName() const { return m_name.get(); }
    void setName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeName();

private:
    void clearFields();

    // Neither this flag nor m_errorCode has an initializer here, so the constructor depends on
    // clearFields to set them.
    bool m_invalid;
    int32_t m_errorCode;
    std::unique_ptr<String> m_name;
};
