#pragma once

// The own-home message a server sends after login, holding the scripted home.

#include <memory>

#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/ScriptedHome.h"

namespace hometest {

// False when the home could not be scripted.
inline bool scriptHomeMessage(OwnHomeDataMessage& message)
{
    auto avatar = std::unique_ptr<LogicClientAvatar>(LogicClientAvatar::createNewAvatar());
    OwnHomeDataMessage::OwnedHome home(new LogicGameHome());
    home->setAvatar(avatar.get());
    if (!scriptHome(*home, *avatar))
        return false;
    message.setHome(std::move(home));
    message.setAvatar(std::move(avatar));
    return true;
}

} // namespace hometest
