/*
 * Holds a name and two values that describe the change, which execute hands on together.
 */
#pragma once

#include "foundation/text/String.h"
#include "logic/commands/LogicServerCommand.h"

// 201: the server renames the avatar.
class LogicChangeAvatarNameCommand : public LogicServerCommand {
public:
    // The limit decode gives the stream when reading the name. setName does not check it, so a
    // longer name can be set locally and encoded.
    static constexpr int32_t MAX_NAME_BYTES = 60;

    LogicChangeAvatarNameCommand();
    ~LogicChangeAvatarNameCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 201; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;

    void setName(const String& name) { m_name = name; }
    void setNameChangeState(int32_t state) { m_nameChangeState = state; }
    void setNameSetByUser(bool set) { m_nameSetByUser = set; }

private:
    String m_name;
    int32_t m_nameChangeState;
    bool m_nameSetByUser;
};
