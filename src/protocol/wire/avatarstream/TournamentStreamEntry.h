/*
 * Declares a tournament entry that adds an id, two integers and two texts to the base entry. All
 * are held by value, so the entry has no owned pointers of its own to hand over.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

class ByteStream;
class ChecksumEncoder;

// A tournament result.
class TournamentStreamEntry : public AvatarStreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 10;

    TournamentStreamEntry();
    ~TournamentStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    const LogicLong& getTournamentId() const { return m_tournamentId; }
    void setTournamentId(const LogicLong& value) { m_tournamentId = value; }
    int32_t getValueN() const { return m_valueN; }
    void setValueN(int32_t value) { m_valueN = value; }
    int32_t getValueO() const { return m_valueO; }
    void setValueO(int32_t value) { m_valueO = value; }
    // The reference points into the entry, and its text changes with setTextP(), decode() and
    // destruct().
    const String& getTextP() const { return m_textP; }
    void setTextP(const String& value);
    const String& getTextQ() const { return m_textQ; }
    void setTextQ(const String& value);

private:
    // The constructor relies on this to initialize the two integers.
    void clearFields();

    LogicLong m_tournamentId;
    int32_t m_valueN;
    int32_t m_valueO;
    String m_textP;
    String m_textQ;
};
