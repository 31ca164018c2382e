/*
 * Carries a clan membership from the server to the avatar: decode fills the owned id and name, the
 * badge and the created flag, and execute applies them through the avatar modifier. Founding a
 * clan also spends gold and gives the leader role. The home is told last, after the membership is
 * set. encode and decode must keep the same field order, with the base class data at the end.
 */
#include "logic/commands/server/LogicJoinAllianceCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatar.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

namespace {

constexpr int32_t kJoinAllianceGoldSource = 4;

} // namespace

LogicJoinAllianceCommand::LogicJoinAllianceCommand()
    : m_allianceId(nullptr), m_allianceName(nullptr), m_allianceBadge(-1), m_created(false)
{
}

LogicJoinAllianceCommand::~LogicJoinAllianceCommand()
{
    delete m_allianceId;
    delete m_allianceName;
}

void LogicJoinAllianceCommand::destruct()
{
    // The pointers are cleared after the delete because the destructor deletes them again.
    delete m_allianceId;
    m_allianceId = nullptr;
    delete m_allianceName;
    m_allianceName = nullptr;
    m_allianceBadge = -1;
    m_created = false;
    LogicServerCommand::destruct();
}

int32_t LogicJoinAllianceCommand::getCommandValue() const
{
    Debugger::hudPrint("ERROR/TODO IN LogicJoinAllianceCommand", -1);
    return 1;
}

void LogicJoinAllianceCommand::setAllianceId(LogicLong* id)
{
    // Setting the pointer already held changes nothing; without this test it would be deleted and
    // then kept.
    if (id != m_allianceId) {
        delete m_allianceId;
        m_allianceId = id;
    }
}

void LogicJoinAllianceCommand::setAllianceName(String* name)
{
    if (name != m_allianceName) {
        delete m_allianceName;
        m_allianceName = name;
    }
}

int32_t LogicJoinAllianceCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicAvatarModifier* modifier = level != nullptr ? level->getAvatarModifier() : nullptr;
    if (modifier == nullptr) {
        return 1;
    }
    int32_t role = ROLE_MEMBER;
    if (m_created) {
        const LogicAvatar* avatar = modifier->getAvatar();
        const int32_t gold = avatar != nullptr ? avatar->getGold() : 0;
        const int32_t cost = LogicStaticData::getAllianceCreateCost();
        // Spends at most the gold at hand: with a cost of 1000 and 600 gold, 600 is spent and the
        // clan is still founded.
        modifier->spendGold(kJoinAllianceGoldSource, cost < gold ? cost : gold, 1);
        role = ROLE_LEADER;
    }
    // The id goes over as a clone, because the command goes on owning m_allianceId and deletes it
    // later. A missing name becomes an empty String.
    modifier->setAlliance(m_allianceId != nullptr ? m_allianceId->clone() : nullptr,
                          m_allianceName != nullptr ? *m_allianceName : String(), m_allianceBadge, role);
    if (LogicHome* home = getHome(level)) {
        home->onAllianceJoined();
    }
    return 0;
}

void LogicJoinAllianceCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeLogicLong(m_allianceId);
    encoder.writeString(m_allianceName);
    encoder.writeInt(m_allianceBadge);
    encoder.writeBoolean(m_created);
    LogicServerCommand::encode(encoder);
}

void LogicJoinAllianceCommand::decode(ByteStream& stream)
{
    // A command may be decoded more than once, so the old id and name are freed before their
    // pointers are replaced.
    delete m_allianceId;
    m_allianceId = stream.readLogicLong();
    delete m_allianceName;
    m_allianceName = stream.readString(MAX_NAME_BYTES);
    m_allianceBadge = stream.readInt();
    m_created = stream.readBoolean();
    LogicServerCommand::decode(stream);
}
