/*
 * Writes and reads a purchase as four texts followed by a byte array. Null texts end up empty,
 * while the receipt keeps absent and empty apart. decode handles the receipt itself instead of
 * calling readWireBytes, so that its own length limit is checked before the bytes are read.
 */
#include "foundation/text/String.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/billing/AppleBillingRequestMessage.h"

#include "foundation/system/Debugger.h"

namespace {

// Inclusive, and unsigned to match the cast in decode. Only decode applies it; setReceipt and
// encode do not check the length.
constexpr uint32_t kMaxReceiptLength = 300000;

} // namespace

AppleBillingRequestMessage::AppleBillingRequestMessage() : QuillonMessage(0)
{
    clearFields();
}

AppleBillingRequestMessage::~AppleBillingRequestMessage() = default;

bool AppleBillingRequestMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeStringReference(m_transactionId);
    s.writeStringReference(m_productId);
    s.writeStringReference(m_currencyCode);
    s.writeStringReference(m_price);
    writeWireBytes(s, m_receipt);
    return true;
}

MessageDecodeResult AppleBillingRequestMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_transactionId = readStringOrEmpty(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_productId = readStringOrEmpty(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_currencyCode = readStringOrEmpty(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_price = readStringOrEmpty(s, ChecksumEncoder::MAX_STRING_BYTES);
    // The receipt's length is checked first: 300001 or more, or negative
    // (an absent receipt too), leaves it absent.
    const int32_t length = s.readBytesLength();
    // The cast folds two checks into one: -1 becomes 4294967295, which is above 300000, while
    // 300000 itself passes. The receipt is the last field, so the texts read before it stay in the
    // message.
    if (static_cast<uint32_t>(length) > kMaxReceiptLength) {
        Debugger::error("Illegal byte array length encountered.");
        return finishDecode();
    }
    uint8_t* receipt = s.readBytes(length, ChecksumEncoder::MAX_STRING_BYTES);
    if (receipt != nullptr) {
        // The buffer belongs to this method, so it is copied and then freed with delete[]. A
        // buffer of length 0 gives a present, empty receipt.
        m_receipt = std::vector<uint8_t>(receipt, receipt + length);
        delete[] receipt;
    }
    return finishDecode();
}

void AppleBillingRequestMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AppleBillingRequestMessage::clearFields()
{
    m_transactionId = String();
    m_productId = String();
    m_currencyCode = String();
    m_price = String();
    m_receipt.reset();
}

void AppleBillingRequestMessage::setTransactionId(const String& value)
{
    m_transactionId = value;
}

void AppleBillingRequestMessage::setProductId(const String& value)
{
    m_productId = value;
}

void AppleBillingRequestMessage::setCurrencyCode(const String& value)
{
    m_currencyCode = value;
}

void AppleBillingRequestMessage::setPrice(const String& value)
{
    m_price = value;
}
