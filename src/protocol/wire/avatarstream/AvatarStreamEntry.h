#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/util/LogicLong.h"

class ByteStream;
class ChecksumEncoder;
class String;

// Base of the player's own stream entries: id, optional sender, age and two flags.
class AvatarStreamEntry {
public:
    AvatarStreamEntry();
    virtual ~AvatarStreamEntry();
    AvatarStreamEntry(const AvatarStreamEntry&) = delete;
    AvatarStreamEntry& operator=(const AvatarStreamEntry&) = delete;

    virtual void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    virtual void decode(ByteStream& stream);
    virtual int32_t getAvatarStreamEntryType() const = 0;
    // Takes the kind's own fields from a newer copy of the entry; the base
    // fields are never copied. The kinds that update themselves override it.
    virtual void updateFrom(const AvatarStreamEntry& other);
    // Frees what the record owns and restores the defaults.
    virtual void destruct();

    const LogicLong& getEntryId() const { return m_entryId; }
    void setEntryId(const LogicLong& value) { m_entryId = value; }
    const std::optional<LogicLong>& getSenderAvatarId() const { return m_senderAvatarId; }
    void setSenderAvatarId(std::optional<LogicLong> value) { m_senderAvatarId = value; }
    const String* getSenderName() const { return m_senderName.get(); }
    void setSenderName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeSenderName();
    int32_t getSenderValue() const { return m_senderValue; }
    void setSenderValue(int32_t value) { m_senderValue = value; }
    int32_t getAgeSeconds() const { return m_ageSeconds; }
    void setAgeSeconds(int32_t value) { m_ageSeconds = value; }
    bool getNewFlag() const { return m_newFlag; }
    void setNewFlag(bool value) { m_newFlag = value; }
    bool getSecondFlag() const { return m_secondFlag; }
    void setSecondFlag(bool value) { m_secondFlag = value; }

private:
    void clearFields();

    LogicLong m_entryId;
    std::optional<LogicLong> m_senderAvatarId;
    std::unique_ptr<String> m_senderName;
    int32_t m_senderValue;
    int32_t m_ageSeconds;
    bool m_newFlag;
    bool m_secondFlag;
};
