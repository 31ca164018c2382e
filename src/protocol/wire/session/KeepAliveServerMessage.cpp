#include "protocol/wire/session/KeepAliveServerMessage.h"

KeepAliveServerMessage::KeepAliveServerMessage() : QuillonMessage(0) {}

KeepAliveServerMessage::~KeepAliveServerMessage() = default;

// The payload is empty: not even the header flag.
bool KeepAliveServerMessage::encode()
{
    return true;
}

MessageDecodeResult KeepAliveServerMessage::decode()
{
    return MessageDecodeResult::Ok;
}

void KeepAliveServerMessage::destruct()
{
    QuillonMessage::destruct();
}
