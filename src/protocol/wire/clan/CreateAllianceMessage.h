/*
 * Declares a message that owns its two strings through unique_ptr and keeps four plain integers
 * beside them. A sender fills it with the setters before encode; a receiver reads it with the
 * getters after decode, or moves the strings out with the take methods.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

// The forward declaration is enough because the destructor and the string setters are defined in
// the source file, where String is complete.
class String;

// Creates a clan.
class CreateAllianceMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14301;
    static constexpr int32_t SERVICE_NODE = 9;

    CreateAllianceMessage();
    ~CreateAllianceMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // The message keeps ownership. The pointer is null when no name is set, and it must not be
    // used after the next setName, decode or destruct.
    const String* getName() const { return m_name.get(); }
    void setName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeName();
    const String* getDescription() const { return m_description.get(); }
    void setDescription(std::unique_ptr<String> value);
    std::unique_ptr<String> takeDescription();
    int32_t getBadge() const { return m_badge; }
    void setBadge(int32_t value) { m_badge = value; }
    int32_t getAllianceType() const { return m_allianceType; }
    void setAllianceType(int32_t value) { m_allianceType = value; }
    int32_t getRequiredScore() const { return m_requiredScore; }
    void setRequiredScore(int32_t value) { m_requiredScore = value; }
    int32_t getLocation() const { return m_location; }
    void setLocation(int32_t value) { m_location = value; }

private:
    void clearFields();

    std::unique_ptr<String> m_name;
    std::unique_ptr<String> m_description;
    int32_t m_badge;
    int32_t m_allianceType;
    int32_t m_requiredScore;
    int32_t m_location;
};
