/*
 * Hands the message body to an AllianceFullEntry, which writes, reads and clears it.
 */
#include "protocol/wire/clan/AllianceDataMessage.h"

AllianceDataMessage::AllianceDataMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceDataMessage::~AllianceDataMessage() = default;

bool AllianceDataMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // False when the entry could not write a member; the stream then already holds part of the
    // record.
    return m_entry.encode(s);
}

MessageDecodeResult AllianceDataMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_entry.decode(s);
    return finishDecode();
}

void AllianceDataMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceDataMessage::clearFields()
{
    // Not a C++ destructor call: it resets the entry, which can be filled again.
    m_entry.destruct();
}
