/*
 * Holds one battle report between decoding and use, or between filling and encoding. The same
 * class serves both type ids; the type is fixed at construction and the other fields have setters.
 * The log is owned by the entry and can be lent, replaced or handed over.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A report of one of the player's battles with its log and optional replay.
class BattleReportStreamEntry : public AvatarStreamEntry {
public:
    // Type 1 reports a battle against the built-in opponent, 2 a player battle.
    static constexpr int32_t NPC_ENTRY_TYPE = 1;
    static constexpr int32_t ENTRY_TYPE = 2;

    explicit BattleReportStreamEntry(int32_t type = ENTRY_TYPE);
    ~BattleReportStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return m_type; }
    void updateFrom(const AvatarStreamEntry& other) override;
    void destruct() override;

    const String* getBattleLog() const { return m_battleLog.get(); }
    void setBattleLog(std::unique_ptr<String> value);
    // Hands the log to the caller; getBattleLog() returns null afterwards.
    std::unique_ptr<String> takeBattleLog();
    bool getFlag() const { return m_flag; }
    void setFlag(bool value) { m_flag = value; }
    int32_t getValueK() const { return m_valueK; }
    void setValueK(int32_t value) { m_valueK = value; }
    int32_t getValueL() const { return m_valueL; }
    void setValueL(int32_t value) { m_valueL = value; }
    int32_t getValueM() const { return m_valueM; }
    void setValueM(int32_t value) { m_valueM = value; }
    bool hasReplay() const { return m_hasReplay; }
    // The replay value and id are encoded only while this is true; setting them does not turn it
    // on.
    void setHasReplay(bool value) { m_hasReplay = value; }
    int32_t getReplayValue() const { return m_replayValue; }
    void setReplayValue(int32_t value) { m_replayValue = value; }
    const LogicLong& getReplayId() const { return m_replayId; }
    void setReplayId(const LogicLong& value) { m_replayId = value; }

private:
    void clearFields();

    int32_t m_type;
    // Null until decoded or set, and again after destruct().
    std::unique_ptr<String> m_battleLog;
    bool m_flag;
    int32_t m_valueK;
    int32_t m_valueL;
    int32_t m_valueM;
    bool m_hasReplay;
    // Defaults to -1, the value updateFrom() also gives it when the newer report has no replay.
    int32_t m_replayValue;
    LogicLong m_replayId;
};
