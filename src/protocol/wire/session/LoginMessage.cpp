/*
 * Writes and reads the login request. encode() writes all fields in one fixed order, and decode()
 * follows that order but may stop at certain points when the payload has run out. What was not
 * read keeps its earlier value, which on a new message is the default from clearFields(). Strings
 * come in two kinds: owned pointers that may be null, and plain String values that always exist.
 * The kind of a field decides which stream call and which setter style it uses.
 */
#include "foundation/text/String.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/session/LoginMessage.h"

LoginMessage::LoginMessage() : QuillonMessage(MESSAGE_VERSION)
{
    // The number fields and flags have no initializers in the header, so this call gives them
    // their first values.
    clearFields();
}

LoginMessage::~LoginMessage() = default;

bool LoginMessage::encode()
{
    // The stream gets no base class part here, and decode() does not expect one. The first thing
    // on the wire is the account id.
    ByteStream& s = getByteStream();
    s.writeLogicLong(&m_accountId);
    // A field held by pointer is passed on as it is, so an unset one reaches writeString() as
    // null.
    s.writeString(m_passToken.get());
    s.writeVInt(m_majorVersion);
    s.writeVInt(m_contentVersion);
    s.writeVInt(m_buildVersion);
    s.writeString(m_contentHash.get());
    s.writeString(m_emptyText.get());
    s.writeString(m_deviceId.get());
    s.writeString(m_macAddress.get());
    s.writeString(m_deviceModel.get());
    s.writeString(m_advertisingId.get());
    s.writeString(m_osVersion.get());
    s.writeBoolean(m_flag13);
    // From here on, strings held by value go through writeStringReference(), paired with
    // readStringReference() in decode(). Changing how a field is held means changing the stream
    // call on both sides.
    s.writeStringReference(m_text14);
    s.writeStringReference(m_text15);
    s.writeStringReference(m_preferredLanguage);
    s.writeVInt(m_language);
    s.writeStringReference(m_facebookAttributionId);
    s.writeBoolean(m_advertisingTrackingEnabled);
    s.writeBoolean(m_flag20);
    s.writeString(m_vendorId.get());
    s.writeVInt(m_value22);
    s.writeStringReference(m_firstText);
    s.writeStringReference(m_secondText);
    s.writeStringReference(m_text25);
    s.writeStringReference(m_text26);
    s.writeVInt(m_value27);
    return true;
}

MessageDecodeResult LoginMessage::decode()
{
    ByteStream& s = getByteStream();
    // Passes the stream by pointer and fills the id in place. It is the counterpart of the
    // writeLogicLong() call that starts encode().
    LogicLongCodec::decodeAsInts(&s, m_accountId);
    m_passToken.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_majorVersion = s.readVInt();
    m_contentVersion = s.readVInt();
    m_buildVersion = s.readVInt();
    m_contentHash.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_emptyText.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_deviceId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_macAddress.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_deviceModel.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_advertisingId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_osVersion.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_flag13 = s.readBoolean();
    m_text14 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_text15 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    // First point where a shorter payload may end. The fields above are read without such a check,
    // so they form the required part. Returning here is not treated as an error by this method;
    // finishDecode() still gives the result.
    if (s.isAtEnd()) {
        return finishDecode();
    }
    m_preferredLanguage = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_language = s.readVInt();
    // The payload may end between groups, not inside them. One that ends right after m_language
    // returns here, and on a new message m_value22 is then still 1 and the later strings are still
    // default ones.
    if (s.isAtEnd()) {
        return finishDecode();
    }
    m_facebookAttributionId = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_advertisingTrackingEnabled = s.readBoolean();
    m_flag20 = s.readBoolean();
    m_vendorId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // Four fields were read since the last check. A payload that holds some of them but not all
    // gets past that check, and the remaining reads of the group are still made.
    if (s.isAtEnd()) {
        return finishDecode();
    }
    m_value22 = s.readVInt();
    m_firstText = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_secondText = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    // Last optional stop. The three fields after it are read as one group, and new fields would
    // have to go after m_value27 to keep the present order valid for both sides.
    if (s.isAtEnd()) {
        return finishDecode();
    }
    m_text25 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_text26 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_value27 = s.readVInt();
    return finishDecode();
}

