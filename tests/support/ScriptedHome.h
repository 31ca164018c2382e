#pragma once

// A played-in client home for tests, fuzz seeds and benchmarks: tutorial
// done, cards in deck, collection and a saved deck, chests in slots with one
// unlocking, running timers and every list filled.

#include "foundation/util/LogicIntArray.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/home/records/LogicTutorialProgress.h"

#include <cstdint>
#include <memory>

namespace hometest {

// False when a step was refused. The home must have the avatar set.
inline bool scriptHome(LogicGameHome& home, LogicClientAvatar& avatar)
{
    bool ok = true;
    home.getTutorialProgress()->setFinished();
    for (int32_t slot = 0; slot < 6; ++slot) {
        auto* spell = new LogicSpell();
        spell->setDataId(slot * 3);
        spell->setCount(slot + 1);
        spell->setScore(10 * slot);
        ok = home.getSpellDeck()->putSpell(slot, spell) && ok;
    }
    for (int32_t id : {40, 41, 50}) {
        auto* spell = new LogicSpell();
        spell->setDataId(id);
        spell->setLevel(2);
        ok = home.getSpellCollection()->addSpell(spell) && ok;
    }
    home.setSelectedDeck(2);
    LogicClientHome* chests = home.getClientHome();
    LogicChest* first = chests->createChest(1, 3, 0);
    ok = chests->putChestInSlot(first, -1, true) && ok;
    LogicChest* second = chests->createChest(1, 4, 1);
    ok = chests->putChestInSlot(second, 2, true) && ok;
    second->startUnlocking(-1);
    chests->addStars(&avatar, 4);
    for (int32_t i = 0; i < 30; ++i) {
        home.tick();
    }
    home.restartMailTimer(600, -1);
    home.addSeenReplay(77);
    home.addSeenReplay(-3);
    LogicIntArray requests;
    for (int32_t id : {5, 6, 7}) {
        requests.add(id);
    }
    home.addRequestHistory(&requests);
    home.setTvVersion(1, 2, 3);
    home.setEpicRequestCount(2);
    home.setHomeVersion(9);
    home.setServerTimeOffset(-3600);
    home.setGemState(1, 0x01234567);
    home.setProgressChestCollected(3);
    home.setProgressChestCollected(40);
    home.getStoryScrolls()->addScroll(2);
    home.getStoryScrolls()->addScroll(5 | LogicStoryScrolls::READ_FLAG);
    home.getSurvivalProgress()->setActiveId(4);
    home.getAchievementProgress()->setWord(7, 0x02000011);
    home.getAchievementProgress()->setWord(255, 5);
    return ok;
}

// A new scripted home and its avatar: the home for a client logic to enter
// (which then owns it), the avatar for the caller to keep until the home is
// let go. The home is null when the script failed.
struct ScriptedHome {
    LogicGameHome* home = nullptr;
    std::unique_ptr<LogicClientAvatar> avatar;
};
inline ScriptedHome newScriptedHome()
{
    ScriptedHome out;
    out.avatar.reset(LogicClientAvatar::createNewAvatar());
    auto* home = new LogicGameHome();
    home->setAvatar(out.avatar.get());
    if (!scriptHome(*home, *out.avatar)) {
        home->destruct();
        delete home;
        return out;
    }
    out.home = home;
    return out;
}

} // namespace hometest
