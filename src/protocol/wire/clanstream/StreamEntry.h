/*
 * Declares the abstract base through which clan stream entries are handled without knowing their
 * kind. A concrete kind supplies its type id and can extend encode, decode and destruct, while the
 * base keeps the shared fields. The entry owns its sender name, and the accessors either lend that
 * name or transfer it.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"

class ByteStream;
class ChecksumEncoder;
// An incomplete type is enough for the unique_ptr member as long as the functions that may delete
// the String are defined where the class is complete.
class String;

// Base of the clan stream entries: ids, sender, age and flags; the kind adds its own fields after these.
class StreamEntry {
public:
    StreamEntry();
    // Virtual because entries are held as std::unique_ptr<StreamEntry>, so a concrete kind is
    // deleted through a base pointer.
    virtual ~StreamEntry();
    StreamEntry(const StreamEntry&) = delete;
    StreamEntry& operator=(const StreamEntry&) = delete;

    // An override has to run this base version first to keep the shared fields in front, and its
    // decode must follow the same order.
    virtual void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    virtual void decode(ByteStream& stream);
    // Pure virtual, so the base can't be instantiated. The base encode doesn't write this id, so
    // the reader must learn the type by other means before it can pick a class to decode into.
    virtual int32_t getStreamEntryType() const = 0;
    // Frees what the record owns and restores the defaults.
    virtual void destruct();

    const LogicLong& getEntryId() const { return m_entryId; }
    void setEntryId(const LogicLong& value) { m_entryId = value; }
    const LogicLong& getSenderAvatarId() const { return m_senderAvatarId; }
    void setSenderAvatarId(const LogicLong& value) { m_senderAvatarId = value; }
    const LogicLong& getThirdId() const { return m_thirdId; }
    void setThirdId(const LogicLong& value) { m_thirdId = value; }
    // Lends the name without giving it up; the pointer dangles once the name is replaced, cleared
    // or the entry is destroyed. It is null when no name is set.
    const String* getSenderName() const { return m_senderName.get(); }
    // Takes ownership and frees the previous name; passing null removes the name.
    void setSenderName(std::unique_ptr<String> value);
    // Hands the name to the caller and leaves the entry without one.
    std::unique_ptr<String> takeSenderName();
    int32_t getSenderValueA() const { return m_senderValueA; }
    void setSenderValueA(int32_t value) { m_senderValueA = value; }
    int32_t getSenderValueB() const { return m_senderValueB; }
    void setSenderValueB(int32_t value) { m_senderValueB = value; }
    int32_t getAgeSeconds() const { return m_ageSeconds; }
    void setAgeSeconds(int32_t value) { m_ageSeconds = value; }
    bool getFlagA() const { return m_flagA; }
    void setFlagA(bool value) { m_flagA = value; }
    bool getFlagB() const { return m_flagB; }
    void setFlagB(bool value) { m_flagB = value; }
    int32_t getValueC() const { return m_valueC; }
    void setValueC(int32_t value) { m_valueC = value; }
    bool getFlagC() const { return m_flagC; }
    void setFlagC(bool value) { m_flagC = value; }

private:
    // Not virtual, so the constructor can use it without depending on dynamic dispatch, and it
    // touches only the base fields.
    void clearFields();

    LogicLong m_entryId;
    LogicLong m_senderAvatarId;
    LogicLong m_thirdId;
    std::unique_ptr<String> m_senderName;
    int32_t m_senderValueA;
    int32_t m_senderValueB;
    int32_t m_ageSeconds;
    bool m_flagA;
    bool m_flagB;
    int32_t m_valueC;
    bool m_flagC;
};