void LoginMessage::destruct()
{
    // Own fields are cleared before the base class cleans up. This frees the strings held by
    // pointer and brings back the constructor's defaults.
    clearFields();
    QuillonMessage::destruct();
}

void LoginMessage::clearFields()
{
    m_accountId = LogicLong();
    m_passToken.reset();
    m_majorVersion = 0;
    m_contentVersion = 0;
    m_buildVersion = 0;
    m_contentHash.reset();
    m_emptyText.reset();
    m_deviceId.reset();
    m_macAddress.reset();
    m_deviceModel.reset();
    m_advertisingId.reset();
    m_osVersion.reset();
    m_flag13 = false;
    m_text14 = String();
    m_text15 = String();
    m_preferredLanguage = String();
    m_language = 0;
    m_facebookAttributionId = String();
    m_advertisingTrackingEnabled = false;
    m_flag20 = false;
    m_vendorId.reset();
    // The one number here whose default is not 0. A payload that stops before this field therefore
    // reads as 1 on a new message, so changing the default changes how short logins are
    // understood.
    m_value22 = 1;
    m_firstText = String();
    m_secondText = String();
    m_text25 = String();
    m_text26 = String();
    m_value27 = 0;
}

void LoginMessage::setPassToken(std::unique_ptr<String> value)
{
    // Ownership moves into the message, and the string held before is freed. The other pointer
    // setters do the same.
    m_passToken = std::move(value);
}

std::unique_ptr<String> LoginMessage::takePassToken()
{
    // Moving from the unique_ptr leaves it null, so after this call encode() passes null for the
    // field.
    return std::move(m_passToken);
}

void LoginMessage::setContentHash(std::unique_ptr<String> value)
{
    m_contentHash = std::move(value);
}

std::unique_ptr<String> LoginMessage::takeContentHash()
{
    return std::move(m_contentHash);
}

void LoginMessage::setEmptyText(std::unique_ptr<String> value)
{
    m_emptyText = std::move(value);
}

std::unique_ptr<String> LoginMessage::takeEmptyText()
{
    return std::move(m_emptyText);
}

void LoginMessage::setDeviceId(std::unique_ptr<String> value)
{
    m_deviceId = std::move(value);
}

std::unique_ptr<String> LoginMessage::takeDeviceId()
{
    return std::move(m_deviceId);
}

void LoginMessage::setMacAddress(std::unique_ptr<String> value)
{
    m_macAddress = std::move(value);
}

std::unique_ptr<String> LoginMessage::takeMacAddress()
{
    return std::move(m_macAddress);
}

void LoginMessage::setDeviceModel(std::unique_ptr<String> value)
{
    m_deviceModel = std::move(value);
}

std::unique_ptr<String> LoginMessage::takeDeviceModel()
{
    return std::move(m_deviceModel);
}

void LoginMessage::setAdvertisingId(std::unique_ptr<String> value)
{
    m_advertisingId = std::move(value);
}

std::unique_ptr<String> LoginMessage::takeAdvertisingId()
{
    return std::move(m_advertisingId);
}

void LoginMessage::setOsVersion(std::unique_ptr<String> value)
{
    m_osVersion = std::move(value);
}

std::unique_ptr<String> LoginMessage::takeOsVersion()
{
    return std::move(m_osVersion);
}

void LoginMessage::setText14(const String& value)
{
    // Assigns from a reference, so the caller keeps its own String. Fields held by value have no
    // take method; they are read through a const reference.
    m_text14 = value;
}

void LoginMessage::setText15(const String& value)
{
    m_text15 = value;
}

void LoginMessage::setPreferredLanguage(const String& value)
{
    m_preferredLanguage = value;
}

void LoginMessage::setFacebookAttributionId(const String& value)
{
    m_facebookAttributionId = value;
}

void LoginMessage::setVendorId(std::unique_ptr<String> value)
{
    // Although it sits among fields held by value, this one is an owned pointer, may be null, and
    // uses writeString().
    m_vendorId = std::move(value);
}

std::unique_ptr<String> LoginMessage::takeVendorId()
{
    return std::move(m_vendorId);
}

void LoginMessage::setFirstText(const String& value)
{
    m_firstText = value;
}

void LoginMessage::setSecondText(const String& value)
{
    m_secondText = value;
}

void LoginMessage::setText25(const String& value)
{
    m_text25 = value;
}

void LoginMessage::setText26(const String& value)
{
    m_text26 = value;
}
