/*
 * Reads and writes one friend record inside a larger message, with encode and decode listing the
 * same fields in the same order. The clan fields form an optional block that is present when the
 * clan flag is true. The record owns its strings through unique_ptr, and clearFields provides the
 * defaults for both the constructor and destruct. Field order is the format, so a change in one
 * direction needs the same change in the other.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "protocol/wire/social/FriendListEntry.h"

FriendListEntry::FriendListEntry()
{
    clearFields();
}

FriendListEntry::~FriendListEntry() = default;
// Moving hands over the strings and leaves null pointers behind, while plain values such as
// m_hasClan are copied and stay set in the source.
FriendListEntry::FriendListEntry(FriendListEntry&&) noexcept = default;
FriendListEntry& FriendListEntry::operator=(FriendListEntry&&) noexcept = default;

void FriendListEntry::encode(ChecksumEncoder& encoder) const
{
    encoder.writeLogicLong(&m_avatarId);
    encoder.writeLogicLong(&m_secondId);
    encoder.writeString(m_name.get());
    encoder.writeString(m_facebookId.get());
    encoder.writeString(m_gamecenterId.get());
    encoder.writeVInt(m_valueA);
    encoder.writeVInt(m_valueB);
    encoder.writeVInt(m_valueC);
    encoder.writeBoolean(m_hasClan);
    // The flag decides, not the clan fields: a clan name set without setHasClan(true) is left out
    // of the output.
    if (m_hasClan) {
        encoder.writeLogicLong(&m_clanId);
        encoder.writeString(m_clanName.get());
        encoder.writeVInt(m_clanValueA);
        encoder.writeVInt(m_clanValueB);
    }
    encoder.writeString(m_pictureUrl.get());
    encoder.writeString(m_googleId.get());
    encoder.writeVInt(m_valueD);
}

void FriendListEntry::decode(ByteStream& stream)
{
    // The ids are read as two ints, the form writeLogicLong produces.
    LogicLongCodec::decodeAsInts(&stream, m_avatarId);
    LogicLongCodec::decodeAsInts(&stream, m_secondId);
    m_name.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_facebookId.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_gamecenterId.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_valueA = stream.readVInt();
    m_valueB = stream.readVInt();
    m_valueC = stream.readVInt();
    m_hasClan = stream.readBoolean();
    // Without a clan the stream holds no clan fields and the members keep their earlier values, so
    // decoding into a fresh entry, as FriendListMessage does, leaves them at the defaults.
    if (m_hasClan) {
        LogicLongCodec::decodeAsInts(&stream, m_clanId);
        m_clanName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
        m_clanValueA = stream.readVInt();
        m_clanValueB = stream.readVInt();
    }
    m_pictureUrl.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_googleId.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_valueD = stream.readVInt();
}

void FriendListEntry::destruct()
{
    clearFields();
}

void FriendListEntry::clearFields()
{
    m_avatarId = LogicLong();
    m_secondId = LogicLong();
    m_name.reset();
    m_facebookId.reset();
    m_gamecenterId.reset();
    m_valueA = 0;
    m_valueB = 0;
    m_valueC = 0;
    m_hasClan = false;
m_clanId = LogicLong();
m_clanName.reset();
m_clanValueA = 0;
// The one number here that defaults to -1 instead of 0.
m_clanValueB = -1;
    m_pictureUrl.reset();
    m_googleId.reset();
    m_valueD = 0;
}

void FriendListEntry::setName(std::unique_ptr<String> value)
{
    m_name = std::move(value);
}

std::unique_ptr<String> FriendListEntry::takeName()
{
    // The member is null afterwards, so a later encode passes a null pointer for the name.
    return std::move(m_name);
}

void FriendListEntry::setFacebookId(std::unique_ptr<String> value)
{
    m_facebookId = std::move(value);
}

std::unique_ptr<String> FriendListEntry::takeFacebookId()
{
    return std::move(m_facebookId);
}

void FriendListEntry::setGamecenterId(std::unique_ptr<String> value)
{
    m_gamecenterId = std::move(value);
}

std::unique_ptr<String> FriendListEntry::takeGamecenterId()
{
    return std::move(m_gamecenterId);
}

void FriendListEntry::setClanName(std::unique_ptr<String> value)
{
    m_clanName = std::move(value);
}

std::unique_ptr<String> FriendListEntry::takeClanName()
{
    return std::move(m_clanName);
}

void FriendListEntry::setPictureUrl(std::unique_ptr<String> value)
{
    m_pictureUrl = std::move(value);
}

std::unique_ptr<String> FriendListEntry::takePictureUrl()
{
    return std::move(m_pictureUrl);
}

void FriendListEntry::setGoogleId(std::unique_ptr<String> value)
{
    m_googleId = std::move(value);
}

std::unique_ptr<String> FriendListEntry::takeGoogleId()
{
    return std::move(m_googleId);
}
