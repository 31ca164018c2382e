/*
 * Transfers a join request as two texts and a state number after the common entry fields. Decode
 * replaces all three, so an entry can be used again, and clearFields supplies the defaults for
 * both construction and destruct.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/clanstream/JoinRequestAllianceStreamEntry.h"

JoinRequestAllianceStreamEntry::JoinRequestAllianceStreamEntry()
{
    clearFields();
}

// Defaulted here because String is complete in this file.
JoinRequestAllianceStreamEntry::~JoinRequestAllianceStreamEntry() = default;

void JoinRequestAllianceStreamEntry::encode(ChecksumEncoder& encoder) const
{
    StreamEntry::encode(encoder);
    encoder.writeString(m_message.get());
    encoder.writeString(m_secondText.get());
    // The state comes last, so decode can reach it only after both texts.
    encoder.writeVInt(m_state);
}

void JoinRequestAllianceStreamEntry::decode(ByteStream& stream)
{
    StreamEntry::decode(stream);
    m_message.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_secondText.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_state = stream.readVInt();
}

void JoinRequestAllianceStreamEntry::destruct()
{
    clearFields();
    StreamEntry::destruct();
}

void JoinRequestAllianceStreamEntry::clearFields()
{
    m_message.reset();
    m_secondText.reset();
    // A fresh or destructed request has state 1, not 0, so code that needs another state must set
    // it.
    m_state = 1;
}

void JoinRequestAllianceStreamEntry::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> JoinRequestAllianceStreamEntry::takeMessage()
{
    return std::move(m_message);
}

void JoinRequestAllianceStreamEntry::setSecondText(std::unique_ptr<String> value)
{
    m_secondText = std::move(value);
}

std::unique_ptr<String> JoinRequestAllianceStreamEntry::takeSecondText()
{
    // Moving out of the unique_ptr leaves the member null, so a second take returns null.
    return std::move(m_secondText);
}
