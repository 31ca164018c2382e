/*
 * Sends one clan member entry, which does its own encoding and decoding after the base part. The
 * message owns the entry and can pass it on through takeMember.
 */
#include "protocol/wire/clan/AllianceMemberMessage.h"

#include "logic/alliance/AllianceMemberEntry.h"

AllianceMemberMessage::AllianceMemberMessage() : QuillonMessage(0) {}

AllianceMemberMessage::~AllianceMemberMessage() = default;

bool AllianceMemberMessage::encode()
{
    // An entry without an account id cannot be written either.
    if (m_member == nullptr || m_member->getAccountId() == nullptr) {
        return false;
    }
    QuillonMessage::encode();
    // The entry's own result is returned, so encode can still fail here, after the base part has
    // been written.
    return m_member->encode(getByteStream());
}

MessageDecodeResult AllianceMemberMessage::decode()
{
    QuillonMessage::decode();
    // Decoding fills a new entry, so nothing from an earlier member remains.
    m_member = std::make_unique<AllianceMemberEntry>();
    m_member->decode(getByteStream());
    return finishDecode();
}

void AllianceMemberMessage::destruct()
{
    m_member.reset();
    QuillonMessage::destruct();
}

void AllianceMemberMessage::setMember(std::unique_ptr<AllianceMemberEntry> value)
{
    m_member = std::move(value);
}

std::unique_ptr<AllianceMemberEntry> AllianceMemberMessage::takeMember()
{
    return std::move(m_member);
}
