/*
 * Carries a nullable list of avatar ids over the byte stream as a VInt count, -1 for a null list,
 * followed by the ids; both directions run the base class step first.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/social/AvatarListMessage.h"

AvatarListMessage::AvatarListMessage() : QuillonMessage(0)
{
    clearFields();
}

AvatarListMessage::~AvatarListMessage() = default;

bool AvatarListMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_avatarIds.isNull() ? -1 : m_avatarIds.size());
    for (int32_t i = 0; i < m_avatarIds.size(); ++i) {
        writeLogicLongOrZero(s, m_avatarIds.get(i));
    }
    return true;
}

MessageDecodeResult AvatarListMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_avatarIds.reset();
    {
        const int32_t count = s.readVInt();
        // The unsigned cast folds two checks into one: -1 becomes 4294967295 and fails just as
        // 1001 does, while 0 to 1000 pass. A refused count leaves the list as the reset above left
        // it.
        if (static_cast<uint32_t>(count) > 1000u) {
            return finishDecode();
        }
        if (!wireCountFits(s, count, 8)) {
            return finishDecode();
        }
        m_avatarIds.makeEmpty(count);
        for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
            auto id = std::make_unique<LogicLong>();
            LogicLongCodec::decodeAsInts(&s, *id);
            m_avatarIds.add(std::move(id));
        }
    }
    return finishDecode();
}

void AvatarListMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AvatarListMessage::clearFields()
{
    m_avatarIds.reset();
}
