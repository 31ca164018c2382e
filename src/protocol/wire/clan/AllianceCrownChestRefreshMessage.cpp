#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"

AllianceCrownChestRefreshMessage::AllianceCrownChestRefreshMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceCrownChestRefreshMessage::~AllianceCrownChestRefreshMessage() = default;

bool AllianceCrownChestRefreshMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeBoolean(m_hasChest);
    if (m_hasChest) {
        s.writeVInt(m_state);
        s.writeVInt(m_timeLeft);
        s.writeVInt(m_progress);
        s.writeInt(m_startTime);
        s.writeInt(m_endTime);
        s.writeVInt(m_chestId);
        s.writeVInt(m_eventTime);
        s.writeVInt(m_nextEventTime);
        s.writeVInt(m_progressStep);
    }
    s.writeVInt(m_chestValue);
    return true;
}

MessageDecodeResult AllianceCrownChestRefreshMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_hasChest = s.readBoolean();
    if (m_hasChest) {
        m_state = s.readVInt();
        m_timeLeft = s.readVInt();
        m_progress = s.readVInt();
        m_startTime = s.readInt();
        m_endTime = s.readInt();
        m_chestId = s.readVInt();
        m_eventTime = s.readVInt();
        m_nextEventTime = s.readVInt();
        m_progressStep = s.readVInt();
    }
    m_chestValue = s.readVInt();
    return finishDecode();
}

void AllianceCrownChestRefreshMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceCrownChestRefreshMessage::clearFields()
{
    m_hasChest = false;
m_state = 0;
m_timeLeft = 0;
m_progress = 0;
m_startTime = 0;
m_endTime = 0;
m_chestId = 0;
m_eventTime = 0;
m_nextEventTime = 0;
m_progressStep = 0;
    m_chestValue = 0;
}
