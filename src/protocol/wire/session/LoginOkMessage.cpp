/*
 * Writes and reads the reply to an accepted login: two ids, account strings, counters and service
 * details. Unlike the other two login messages, it runs the base class step first in both
 * directions. encode() writes everything, while decode() accepts a payload that ends at one of
 * three points near the end. Fields that were not reached keep what they held, so a new message
 * shows defaults for them. The strings are owned pointers, moved in and out without copying.
 */
#include "foundation/text/String.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/session/LoginOkMessage.h"

LoginOkMessage::LoginOkMessage() : QuillonMessage(MESSAGE_VERSION)
{
    // Runs before anyone can read the message, so numbers start at 0, flags of absence for strings
    // are null pointers, and both ids are default ones.
    clearFields();
}

LoginOkMessage::~LoginOkMessage() = default;

bool LoginOkMessage::encode()
{
    ByteStream& s = getByteStream();
    // Must stay first, as decode() runs its base counterpart before reading the first id.
    QuillonMessage::encode();
    // The two ids are written back to back in the same form. Swapping them would still decode
    // without complaint but would exchange their meaning, so keep both methods in step.
    s.writeLogicLong(&m_accountId);
    s.writeLogicLong(&m_secondId);
    s.writeString(m_passToken.get());
    s.writeString(m_facebookId.get());
    s.writeString(m_gamecenterId.get());
    s.writeVInt(m_value6);
    s.writeVInt(m_value7);
    // These two numbers sit between m_value7 and m_text10 in both methods, so they are the eighth
    // and ninth fields on the wire.
    s.writeVInt(m_valueA);
    s.writeVInt(m_valueB);
    s.writeString(m_text10.get());
    s.writeVInt(m_sessionCount);
    s.writeVInt(m_playTimeSeconds);
    s.writeVInt(m_daysSinceStartedPlaying);
    s.writeString(m_text14.get());
    s.writeString(m_text15.get());
    s.writeString(m_accountCreatedDate.get());
    s.writeVInt(m_value17);
    s.writeString(m_googleServiceId.get());
    s.writeString(m_text19.get());
    s.writeString(m_text20.get());
    s.writeString(m_loginCountry.get());
    s.writeString(m_contentUrl.get());
    s.writeString(m_ipAddress.get());
    return true;
}

MessageDecodeResult LoginOkMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Both ids are decoded in place through the same helper, in the order encode() wrote them.
    LogicLongCodec::decodeAsInts(&s, m_accountId);
    LogicLongCodec::decodeAsInts(&s, m_secondId);
    m_passToken.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_facebookId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_gamecenterId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_value6 = s.readVInt();
    m_value7 = s.readVInt();
    m_valueA = s.readVInt();
    m_valueB = s.readVInt();
    m_text10.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_sessionCount = s.readVInt();
    m_playTimeSeconds = s.readVInt();
    m_daysSinceStartedPlaying = s.readVInt();
    m_text14.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // This string and the next are read with a limit of 50 instead of MAX_STRING_BYTES. encode()
    // applies no such limit itself, so text set for these two fields should be kept short.
    m_text15.reset(s.readString(50));
    m_accountCreatedDate.reset(s.readString(50));
    m_value17 = s.readVInt();
    // Everything up to m_value17 is required. A payload ending here returns with m_googleServiceId
    // and the strings after it untouched, which means null on a new message.
    if (s.isAtEnd()) {
        return finishDecode();
    }
    m_googleServiceId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // Checked again after a single string, so a payload may carry m_googleServiceId and nothing
    // more. In that case the check above sees remaining data, the string is read, and the method
    // returns here.
    if (s.isAtEnd()) {
        return finishDecode();
    }
    m_text19.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // Last accepted early end. The four strings below are read as one group with no check between
    // them, so a sender that includes m_text20 has to write the other three as well.
    if (s.isAtEnd()) {
        return finishDecode();
    }
    m_text20.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_loginCountry.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_contentUrl.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_ipAddress.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // The full read and the early returns all end in finishDecode(), so the base class gives the
    // result in each case.
    return finishDecode();
}

void LoginOkMessage::destruct()
{
    // Frees the owned strings and resets the numbers before the base class part is torn down.
    clearFields();
    QuillonMessage::destruct();
}

void LoginOkMessage::clearFields()
{
    m_accountId = LogicLong();
    m_secondId = LogicLong();
    m_passToken.reset();
    m_facebookId.reset();
    m_gamecenterId.reset();
    m_value6 = 0;
    m_value7 = 0;
    m_valueA = 0;
    m_valueB = 0;
    m_text10.reset();
    m_sessionCount = 0;
    m_playTimeSeconds = 0;
    m_daysSinceStartedPlaying = 0;
    m_text14.reset();
    m_text15.reset();
    m_accountCreatedDate.reset();
    m_value17 = 0;
    m_googleServiceId.reset();
    m_text19.reset();
    m_text20.reset();
    m_loginCountry.reset();
    m_contentUrl.reset();
    m_ipAddress.reset();
}

void LoginOkMessage::setPassToken(std::unique_ptr<String> value)
{
    // The argument is passed by value, so the caller must move its pointer in. The string held
    // before is freed, and null clears the field.
    m_passToken = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takePassToken()
{
    // Ownership passes to the caller and the field becomes null. Pointers obtained earlier from
    // this field now refer to a string the caller controls.
    return std::move(m_passToken);
}

void LoginOkMessage::setFacebookId(std::unique_ptr<String> value)
{
    m_facebookId = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeFacebookId()
{
    return std::move(m_facebookId);
}

void LoginOkMessage::setGamecenterId(std::unique_ptr<String> value)
{
    m_gamecenterId = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeGamecenterId()
{
    return std::move(m_gamecenterId);
}

void LoginOkMessage::setText10(std::unique_ptr<String> value)
{
    m_text10 = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeText10()
{
    return std::move(m_text10);
}

void LoginOkMessage::setText14(std::unique_ptr<String> value)
{
    m_text14 = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeText14()
{
    return std::move(m_text14);
}

void LoginOkMessage::setText15(std::unique_ptr<String> value)
{
    m_text15 = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeText15()
{
    return std::move(m_text15);
}

void LoginOkMessage::setAccountCreatedDate(std::unique_ptr<String> value)
{
    // Stores the text without checking its length, although decode() reads this field with the
    // limit of 50.
    m_accountCreatedDate = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeAccountCreatedDate()
{
    return std::move(m_accountCreatedDate);
}

void LoginOkMessage::setGoogleServiceId(std::unique_ptr<String> value)
{
    m_googleServiceId = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeGoogleServiceId()
{
    return std::move(m_googleServiceId);
}

void LoginOkMessage::setText19(std::unique_ptr<String> value)
{
    m_text19 = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeText19()
{
    return std::move(m_text19);
}

void LoginOkMessage::setText20(std::unique_ptr<String> value)
{
    m_text20 = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeText20()
{
    return std::move(m_text20);
}

void LoginOkMessage::setLoginCountry(std::unique_ptr<String> value)
{
    m_loginCountry = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeLoginCountry()
{
    return std::move(m_loginCountry);
}

void LoginOkMessage::setContentUrl(std::unique_ptr<String> value)
{
    m_contentUrl = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeContentUrl()
{
    return std::move(m_contentUrl);
}

void LoginOkMessage::setIpAddress(std::unique_ptr<String> value)
{
    // Last field on the wire. decode() reaches it only when the payload goes on past m_text19.
    m_ipAddress = std::move(value);
}

std::unique_ptr<String> LoginOkMessage::takeIpAddress()
{
    return std::move(m_ipAddress);
}
