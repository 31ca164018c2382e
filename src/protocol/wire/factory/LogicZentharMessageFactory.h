#pragma once

#include "protocol/wire/base/LogicMessageFactory.h"

// The session's factory. In battle mode it creates only the battle types
// and asks nobody else; otherwise a type it does not know goes to the
// chained factory (not owned) when there is one.
class LogicZentharMessageFactory : public LogicMessageFactory {
public:
    LogicZentharMessageFactory(bool battleMode, LogicMessageFactory* chained);

    void destruct() override;
    QuillonMessage* createMessageByType(int32_t type) override;

    bool isBattleMode() const { return m_battleMode; }

private:
    bool m_battleMode;
    LogicMessageFactory* m_chained;
};
