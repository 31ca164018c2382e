/*
 * Declares the command that carries one challenge in any of its three forms, plus the setters that
 * prepare it. Which form runs is not stored; it follows from whether the text is empty and whether
 * a target id is set. setText and a target setter should therefore not be combined on one command,
 * since execute answers 100 to that.
 */
#pragma once

#include "logic/commands/LogicCommand.h"
#include "foundation/text/String.h"

class LogicLong;

// 522: posts a friendly battle challenge to the clan, sends one to a friend,
// or sends a text to a challenge; the avatar's listener carries it out.
class LogicChallengeCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 522;
    // Passed as the limit for each of the three strings that decode reads.
    static constexpr int32_t MAX_TEXT_LENGTH = 900000;
    // Inclusive: execute accepts kinds 0 to 4.
    static constexpr int32_t MAX_TARGET_KIND = 4;

    LogicChallengeCommand();
    ~LogicChallengeCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 6; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    void setMessage(const String& message) { m_message = message; }
    const String& getMessage() const { return m_message; }
    void setFirstFlag(bool flag) { m_firstFlag = flag; }
    void setSecondFlag(bool flag) { m_secondFlag = flag; }
    void setTagValue(int32_t value) { m_tagValue = value; }
    void setText(const String& text) { m_text = text; }
    // One-way: only destruct, decode or a new command brings the flag back to false.
    void setTwoVsTwo() { m_twoVsTwo = true; }
    // Takes ownership of id (null: none).
    void setTarget(LogicLong* id, const String& externalId, int32_t kind, bool flag);
    // Same ownership of id as setTarget.
    void setTargetTwoVsTwo(LogicLong* id, const String& externalId, int32_t kind, bool flag)
    {
        m_twoVsTwo = true;
        setTarget(id, externalId, kind, flag);
    }
    const LogicLong* getTargetId() const { return m_targetId; }

    bool getFirstFlag() const { return m_firstFlag; }
    bool getSecondFlag() const { return m_secondFlag; }
    bool getTwoVsTwo() const { return m_twoVsTwo; }
    int32_t getTargetKind() const { return m_targetKind; }
    bool getTargetFlag() const { return m_targetFlag; }
    int32_t getTagValue() const { return m_tagValue; }
    int32_t getTrailingValue() const { return m_trailingValue; }

private:
    // Frees the id held before and takes ownership of the new one.
    void setTargetId(LogicLong* id);
    String m_message;
    bool m_firstFlag;
    bool m_secondFlag;
    bool m_twoVsTwo;
    // Owned; null means the challenge has no single target.
    LogicLong* m_targetId;
    String m_externalId;
    int32_t m_targetKind;
    bool m_targetFlag;
    int32_t m_tagValue;
    String m_text;
    // Travels through encode and decode, but execute does not use it.
    int32_t m_trailingValue;
};
