/*
 * Transfers a list of clan entries as a VInt count followed by the entries. A null list travels as
 * -1, which keeps it apart from an empty list sent as 0. decode checks the count before it makes
 * room for entries.
 */
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/clan/JoinableAllianceListMessage.h"

JoinableAllianceListMessage::JoinableAllianceListMessage() : QuillonMessage(0)
{
    clearFields();
}

JoinableAllianceListMessage::~JoinableAllianceListMessage() = default;

bool JoinableAllianceListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_entries.isNull() ? -1 : m_entries.size());
    for (int32_t i = 0; i < m_entries.size(); ++i) {
        encodeWireRecord(s, m_entries.get(i));
    }
    return true;
}

MessageDecodeResult JoinableAllianceListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Drops the entries of an earlier decode, so a negative or refused count does not leave old
    // clans in the list.
    m_entries.reset();
    {
        const int32_t count = s.readVInt();
        if (count >= 0) {
            if (!wireCountFits(s, count, 25)) {
                return finishDecode();
            }
            m_entries.makeEmpty(count);
            // With a count of 3 and a read error inside the second entry, that entry is still
            // added, then the loop ends and the third is not created.
            for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
                auto entry = std::make_unique<AllianceHeaderEntry>();
                entry->decode(s);
                m_entries.add(std::move(entry));
            }
        }
    }
    return finishDecode();
}

void JoinableAllianceListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void JoinableAllianceListMessage::clearFields()
{
    m_entries.reset();
}
