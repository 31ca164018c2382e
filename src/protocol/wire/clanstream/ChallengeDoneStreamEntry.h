/*
 * Keeps the fields of one finished clan battle and gives access to them through plain getters and
 * setters. The battle log is owned by the entry and can be lent or taken away, while the replay
 * flag, value and id are stored side by side. Code that holds only a StreamEntry can still encode,
 * decode, reset and identify it through the overrides.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/clanstream/StreamEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// The result of a friendly battle of the clan, with its battle log and the optional attack replay.
class ChallengeDoneStreamEntry : public StreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 11;

    ChallengeDoneStreamEntry();
    // String is only declared in this header, so the destructor needs a definition where String is
    // complete.
    ~ChallengeDoneStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    // The pointer is borrowed and is null while no log is held.
    const String* getBattleLog() const { return m_battleLog.get(); }
    void setBattleLog(std::unique_ptr<String> value);
    std::unique_ptr<String> takeBattleLog();
    int32_t getValueW() const { return m_valueW; }
    void setValueW(int32_t value) { m_valueW = value; }
    int32_t getValueX() const { return m_valueX; }
    void setValueX(int32_t value) { m_valueX = value; }
    int32_t getValueY() const { return m_valueY; }
    void setValueY(int32_t value) { m_valueY = value; }
    int32_t getValueZ() const { return m_valueZ; }
    void setValueZ(int32_t value) { m_valueZ = value; }
    bool getFlag() const { return m_flag; }
    void setFlag(bool value) { m_flag = value; }
    bool hasReplay() const { return m_hasReplay; }
    // Changes the flag alone; the replay value and id have their own setters, which leave the flag
    // as it is.
    void setHasReplay(bool value) { m_hasReplay = value; }
    int32_t getReplayValue() const { return m_replayValue; }
    void setReplayValue(int32_t value) { m_replayValue = value; }
    const LogicLong& getReplayId() const { return m_replayId; }
    void setReplayId(const LogicLong& value) { m_replayId = value; }

private:
    void clearFields();

    std::unique_ptr<String> m_battleLog;
    int32_t m_valueW;
    int32_t m_valueX;
    int32_t m_valueY;
    int32_t m_valueZ;
    bool m_flag;
    bool m_hasReplay;
    int32_t m_replayValue;
    LogicLong m_replayId;
};
