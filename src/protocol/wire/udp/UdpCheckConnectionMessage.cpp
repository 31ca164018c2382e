/*
 * A message without payload: encode, decode and destruct run just the base class's steps, and
 * decode returns the result of finishDecode.
 */
#include "protocol/wire/udp/UdpCheckConnectionMessage.h"

UdpCheckConnectionMessage::UdpCheckConnectionMessage() : QuillonMessage(0) {}

UdpCheckConnectionMessage::~UdpCheckConnectionMessage() = default;

bool UdpCheckConnectionMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult UdpCheckConnectionMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void UdpCheckConnectionMessage::destruct()
{
    QuillonMessage::destruct();
}
