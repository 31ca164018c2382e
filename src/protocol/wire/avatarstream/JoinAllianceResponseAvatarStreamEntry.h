/*
 * Declares an entry holding an alliance's reply: which alliance, the text, whether it accepted,
 * and an id that may be missing. The strings are owned by the entry; their setters take them over
 * and the take methods give them up.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A clan's answer to the player's join request.
class JoinAllianceResponseAvatarStreamEntry : public AvatarStreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 3;

    JoinAllianceResponseAvatarStreamEntry();
    // String stays incomplete here, so the destructor must be defined in the source file, where
    // unique_ptr can delete it.
    ~JoinAllianceResponseAvatarStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    const LogicLong& getAllianceId() const { return m_allianceId; }
    void setAllianceId(const LogicLong& value) { m_allianceId = value; }
    const String* getAllianceName() const { return m_allianceName.get(); }
    void setAllianceName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeAllianceName();
    int32_t getAllianceBadge() const { return m_allianceBadge; }
    void setAllianceBadge(int32_t value) { m_allianceBadge = value; }
    const String* getResponseText() const { return m_responseText.get(); }
    void setResponseText(std::unique_ptr<String> value);
    // Afterwards getResponseText() returns null until a new text is set or decoded.
    std::unique_ptr<String> takeResponseText();
    bool getAccepted() const { return m_accepted; }
    void setAccepted(bool value) { m_accepted = value; }
    const std::optional<LogicLong>& getOptionalId() const { return m_optionalId; }
    void setOptionalId(std::optional<LogicLong> value) { m_optionalId = value; }

private:
    void clearFields();

    LogicLong m_allianceId;
    std::unique_ptr<String> m_allianceName;
    // Is -1 until decoded or set.
    int32_t m_allianceBadge;
    std::unique_ptr<String> m_responseText;
    bool m_accepted;
    // Empty means no id, which differs from holding a default LogicLong.
    std::optional<LogicLong> m_optionalId;
};
