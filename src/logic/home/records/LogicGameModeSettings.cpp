/*
 * Copies and streams the mode settings as five variable-length integers, read back in the order
 * they were written.
 */
#include "logic/home/records/LogicGameModeSettings.h"

#include "codec/ByteStream.h"

LogicGameModeSettings* LogicGameModeSettings::clone() const
{
    // Cloning goes through encode and decode, so a field missing from either is not copied. The
    // offset is reset to read from the start, and the caller owns the result.
    ByteStream stream(256);
    encode(stream);
    stream.resetOffset();
    auto* copy = new LogicGameModeSettings();
    copy->decode(stream);
    return copy;
}

void LogicGameModeSettings::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_modeType);
    encoder.writeVInt(m_teamSize);
    encoder.writeVInt(m_extra1);
    encoder.writeVInt(m_extra2);
    encoder.writeVInt(m_variant);
}

void LogicGameModeSettings::decode(ByteStream& stream)
{
    m_modeType = stream.readVInt();
    m_teamSize = stream.readVInt();
    m_extra1 = stream.readVInt();
    m_extra2 = stream.readVInt();
    m_variant = stream.readVInt();
}
