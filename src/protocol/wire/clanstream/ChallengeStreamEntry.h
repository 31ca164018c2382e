/*
 * Holds a clan battle challenge: two owned texts, a set of numbers and flags, and an optional
 * opponent id. An entry is filled either by decode or by the setters, and encode writes out
 * whatever it then holds. The setters are independent of each other, so setting the opponent
 * changes no flag. After destruct the object is back at its defaults and can be filled again.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/clanstream/StreamEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A friendly battle posted in the clan; the opponent id is present once someone took it.
class ChallengeStreamEntry : public StreamEntry {
public:
    // Reported by getStreamEntryType, so code with only a StreamEntry can tell this kind from the
    // others, such as the 11 of ChallengeDoneStreamEntry.
    static constexpr int32_t ENTRY_TYPE = 10;

    ChallengeStreamEntry();
    // Defined in the source file because destroying a unique_ptr to String needs the complete
    // type.
    ~ChallengeStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    const String* getMessage() const { return m_message.get(); }
    void setMessage(std::unique_ptr<String> value);
    // The caller becomes the owner and the entry is left with a null message.
    std::unique_ptr<String> takeMessage();
    const String* getSecondText() const { return m_secondText.get(); }
    void setSecondText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeSecondText();
    int32_t getChallengeValue() const { return m_challengeValue; }
    void setChallengeValue(int32_t value) { m_challengeValue = value; }
    bool getFlagP() const { return m_flagP; }
    void setFlagP(bool value) { m_flagP = value; }
    bool getFlagQ() const { return m_flagQ; }
    void setFlagQ(bool value) { m_flagQ = value; }
    int32_t getValueR() const { return m_valueR; }
    void setValueR(int32_t value) { m_valueR = value; }
    bool getFlagS() const { return m_flagS; }
    void setFlagS(bool value) { m_flagS = value; }
    // An empty optional means no opponent, so test it before reading the id.
    const std::optional<LogicLong>& getOpponentId() const { return m_opponentId; }
    void setOpponentId(std::optional<LogicLong> value) { m_opponentId = value; }
    bool getFlagT() const { return m_flagT; }
    void setFlagT(bool value) { m_flagT = value; }
    int32_t getValueU() const { return m_valueU; }
    void setValueU(int32_t value) { m_valueU = value; }
    bool getFlagV() const { return m_flagV; }
    void setFlagV(bool value) { m_flagV = value; }

private:
    void clearFields();

    std::unique_ptr<String> m_message;
    std::unique_ptr<String> m_secondText;
    int32_t m_challengeValue;
    bool m_flagP;
    bool m_flagQ;
    int32_t m_valueR;
    bool m_flagS;
    std::optional<LogicLong> m_opponentId;
    bool m_flagT;
    int32_t m_valueU;
    bool m_flagV;
};
