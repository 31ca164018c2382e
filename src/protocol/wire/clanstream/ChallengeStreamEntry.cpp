/*
 * Reads and writes a clan battle challenge as a fixed sequence of fields placed after those of
 * StreamEntry. Encode and decode walk the same order, so a field added to one needs the same place
 * in the other. The constructor and destruct share clearFields, which holds the defaults.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"

ChallengeStreamEntry::ChallengeStreamEntry()
{
    // The number and flag members have no initialisers, so this call gives them their first
    // values.
    clearFields();
}

ChallengeStreamEntry::~ChallengeStreamEntry() = default;

void ChallengeStreamEntry::encode(ChecksumEncoder& encoder) const
{
    StreamEntry::encode(encoder);
    encoder.writeString(m_message.get());
    encoder.writeString(m_secondText.get());
    encoder.writeVInt(m_challengeValue);
    encoder.writeBoolean(m_flagP);
    encoder.writeBoolean(m_flagQ);
    encoder.writeVInt(m_valueR);
    encoder.writeBoolean(m_flagS);
    // The id is optional and goes through the helper that pairs with readOptionalLogicLong in
    // decode.
    writeOptionalLogicLong(encoder, m_opponentId);
    encoder.writeBoolean(m_flagT);
    encoder.writeVInt(m_valueU);
    encoder.writeBoolean(m_flagV);
}

void ChallengeStreamEntry::decode(ByteStream& stream)
{
    StreamEntry::decode(stream);
    // reset takes ownership of the new string and frees the one from an earlier decode.
    m_message.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_secondText.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_challengeValue = stream.readVInt();
    m_flagP = stream.readBoolean();
    m_flagQ = stream.readBoolean();
    m_valueR = stream.readVInt();
    m_flagS = stream.readBoolean();
    m_opponentId = readOptionalLogicLong(stream);
    m_flagT = stream.readBoolean();
    m_valueU = stream.readVInt();
    m_flagV = stream.readBoolean();
}

void ChallengeStreamEntry::destruct()
{
    // This class drops its own fields before the base resets its part.
    clearFields();
    StreamEntry::destruct();
}

void ChallengeStreamEntry::clearFields()
{
    m_message.reset();
    m_secondText.reset();
    m_challengeValue = 0;
    m_flagP = false;
    m_flagQ = false;
    m_valueR = 0;
    m_flagS = false;
    m_opponentId.reset();
    m_flagT = false;
    // Unlike the other numbers, this one starts at -1, so 0 remains a distinct value.
    m_valueU = -1;
    m_flagV = false;
}

void ChallengeStreamEntry::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

std::unique_ptr<String> ChallengeStreamEntry::takeMessage()
{
    return std::move(m_message);
}

void ChallengeStreamEntry::setSecondText(std::unique_ptr<String> value)
{
    m_secondText = std::move(value);
}

std::unique_ptr<String> ChallengeStreamEntry::takeSecondText()
{
    return std::move(m_secondText);
}
