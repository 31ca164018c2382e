/*
 * Declares the entry for a shared replay, which keeps its message through a pointer and its battle
 * log by value. Only the message can therefore be absent or taken away. The replay is referred to
 * by its kind and id, and the remaining numbers are stored unchanged.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "protocol/wire/clanstream/StreamEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A battle replay shared in the clan stream.
class ReplayStreamEntry : public StreamEntry {
public:
    // Returned by getStreamEntryType to tell this kind from the other entries.
    static constexpr int32_t ENTRY_TYPE = 5;

    ReplayStreamEntry();
    ~ReplayStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    int32_t getReplayKind() const { return m_replayKind; }
    void setReplayKind(int32_t value) { m_replayKind = value; }
    const LogicLong& getReplayId() const { return m_replayId; }
    void setReplayId(const LogicLong& value) { m_replayId = value; }
    // Null when no message is held, so test it before use.
    const String* getMessage() const { return m_message.get(); }
    void setMessage(std::unique_ptr<String> value);
    std::unique_ptr<String> takeMessage();
    // The reference is to the member itself and shows later changes made by decode, setBattleLog
    // or destruct.
    const String& getBattleLog() const { return m_battleLog; }
    // Assigns from the caller's String and does not take it over, unlike setMessage.
    void setBattleLog(const String& value);
    int32_t getValueD() const { return m_valueD; }
    void setValueD(int32_t value) { m_valueD = value; }
    int32_t getValueE() const { return m_valueE; }
    void setValueE(int32_t value) { m_valueE = value; }
    int32_t getValueF() const { return m_valueF; }
    void setValueF(int32_t value) { m_valueF = value; }
    int32_t getValueG() const { return m_valueG; }
    void setValueG(int32_t value) { m_valueG = value; }
    int32_t getValueH() const { return m_valueH; }
    void setValueH(int32_t value) { m_valueH = value; }
    int32_t getValueI() const { return m_valueI; }
    void setValueI(int32_t value) { m_valueI = value; }

private:
    void clearFields();

    int32_t m_replayKind;
    LogicLong m_replayId;
    std::unique_ptr<String> m_message;
    String m_battleLog;
    // These numbers have no initialisers and rely on the clearFields call in the constructor.
    int32_t m_valueD;
    int32_t m_valueE;
    int32_t m_valueF;
    int32_t m_valueG;
    int32_t m_valueH;
    int32_t m_valueI;
};
