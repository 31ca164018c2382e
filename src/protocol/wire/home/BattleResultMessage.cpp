/*
 * Writes and reads a message of seventeen ints, one byte block and one flag as a flat sequence
 * without field tags. Position alone tells the values apart, so encode and decode must list them
 * in the same order. The constructor and destruct share clearFields, which gives a new message and
 * a destructed one the same field values.
 */
#include "protocol/wire/home/BattleResultMessage.h"

BattleResultMessage::BattleResultMessage() : QuillonMessage(0)
{
    // The int and bool members have no initializers in the class, so without this call they would
    // hold indeterminate values.
    clearFields();
}

BattleResultMessage::~BattleResultMessage() = default;

bool BattleResultMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_value1);
    s.writeVInt(m_value2);
    s.writeVInt(m_value3);
    s.writeVInt(m_value4);
    s.writeVInt(m_value5);
    s.writeVInt(m_value6);
    s.writeVInt(m_value7);
    s.writeVInt(m_value8);
    s.writeVInt(m_value9);
    s.writeVInt(m_value10);
    s.writeVInt(m_value11);
    s.writeVInt(m_value12);
    s.writeVInt(m_value13);
    // The block takes the fourteenth place and the flag the fifteenth, which is why the numbered
    // values jump from 13 to 16.
    writeWireBytes(s, m_data);
    s.writeBoolean(m_flag);
    s.writeVInt(m_value16);
    s.writeVInt(m_value17);
    s.writeVInt(m_value18);
    s.writeVInt(m_value19);
    return true;
}

MessageDecodeResult BattleResultMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_value1 = s.readVInt();
    m_value2 = s.readVInt();
    m_value3 = s.readVInt();
    m_value4 = s.readVInt();
    m_value5 = s.readVInt();
    m_value6 = s.readVInt();
    m_value7 = s.readVInt();
    m_value8 = s.readVInt();
    m_value9 = s.readVInt();
    m_value10 = s.readVInt();
    m_value11 = s.readVInt();
    m_value12 = s.readVInt();
    m_value13 = s.readVInt();
    // The limit caps the length accepted from the stream; the write side passes none.
    m_data = readWireBytes(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_flag = s.readBoolean();
    m_value16 = s.readVInt();
    m_value17 = s.readVInt();
    m_value18 = s.readVInt();
    m_value19 = s.readVInt();
    return finishDecode();
}

void BattleResultMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void BattleResultMessage::clearFields()
{
    m_value1 = 0;
    m_value2 = 0;
    m_value3 = 0;
    m_value4 = 0;
    m_value5 = 0;
    m_value6 = 0;
    m_value7 = 0;
    m_value8 = 0;
    m_value9 = 0;
    m_value10 = 0;
    m_value11 = 0;
    m_value12 = 0;
    m_value13 = 0;
    m_data.reset();
    m_flag = false;
    m_value16 = 0;
    m_value17 = 0;
    m_value18 = 0;
    m_value19 = 0;
}
