/*
 * Declares the record that CoOpenStreamEntry stores for each participant. It has no virtual
 * methods and no base, and its wire form is read and written by the entry that contains it.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "codec/LogicList.h"

class ByteStream;
class ChecksumEncoder;
class String;

// One member taking part in a shared chest opening.
class CoOpenParticipant {
public:
    CoOpenParticipant();
    ~CoOpenParticipant();
    // Records can be moved but not copied, since the name has a single owner.
    CoOpenParticipant(CoOpenParticipant&&) noexcept;
    CoOpenParticipant& operator=(CoOpenParticipant&&) noexcept;

    void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    void decode(ByteStream& stream);
    // Frees what the record owns and restores the defaults.
    void destruct();

    const LogicLong& getAvatarId() const { return m_avatarId; }
    void setAvatarId(const LogicLong& value) { m_avatarId = value; }
    const String* getName() const { return m_name.get(); }
    void setName(std::unique_ptr<String> value);
    // The name moves to the caller and the record keeps null.
    std::unique_ptr<String> takeName();
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }
    int32_t getSecondValue() const { return m_secondValue; }
    void setSecondValue(int32_t value) { m_secondValue = value; }
    const LogicList<int32_t>& getValues() const { return m_values; }
    // Gives direct access to the stored list, so changes made through it appear in the next
    // encode.
    LogicList<int32_t>& getValues() { return m_values; }

private:
    void clearFields();

    // The default LogicLong is also what clearFields puts back.
    LogicLong m_avatarId;
    std::unique_ptr<String> m_name;
    int32_t m_value;
    int32_t m_secondValue;
    LogicList<int32_t> m_values;
};
