/*
 * Writes, reads, merges and clears one battle report. encode() and decode() visit the same fields
 * in the same order, the base entry first, and the replay value and id are on the wire only behind
 * a true flag. The type is not among these fields: the enclosing message sends it ahead of the
 * entry.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/avatarstream/BattleReportStreamEntry.h"

BattleReportStreamEntry::BattleReportStreamEntry(int32_t type) : m_type(type)
{
    clearFields();
}

BattleReportStreamEntry::~BattleReportStreamEntry() = default;

void BattleReportStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeString(m_battleLog.get());
    encoder.writeBoolean(m_flag);
    encoder.writeVInt(m_valueK);
    encoder.writeVInt(m_valueL);
    encoder.writeVInt(m_valueM);
    encoder.writeBoolean(m_hasReplay);
    if (m_hasReplay) {
        encoder.writeVInt(m_replayValue);
        encoder.writeLogicLong(&m_replayId);
    }
}

void BattleReportStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    m_battleLog.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_flag = stream.readBoolean();
    m_valueK = stream.readVInt();
    m_valueL = stream.readVInt();
    m_valueM = stream.readVInt();
    m_hasReplay = stream.readBoolean();
    // Without the flag nothing more is read, and the replay fields keep what they held: -1 and a
    // default id on a new entry.
    if (m_hasReplay) {
        m_replayValue = stream.readVInt();
        LogicLongCodec::decodeAsInts(&stream, m_replayId);
    }
}

void BattleReportStreamEntry::updateFrom(const AvatarStreamEntry& other)
{
    // Only a type 2 report is merged; one of type 1 is ignored although it has the same class.
    if (other.getAvatarStreamEntryType() != ENTRY_TYPE) {
        return;
    }
    const auto* report = dynamic_cast<const BattleReportStreamEntry*>(&other);
    if (report == nullptr) {
        return;
    }
    // The battle log is not copied, so this entry keeps its own.
    m_flag = report->m_flag;
    m_valueK = report->m_valueK;
    m_valueL = report->m_valueL;
    m_valueM = report->m_valueM;
    m_hasReplay = report->m_hasReplay;
    // A report without a replay resets both replay fields, whatever the other entry holds in them.
    m_replayValue = report->m_hasReplay ? report->m_replayValue : -1;
    m_replayId = report->m_hasReplay ? report->m_replayId : LogicLong();
}

void BattleReportStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

// m_type stays as constructed, so a cleared entry still reports its type.
void BattleReportStreamEntry::clearFields()
{
    m_battleLog.reset();
    m_flag = false;
    m_valueK = 0;
    m_valueL = 0;
    m_valueM = 0;
    m_hasReplay = false;
m_replayValue = -1;
m_replayId = LogicLong();
}

void BattleReportStreamEntry::setBattleLog(std::unique_ptr<String> value)
{
    m_battleLog = std::move(value);
}

std::unique_ptr<String> BattleReportStreamEntry::takeBattleLog()
{
    return std::move(m_battleLog);
}
