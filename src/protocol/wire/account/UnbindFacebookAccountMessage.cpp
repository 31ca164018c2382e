/*
 * Handles a message that adds nothing to the base class payload: encode, decode and destruct pass
 * straight to the base, and decode ends in finishDecode.
 */
#include "protocol/wire/account/UnbindFacebookAccountMessage.h"

UnbindFacebookAccountMessage::UnbindFacebookAccountMessage() : QuillonMessage(0) {}

UnbindFacebookAccountMessage::~UnbindFacebookAccountMessage() = default;

bool UnbindFacebookAccountMessage::encode()
{
    QuillonMessage::encode();
    return true;
}

MessageDecodeResult UnbindFacebookAccountMessage::decode()
{
    QuillonMessage::decode();
    return finishDecode();
}

void UnbindFacebookAccountMessage::destruct()
{
    QuillonMessage::destruct();
}
