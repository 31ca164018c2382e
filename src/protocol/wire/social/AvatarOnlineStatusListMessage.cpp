/*
 * Keeps statuses and avatar ids in two parallel lists, where the same index in both describes one
 * friend, and serializes them as interleaved pairs. addStatus grows both lists together, and
 * decode goes through it too, so the sizes stay equal and encode can index the ids by the status
 * count. A list kind closes the message.
 */
#include "protocol/wire/social/AvatarOnlineStatusListMessage.h"

#include "codec/LogicLongCodec.h"
#include "protocol/wire/base/WireFields.h"

namespace {

// A status VInt and an id of two ints.
constexpr int32_t kMinItemBytes = 9;

} // namespace

AvatarOnlineStatusListMessage::AvatarOnlineStatusListMessage() : QuillonMessage(0), m_listKind(0) {}

AvatarOnlineStatusListMessage::~AvatarOnlineStatusListMessage() = default;

void AvatarOnlineStatusListMessage::addStatus(int32_t status, const LogicLong& avatarId)
{
    m_statuses.add(status);
    m_avatarIds.push_back(avatarId);
}

bool AvatarOnlineStatusListMessage::encode()
{
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    s.writeVInt(m_statuses.size());
    for (int32_t i = 0; i < m_statuses.size(); ++i) {
        s.writeVInt(m_statuses.get(i));
        s.writeLogicLong(&m_avatarIds[static_cast<size_t>(i)]);
    }
    s.writeVInt(m_listKind);
    return true;
}

MessageDecodeResult AvatarOnlineStatusListMessage::decode()
{
    QuillonMessage::decode();
    ByteStream& s = getByteStream();
    const int32_t count = s.readVInt();
    // Checked before reserving, so a refused count allocates nothing here.
    if (!wireCountFits(s, count, kMinItemBytes)) {
        return finishDecode();
    }
    // Capacity is added to the current size because the items are appended: 2 held and 3 announced
    // reserve room for 5.
    m_statuses.ensureCapacity(m_statuses.size() + count);
    m_avatarIds.reserve(m_avatarIds.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count && !s.hasReadError(); ++i) {
        const int32_t status = s.readVInt();
        LogicLong id;
        LogicLongCodec::decodeAsInts(&s, id);
        addStatus(status, id);
    }
    // The kind is optional on reading; when the bytes end here, m_listKind keeps its current
    // value, 0 in a fresh message.
    if (!s.isAtEnd()) {
        m_listKind = s.readVInt();
    }
    return finishDecode();
}

void AvatarOnlineStatusListMessage::destruct()
{
    m_statuses.clear();
    m_avatarIds.clear();
    m_listKind = 0;
    QuillonMessage::destruct();
}
