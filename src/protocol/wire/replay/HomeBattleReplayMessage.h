/*
 * Gathers the ids, values and flags of a replay request as independent fields. A sender sets what
 * applies and leaves the rest at the constructor's defaults; a receiver calls decode() and then
 * reads the getters. No setter touches another field, so the order of the setter calls does not
 * matter.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Asks for one replay's recorded data; the source flags say where the replay was found.
class HomeBattleReplayMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14114;
    static constexpr int32_t SERVICE_NODE = 9;

    HomeBattleReplayMessage();
    ~HomeBattleReplayMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getReplayId() const { return m_replayId; }
    void setReplayId(const LogicLong& value) { m_replayId = value; }
    // An empty optional is a normal request without a second id, so test it before reading the
    // value. The reference is good only as long as the message lives.
    const std::optional<LogicLong>& getSecondId() const { return m_secondId; }
    void setSecondId(std::optional<LogicLong> value) { m_secondId = value; }
    int32_t getReplayValue() const { return m_replayValue; }
    void setReplayValue(int32_t value) { m_replayValue = value; }
    int32_t getEntryValue() const { return m_entryValue; }
    void setEntryValue(int32_t value) { m_entryValue = value; }
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }
    int32_t getSourceCode() const { return m_sourceCode; }
    void setSourceCode(int32_t value) { m_sourceCode = value; }
    bool getSourceFlag3() const { return m_sourceFlag3; }
    void setSourceFlag3(bool value) { m_sourceFlag3 = value; }
    bool getSourceFlag0() const { return m_sourceFlag0; }
    void setSourceFlag0(bool value) { m_sourceFlag0 = value; }
    bool getSourceFlag1() const { return m_sourceFlag1; }
    void setSourceFlag1(bool value) { m_sourceFlag1 = value; }
    bool getSourceFlag2() const { return m_sourceFlag2; }
    void setSourceFlag2(bool value) { m_sourceFlag2 = value; }
    bool getSourceFlag4() const { return m_sourceFlag4; }
    void setSourceFlag4(bool value) { m_sourceFlag4 = value; }
    int32_t getTrailingValue() const { return m_trailingValue; }
    void setTrailingValue(int32_t value) { m_trailingValue = value; }

private:
    void clearFields();

    // Unlike m_secondId this id cannot be absent: encode() writes the default LogicLong when it
    // was not set.
    LogicLong m_replayId;
    std::optional<LogicLong> m_secondId;
    int32_t m_replayValue;
    int32_t m_entryValue;
    int32_t m_value;
    int32_t m_sourceCode;
    // The flags are declared in the order they are sent, 3, 0, 1, 2, 4, so the number in a name is
    // not its position.
    bool m_sourceFlag3;
    bool m_sourceFlag0;
    bool m_sourceFlag1;
    bool m_sourceFlag2;
    bool m_sourceFlag4;
    // Sent after the flags, apart from the other VInts, which come before them.
    int32_t m_trailingValue;
};
