/*
 * Writes and reads an avatar id followed by a list of reports that each carry their own type. The
 * shared typed-list helpers handle the list, while this class supplies one lambda that gets the
 * type from an entry and one that builds an entry from a type.
 */
#include "protocol/wire/replay/BattleReportStreamMessage.h"

#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/TypedEntryList.h"

// Both members are class types with default constructors of their own, so nothing has to be
// cleared here.
BattleReportStreamMessage::BattleReportStreamMessage() : QuillonMessage(0) {}

BattleReportStreamMessage::~BattleReportStreamMessage() = default;

bool BattleReportStreamMessage::encode()
{
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    s.writeLogicLong(&m_avatarId);
    encodeTypedEntries(s, m_entries, [](const BattleReportStreamEntry& e) { return e.getAvatarStreamEntryType(); });
    return true;
}

MessageDecodeResult BattleReportStreamMessage::decode()
{
    QuillonMessage::decode();
    ByteStream& s = getByteStream();
    LogicLongCodec::decodeAsInts(&s, m_avatarId);
    decodeTypedEntries(s, m_entries, [](int32_t type) { return std::make_unique<BattleReportStreamEntry>(type); },
                       "BattleReportStreamMessage: no entry");
    return finishDecode();
}

void BattleReportStreamMessage::destruct()
{
    m_avatarId = LogicLong();
    m_entries.reset();
    QuillonMessage::destruct();
}
