/*
 * Extends the base row with nine plain ints, a text, the avatar id and an optional clan block. A
 * sender fills the row through the setters and encode() writes it; decode() fills the same fields
 * from a stream for the getters. The row owns its strings, and the clan fields reach the wire only
 * when m_hasClan is set.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/ranking/RankingEntry.h"

// Forward declarations are enough because the header uses these types only through references and
// pointers; the members that may delete a String are defined in the .cpp.
class ByteStream;
class ChecksumEncoder;
class String;

// A player's leaderboard row, keyed by its avatar id, with the player's optional clan.
class AvatarRankingEntry : public RankingEntry {
public:
    AvatarRankingEntry();
    ~AvatarRankingEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    void destruct() override;

    int32_t getValueA1() const { return m_valueA1; }
    void setValueA1(int32_t value) { m_valueA1 = value; }
    int32_t getValueA2() const { return m_valueA2; }
    void setValueA2(int32_t value) { m_valueA2 = value; }
    int32_t getValueA3() const { return m_valueA3; }
    void setValueA3(int32_t value) { m_valueA3 = value; }
    int32_t getValueA4() const { return m_valueA4; }
    void setValueA4(int32_t value) { m_valueA4 = value; }
    int32_t getValueA5() const { return m_valueA5; }
    void setValueA5(int32_t value) { m_valueA5 = value; }
    int32_t getValueA6() const { return m_valueA6; }
    void setValueA6(int32_t value) { m_valueA6 = value; }
    // Gives a borrowed pointer, null when there is no text, that must not be used after the text
    // is replaced, taken or cleared.
    const String* getText() const { return m_text.get(); }
    void setText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText();
    const LogicLong& getAvatarId() const { return m_avatarId; }
    void setAvatarId(const LogicLong& value) { m_avatarId = value; }
    int32_t getValueA7() const { return m_valueA7; }
    void setValueA7(int32_t value) { m_valueA7 = value; }
    int32_t getValueA8() const { return m_valueA8; }
    void setValueA8(int32_t value) { m_valueA8 = value; }
    int32_t getValueA9() const { return m_valueA9; }
    void setValueA9(int32_t value) { m_valueA9 = value; }
    bool hasClan() const { return m_hasClan; }
    // Setting a clan id, name or badge does not raise this flag, so a caller must set it too or
    // encode() leaves the clan block out.
    void setHasClan(bool value) { m_hasClan = value; }
    const LogicLong& getClanId() const { return m_clanId; }
    void setClanId(const LogicLong& value) { m_clanId = value; }
    const String* getClanName() const { return m_clanName.get(); }
    void setClanName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeClanName();
    int32_t getClanBadge() const { return m_clanBadge; }
    void setClanBadge(int32_t value) { m_clanBadge = value; }

private:
    void clearFields();

    int32_t m_valueA1;
    int32_t m_valueA2;
    int32_t m_valueA3;
    int32_t m_valueA4;
    int32_t m_valueA5;
    int32_t m_valueA6;
    std::unique_ptr<String> m_text;
    LogicLong m_avatarId;
    int32_t m_valueA7;
    int32_t m_valueA8;
    int32_t m_valueA9;
    bool m_hasClan;
    LogicLong m_clanId;
    std::unique_ptr<String> m_clanName;
    // Starts at -1, unlike the other ints of the row, which start at 0.
    int32_t m_clanBadge;
};
