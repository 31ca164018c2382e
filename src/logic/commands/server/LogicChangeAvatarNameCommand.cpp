/*
 * Passes a new name, with its change state and set-by-user flag, to the level's avatar modifier.
 * execute checks the name and the modifier in every mode, but makes the change only in a mode that
 * isApplying accepts. The three fields precede the base class's part on the wire.
 */
#include "logic/commands/server/LogicChangeAvatarNameCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "codec/ByteStream.h"

LogicChangeAvatarNameCommand::LogicChangeAvatarNameCommand() : m_nameChangeState(0), m_nameSetByUser(false) {}

LogicChangeAvatarNameCommand::~LogicChangeAvatarNameCommand() = default;

void LogicChangeAvatarNameCommand::destruct()
{
    m_name = String();
    m_nameChangeState = 0;
    m_nameSetByUser = false;
    LogicServerCommand::destruct();
}

int32_t LogicChangeAvatarNameCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    // An empty name is refused before the level is looked at, so a command that was reset or never
    // filled can't blank the avatar's name.
    if (m_name.isEmpty()) {
        return 1;
    }
    LogicAvatarModifier* modifier = level != nullptr ? level->getAvatarModifier() : nullptr;
    if (modifier == nullptr) {
        return 2;
    }
    if (isApplying(mode)) {
        modifier->setName(m_name, m_nameSetByUser ? 1 : 0, m_nameChangeState);
    }
    return 0;
}

void LogicChangeAvatarNameCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeStringReference(m_name);
    encoder.writeInt(m_nameChangeState);
    encoder.writeBoolean(m_nameSetByUser);
    LogicServerCommand::encode(encoder);
}

void LogicChangeAvatarNameCommand::decode(ByteStream& stream)
{
    m_name = stream.readStringReference(MAX_NAME_BYTES);
    m_nameChangeState = stream.readInt();
    m_nameSetByUser = stream.readBoolean();
    LogicServerCommand::decode(stream);
}
