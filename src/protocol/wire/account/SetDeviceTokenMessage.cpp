/*
 * Carries a device token as a byte array, followed by a variable-length integer. decode checks the
 * length before it asks for the bytes, then copies them into the message's own storage.
 */
#include "protocol/wire/account/SetDeviceTokenMessage.h"

#include "foundation/system/Debugger.h"

namespace {

constexpr uint32_t kMaxTokenLength = 1000;

} // namespace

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
    // A token is short: a length of 1001 or more (or a negative one) is
    // refused and nothing after it is read.
    const int32_t length = s.readBytesLength();
    // The cast lets one comparison cover both ends: -1 becomes 4294967295 and is refused, while 0
    // to 1000 pass.
    if (static_cast<uint32_t>(length) > kMaxTokenLength) {
        Debugger::error("Illegal byte array length encountered.");
        return finishDecode();
    }
    uint8_t* token = s.readBytes(length, ChecksumEncoder::MAX_STRING_BYTES);
    // On a null result m_token keeps its earlier value, and m_value is still read next.
    if (token != nullptr) {
        m_token = std::vector<uint8_t>(token, token + length);
        // readBytes hands over a heap array, which must be freed once it has been copied.
        delete[] token;
    }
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
