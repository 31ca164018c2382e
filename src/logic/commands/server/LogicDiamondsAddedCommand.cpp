/*
 * Changes the avatar's diamonds through the level's modifier, as a purchase or as a free grant or
 * removal. The free flag picks the route, and for free diamonds the sign of the amount picks the
 * direction. The text is read, written and freed with the command but plays no part in execute.
 */
#include "logic/commands/server/LogicDiamondsAddedCommand.h"

#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "codec/ByteStream.h"

namespace {

constexpr int32_t kDiamondsAddedSource = 36;
constexpr int32_t kDiamondsPurchaseCategory = 5;
constexpr int32_t kDiamondsPurchaseKind = 13;

} // namespace

LogicDiamondsAddedCommand::LogicDiamondsAddedCommand() : m_free(false), m_amount(0), m_text(nullptr) {}

LogicDiamondsAddedCommand::~LogicDiamondsAddedCommand()
{
    delete m_text;
}

void LogicDiamondsAddedCommand::destruct()
{
    m_free = false;
    m_amount = 0;
    delete m_text;
    m_text = nullptr;
    LogicServerCommand::destruct();
}

int32_t LogicDiamondsAddedCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicAvatarModifier* modifier = level != nullptr ? level->getAvatarModifier() : nullptr;
    if (modifier == nullptr) {
        return 1;
    }
    // In other modes the command reports success and leaves the balance alone.
    if (!isApplying(mode)) {
        return 0;
    }
    // A purchase passes its amount on as it stands; the sign is looked at only for free diamonds,
    // where 0 does nothing.
    if (!m_free) {
        modifier->purchaseDiamonds(kDiamondsPurchaseCategory, kDiamondsPurchaseKind, m_amount);
    } else if (m_amount > 0) {
        modifier->addDiamonds(kDiamondsAddedSource, m_amount);
    } else if (m_amount < 0) {
        // The amount keeps its sign, so a removal of 30 is passed as -30.
        modifier->removeDiamonds(kDiamondsAddedSource, m_amount);
    }
    return 0;
}

void LogicDiamondsAddedCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeBoolean(m_free);
    encoder.writeVInt(m_amount);
    encoder.writeString(m_text);
    LogicServerCommand::encode(encoder);
}

void LogicDiamondsAddedCommand::decode(ByteStream& stream)
{
    m_free = stream.readBoolean();
    m_amount = stream.readVInt();
    delete m_text;
    m_text = stream.readString(MAX_TEXT_BYTES);
    LogicServerCommand::decode(stream);
}
