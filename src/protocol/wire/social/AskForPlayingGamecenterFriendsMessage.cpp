/*
 * Sends a counted list of id strings and reads it back, keeping a null list apart from an empty
 * one.
 */
#include "foundation/text/String.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/social/AskForPlayingGamecenterFriendsMessage.h"

AskForPlayingGamecenterFriendsMessage::AskForPlayingGamecenterFriendsMessage() : QuillonMessage(0)
{
    clearFields();
}

AskForPlayingGamecenterFriendsMessage::~AskForPlayingGamecenterFriendsMessage() = default;

bool AskForPlayingGamecenterFriendsMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // A null list is written as -1 and an empty one as 0.
    s.writeVInt(m_friendIds.isNull() ? -1 : m_friendIds.size());
    for (int32_t i = 0; i < m_friendIds.size(); ++i) {
        s.writeString(m_friendIds.get(i));
    }
    return true;
}

MessageDecodeResult AskForPlayingGamecenterFriendsMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_friendIds.reset();
    {
        const int32_t count = s.readVInt();
        // The cast makes a negative count huge, so one test covers both ends: -1 becomes
        // 4294967295 and leaves the list null, 10000 passes and 10001 does not.
        if (static_cast<uint32_t>(count) > 10000u) {
            return finishDecode();
        }
        if (!wireCountFits(s, count, 4)) {
            return finishDecode();
        }
        // Turns the null list into an empty one, so a count of 0 does not decode as null.
        m_friendIds.makeEmpty(count);
        // Stops after the first failed read instead of going on to the full count.
        for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
            m_friendIds.add(std::unique_ptr<String>(s.readString(ChecksumEncoder::MAX_STRING_BYTES)));
        }
    }
    return finishDecode();
}

void AskForPlayingGamecenterFriendsMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AskForPlayingGamecenterFriendsMessage::clearFields()
{
    m_friendIds.reset();
}
