/*
 * Sends an optional LogicClanChest behind a presence flag, then a VInt that is there with or
 * without the chest. The message owns the chest: setChest takes it over, and takeChest hands it
 * out and leaves null, after which encode writes the flag as false.
 */
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"

#include "logic/chests/LogicClanChest.h"

AllianceCrownChestRefreshMessage::AllianceCrownChestRefreshMessage() : QuillonMessage(0), m_chestValue(0) {}

// Defaulted here and not in the header, as unique_ptr needs the complete LogicClanChest to delete
// it.
AllianceCrownChestRefreshMessage::~AllianceCrownChestRefreshMessage() = default;

bool AllianceCrownChestRefreshMessage::encode()
{
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    s.writeBoolean(m_chest != nullptr);
    if (m_chest != nullptr) {
        m_chest->encode(s);
    }
    s.writeVInt(m_chestValue);
    return true;
}

MessageDecodeResult AllianceCrownChestRefreshMessage::decode()
{
    QuillonMessage::decode();
    ByteStream& s = getByteStream();
    // Drops a chest from an earlier use, so a payload without one ends with null.
    m_chest.reset();
    if (s.readBoolean()) {
        m_chest = std::make_unique<LogicClanChest>();
        m_chest->decode(s);
    }
    m_chestValue = s.readVInt();
    return finishDecode();
}

void AllianceCrownChestRefreshMessage::destruct()
{
    m_chest.reset();
    m_chestValue = 0;
    QuillonMessage::destruct();
}

void AllianceCrownChestRefreshMessage::setChest(std::unique_ptr<LogicClanChest> chest)
{
    m_chest = std::move(chest);
}

std::unique_ptr<LogicClanChest> AllianceCrownChestRefreshMessage::takeChest()
{
    return std::move(m_chest);
}
