/*
 * Puts the filters of a clan search on the wire: a name, a location, member and score bounds, a
 * flag and two further numbers. encode and decode list them in the same order, and no filter is
 * marked as absent, so an unset one travels with its starting value.
 */
#include "foundation/text/String.h"
#include "protocol/wire/clan/SearchAlliancesMessage.h"

SearchAlliancesMessage::SearchAlliancesMessage() : QuillonMessage(0)
{
    clearFields();
}

SearchAlliancesMessage::~SearchAlliancesMessage() = default;

bool SearchAlliancesMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeString(m_nameFilter.get());
    // The location is the one VInt here; the other numbers use the plain int form. decode makes
    // the same choice for each field, and a mismatch would shift the fields after it.
    s.writeVInt(m_location);
    s.writeInt(m_minimumMembers);
    s.writeInt(m_maximumMembers);
    s.writeInt(m_minimumScore);
    s.writeBoolean(m_joinableOnly);
    s.writeInt(m_searchValueA);
    s.writeInt(m_searchValueB);
    return true;
}

MessageDecodeResult SearchAlliancesMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_nameFilter.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_location = s.readVInt();
    m_minimumMembers = s.readInt();
    m_maximumMembers = s.readInt();
    m_minimumScore = s.readInt();
    m_joinableOnly = s.readBoolean();
    m_searchValueA = s.readInt();
    m_searchValueB = s.readInt();
    return finishDecode();
}

void SearchAlliancesMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void SearchAlliancesMessage::clearFields()
{
    m_nameFilter.reset();
    m_location = 0;
    m_minimumMembers = 0;
    // The upper member bound starts at 50 while the lower one starts at 0, so an untouched message
    // asks for the range 0 to 50.
    m_maximumMembers = 50;
    m_minimumScore = 0;
    m_joinableOnly = false;
    m_searchValueA = 0;
    m_searchValueB = 0;
}

void SearchAlliancesMessage::setNameFilter(std::unique_ptr<String> value)
{
    m_nameFilter = std::move(value);
}

std::unique_ptr<String> SearchAlliancesMessage::takeNameFilter()
{
    return std::move(m_nameFilter);
}
