/*
 * Holds six account fields for an enclosing message, which calls encode(), decode() and destruct()
 * from its own methods. The record is no message itself: it has no type number and uses the
 * encoder or stream it is given.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/util/LogicLong.h"

class ByteStream;
class ChecksumEncoder;
class String;

// The account a social login is already bound to, shared by the three already-bound replies.
class BoundAccountRecord {
public:
    BoundAccountRecord();
    ~BoundAccountRecord();
    // Declared because the user-declared destructor suppresses the implicit moves. Declaring them
    // also deletes copying, so the record is move-only.
    BoundAccountRecord(BoundAccountRecord&&) noexcept;
    BoundAccountRecord& operator=(BoundAccountRecord&&) noexcept;

    // Messages pass their byte stream here; the parameter is the wider ChecksumEncoder, so another
    // encoder of that type gets the same fields in the same order.
    void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    void decode(ByteStream& stream);
    // Frees what the record owns and restores the defaults.
    void destruct();

    const String* getSocialId() const { return m_socialId.get(); }
    void setSocialId(std::unique_ptr<String> value);
    std::unique_ptr<String> takeSocialId();
    const std::optional<LogicLong>& getAccountId() const { return m_accountId; }
    // Pass std::nullopt for no account id; users of getAccountId() have to test it before reading
    // the value.
    void setAccountId(std::optional<LogicLong> value) { m_accountId = value; }
    const String* getPassToken() const { return m_passToken.get(); }
    void setPassToken(std::unique_ptr<String> value);
    std::unique_ptr<String> takePassToken();
    const String* getFirstDisplayText() const { return m_firstDisplayText.get(); }
    void setFirstDisplayText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeFirstDisplayText();
    int32_t getDisplayNumber() const { return m_displayNumber; }
    void setDisplayNumber(int32_t value) { m_displayNumber = value; }
    const String* getSecondDisplayText() const { return m_secondDisplayText.get(); }
    void setSecondDisplayText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeSecondDisplayText();

private:
    void clearFields();

    std::unique_ptr<String> m_socialId;
    std::optional<LogicLong> m_accountId;
    std::unique_ptr<String> m_passToken;
    std::unique_ptr<String> m_firstDisplayText;
    int32_t m_displayNumber;
    std::unique_ptr<String> m_secondDisplayText;
};
