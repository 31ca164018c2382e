#pragma once

// A player's home behind the results screen, for its tests.

#include <cstdint>
#include <memory>

#include "app/fight/StateProtoFootball.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "support/StaticDataFixture.h"
#include "support/logic/ClientLogicTestSupport.h"

namespace resultstest {

// The player's home behind the results: the battle deck's eight units (0..7)
// as owned cards with trophies 10, 20, .. 80.
struct ResultsHomeRig {
    ResultsHomeRig()
    {
        loaded = statictest::loadSample();
        if (!loaded) {
            return;
        }
        auto* home = new LogicGameHome();
        avatar.reset(LogicClientAvatar::createNewAvatar());
        home->setAvatar(avatar.get());
        for (int32_t unit = 0; unit < 8; ++unit) {
            auto* spell = new LogicSpell();
            spell->setDataId(unit);
            spell->setScore(10 * (unit + 1));
            home->getSpellDeck()->putSpell(unit, spell);
        }
        logic.enterHome(home);
        kv::setFightClientLogic(&logic);
    }
    ~ResultsHomeRig()
    {
        kv::setFightClientLogic(nullptr);
        logic.releaseHomeAndBattle(true);
    }
    bool loaded = false;
    std::unique_ptr<LogicClientAvatar> avatar;
    clienttest::RecordingClientSession session;  // what the client logic sends
    kv::ClientLogic logic{kv::ClientServices{.session = &session}};
};

}  // namespace resultstest
