#pragma once

// What the shop's menus read of the running game.
#include <cstdint>
#include <string>

#include "foundation/localisation/Localization.h"
#include "logic/client/ClientLogic.h"
#include "screens/ScreenServices.h"

namespace kv::shop {

inline LogicGameHome* home()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

inline std::string text(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

}  // namespace kv::shop
