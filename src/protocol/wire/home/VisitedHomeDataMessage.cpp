/*
 * Moves a value, a deck record and one or two avatars between owned objects and the stream. Encode
 * refuses to start while a required part is missing, and decode builds new objects in the same
 * order. The message owns its parts through unique_ptr: setters take ownership, and the take
 * methods give it back and leave null.
 */
#include "protocol/wire/home/VisitedHomeDataMessage.h"

#include "logic/avatar/LogicClientAvatar.h"
#include "protocol/wire/home/VisitedHomeDeck.h"

VisitedHomeDataMessage::VisitedHomeDataMessage() : QuillonMessage(0), m_value(0) {}

VisitedHomeDataMessage::~VisitedHomeDataMessage() = default;

bool VisitedHomeDataMessage::encode()
{
    // The inner deck is tested as well because VisitedHomeDeck::encode writes nothing without one.
    // Checking here, before the first write, also makes it fine to ignore that method's result
    // below.
    if (m_homeDeck == nullptr || m_homeDeck->getDeck() == nullptr || m_avatar == nullptr) {
        return false;
    }
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    s.writeVInt(m_value);
    m_homeDeck->encode(s);
    m_avatar->encode(s);
    s.writeBoolean(m_secondAvatar != nullptr);
    if (m_secondAvatar != nullptr) {
        m_secondAvatar->encode(s);
    }
    return true;
}

MessageDecodeResult VisitedHomeDataMessage::decode()
{
    QuillonMessage::decode();
    ByteStream& s = getByteStream();
    m_value = s.readVInt();
    m_homeDeck = std::make_unique<VisitedHomeDeck>();
    m_homeDeck->decode(s);
    m_avatar = std::make_unique<LogicClientAvatar>();
    m_avatar->decode(s);
    // Clears an avatar left from an earlier decode; otherwise a reused message would keep it when
    // the flag reads false.
    m_secondAvatar.reset();
    if (s.readBoolean()) {
        m_secondAvatar = std::make_unique<LogicClientAvatar>();
        m_secondAvatar->decode(s);
    }
    return finishDecode();
}

void VisitedHomeDataMessage::destruct()
{
    m_value = 0;
    m_homeDeck.reset();
    m_avatar.reset();
    m_secondAvatar.reset();
    QuillonMessage::destruct();
}

void VisitedHomeDataMessage::setHomeDeck(std::unique_ptr<VisitedHomeDeck> deck)
{
    m_homeDeck = std::move(deck);
}

std::unique_ptr<VisitedHomeDeck> VisitedHomeDataMessage::takeHomeDeck()
{
    // Leaves m_homeDeck null, so encode returns false until another record is set.
    return std::move(m_homeDeck);
}

void VisitedHomeDataMessage::setAvatar(std::unique_ptr<LogicClientAvatar> avatar)
{
    m_avatar = std::move(avatar);
}

std::unique_ptr<LogicClientAvatar> VisitedHomeDataMessage::takeAvatar()
{
    return std::move(m_avatar);
}

void VisitedHomeDataMessage::setSecondAvatar(std::unique_ptr<LogicClientAvatar> avatar)
{
    m_secondAvatar = std::move(avatar);
}
