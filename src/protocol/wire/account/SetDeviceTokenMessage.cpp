#include "protocol/wire/account/SetDeviceTokenMessage.h"

SetDeviceTokenMessage::SetDeviceTokenMessage() : QuillonMessage(0)
{
    clearFields();
}

SetDeviceTokenMessage::~SetDeviceTokenMessage() = default;

bool SetDeviceTokenMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeWireBytes(s, m_token);
    s.writeVInt(m_value);
    return true;
}

MessageDecodeResult SetDeviceTokenMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_token = readWireBytes(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_value = s.readVInt();
    return finishDecode();
}

void SetDeviceTokenMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void SetDeviceTokenMessage::clearFields()
{
    m_token.reset();
    m_value = 0;
}
