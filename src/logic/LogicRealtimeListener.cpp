/*
 * Gives the levels their default behaviour, mostly doing nothing or answering a fixed value, so a
 * derived level overrides just what it needs.
 */
#include "logic/LogicRealtimeListener.h"

LogicRealtimeListener::LogicRealtimeListener() : m_pRealtimeListener(nullptr) {}

// Pure virtual in the class, yet the body is required because derived destructors call it.
LogicRealtimeListener::~LogicRealtimeListener() = default;

void LogicRealtimeListener::destruct()
{
    m_pRealtimeListener = nullptr;
}

void LogicRealtimeListener::tick() {}

int32_t LogicRealtimeListener::getChecksum()
{
    return DEFAULT_CHECKSUM;
}

// A level that keeps this default answers as a home.
int32_t LogicRealtimeListener::getLogicType()
{
    return LOGIC_TYPE_HOME;
}

int32_t LogicRealtimeListener::writeState(ChecksumEncoder& /*encoder*/, LogicClientAvatar* /*avatar*/)
{
    return 0;
}

void LogicRealtimeListener::readState(ByteStream& /*stream*/, bool /*live*/) {}

void LogicRealtimeListener::setAvatar(LogicClientAvatar* /*avatar*/) {}

LogicClientAvatar* LogicRealtimeListener::getAvatar()
{
    return nullptr;
}

// Replaces the link without deleting the level held before; null unlinks.
void LogicRealtimeListener::setRealtimeListener(LogicRealtimeListener* listener)
{
    m_pRealtimeListener = listener;
}

LogicRealtimeListener* LogicRealtimeListener::getRealtimeListener()
{
    return m_pRealtimeListener;
}

void LogicRealtimeListener::refreshCollectionStats() {}

void LogicRealtimeListener::fastForward(int32_t /*seconds*/, int32_t /*timestamp*/) {}
