#pragma once

#include "protocol/wire/base/LogicMessageFactory.h"

// The game's own factory: the home, visit, battle result and device-link
// messages that the session factory leaves to the game.
class LogicGameMessageFactory : public LogicMessageFactory {
public:
    LogicGameMessageFactory();

    void destruct() override;
    QuillonMessage* createMessageByType(int32_t type) override;

private:
    // While set the factory creates nothing; nothing sets it.
    bool m_disabled;
};
