/*
 * Stores a copy of the carried clan chest record in the home as the last one seen, and can also
 * reset its claimed flag. The command owns its record from setClanChest or decode until it is
 * replaced, cleared or destroyed. An applying run needs a home, an avatar in an alliance and the
 * chest data.
 */
#include "logic/commands/home/LogicUpdateLastSeenClanCrownChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

LogicUpdateLastSeenClanCrownChestCommand::LogicUpdateLastSeenClanCrownChestCommand() : m_clanChest(nullptr), m_clearClaimed(false) {}

LogicUpdateLastSeenClanCrownChestCommand::~LogicUpdateLastSeenClanCrownChestCommand()
{
    delete m_clanChest;
}

void LogicUpdateLastSeenClanCrownChestCommand::destruct()
{
    setClanChest(nullptr);
    m_clearClaimed = false;
    LogicCommand::destruct();
}

int32_t LogicUpdateLastSeenClanCrownChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 2;
    }
    if (!avatar->isInAlliance()) {
        return 3;
    }
    LogicClientHome* chests = home->getClientHome();
    if (chests == nullptr) {
        return 4;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // A clone is handed over because this command still deletes its own record later; sharing the
    // pointer would leave the home with a freed chest. Without a record, null replaces the stored
    // one.
    chests->setLastClanChest(m_clanChest != nullptr ? m_clanChest->clone() : nullptr);
    if (m_clearClaimed) {
        chests->setLastClanChestClaimed(false);
        if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
            listener->clanCrownChestSeen(0);
        }
    }
    return 0;
}

void LogicUpdateLastSeenClanCrownChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeBoolean(m_clanChest != nullptr);
    if (m_clanChest != nullptr) {
        m_clanChest->encode(encoder);
    }
    encoder.writeBoolean(m_clearClaimed);
}

void LogicUpdateLastSeenClanCrownChestCommand::decode(ByteStream& stream)
{
    // Any earlier record is dropped first, since the stream may carry none and the old one would
    // otherwise remain.
    setClanChest(nullptr);
    LogicCommand::decode(stream);
    if (stream.readBoolean()) {
        setClanChest(new LogicClanChest());
        if (!m_clanChest->decode(stream)) {
            // The partly read record stays owned by the command and is freed with it; the flag
            // after it is not read.
            stream.setReadError();
            return;
        }
    }
    m_clearClaimed = stream.readBoolean();
}

void LogicUpdateLastSeenClanCrownChestCommand::setClanChest(LogicClanChest* record)
{
    // Passing the record already held must do nothing, because deleting it first would leave the
    // member pointing at freed memory.
    if (record != m_clanChest) {
        delete m_clanChest;
        m_clanChest = record;
    }
}
