/*
 * Carries the session key bytes after the base part, using the shared wire byte helpers for both
 * directions. clearFields resets the key to no value when the message is built or destructed.
 */
#include "protocol/wire/session/ServerHelloMessage.h"

ServerHelloMessage::ServerHelloMessage() : QuillonMessage(0)
{
    clearFields();
}

ServerHelloMessage::~ServerHelloMessage() = default;

bool ServerHelloMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    writeWireBytes(s, m_sessionKey);
    return true;
}

MessageDecodeResult ServerHelloMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_sessionKey = readWireBytes(s, 1000);
    return finishDecode();
}

void ServerHelloMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ServerHelloMessage::clearFields()
{
    m_sessionKey.reset();
}
