/*
 * Declares a survival entry with two integers and a text added to the base entry; the text is a
 * value member, so String.h is included in full.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

class ByteStream;
class ChecksumEncoder;

// A survival run result.
class SurvivalStreamEntry : public AvatarStreamEntry {
public:
    // Tells the receiver's factory which class to create for the fields that follow.
    static constexpr int32_t ENTRY_TYPE = 11;

    SurvivalStreamEntry();
    ~SurvivalStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    int32_t getValueS() const { return m_valueS; }
    void setValueS(int32_t value) { m_valueS = value; }
    int32_t getValueT() const { return m_valueT; }
    void setValueT(int32_t value) { m_valueT = value; }
    const String& getTextU() const { return m_textU; }
    void setTextU(const String& value);

private:
    // Gives the integers their first values, as they have no initializers.
    void clearFields();

    int32_t m_valueS;
    int32_t m_valueT;
    String m_textU;
};
