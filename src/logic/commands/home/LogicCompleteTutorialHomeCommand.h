#pragma once

#include "logic/commands/LogicCommand.h"

// 506: completes the pending tutorial step; the scripted battle steps pay
// their chest, gold, card scores, score and crowns here.
class LogicCompleteTutorialHomeCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 506;

    LogicCompleteTutorialHomeCommand();
    ~LogicCompleteTutorialHomeCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setCrowns(int32_t value) { m_crowns = value; }
    int32_t getCrowns() const { return m_crowns; }

private:
    int32_t m_crowns;
};
