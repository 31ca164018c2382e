/*
 * Answers a visit to a profile with generated data. The id picks a row of base figures, and the
 * avatar's other numbers and the deck are derived from that row and the id, so the same inputs
 * give the same profile each time. An id that matches no row is refused before the reply is
 * touched.
 */
#include "server/PeerProfiles.h"

#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "server/PeerServices.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"

namespace PeerProfiles {

namespace {

struct Profile {
    const char* name;
    int32_t role;  // 0: no clan
    int32_t level;
    int32_t trophies;
    int32_t seasonBest;
    int32_t bestSeason;
    int32_t cards;  // deck cards, from slot 0
};

// Data ids and levels run on from the seed and wrap at 12 and 4. With seed 1 and 8 cards, slots 0
// to 7 get ids 1 to 8 and levels 1, 2, 3, 0, 1, 2, 3, 0. As 8 is below 12, no id repeats within a
// deck; 0 cards leave it empty.
std::unique_ptr<VisitedHomeDeck> deckOf(int32_t cards, int32_t seed)
{
    auto deck = std::make_unique<LogicSpellDeck>();
    for (int32_t slot = 0; slot < cards && slot < LogicSpellDeck::SIZE; ++slot) {
        auto* spell = new LogicSpell();
        spell->setDataId((slot + seed) % 12);
        spell->setLevel((slot + seed) % 4);
        spell->setCount(1);
        deck->putSpell(slot, spell);
    }
    auto home = std::make_unique<VisitedHomeDeck>();
    home->setDeck(std::move(deck));
    return home;
}

}  // namespace

bool fill(int32_t idHigh, int32_t idLow, int32_t ownLow, const std::string& ownName, int32_t currentRole,
          VisitedHomeDataMessage& reply)
{
    if (idHigh != 0) {
        return false;
    }
    Profile profile{};
    std::string memberName;
    int32_t memberRole = 0;
    // Tested first, so the player's own id wins even when it equals one of the ids below.
    if (idLow == ownLow) {
        profile = {nullptr, 0, 3, 420, 0, 0, 8};
    } else if (PeerServices::sampleMember(idLow, memberName, memberRole)) {
        // A positive currentRole replaces the shown role, while level and trophies still follow
        // the sample role: role 2 gives level 6 and 1400 trophies.
        profile = {nullptr, currentRole > 0 ? currentRole : memberRole, 4 + memberRole, 900 + 250 * memberRole, 0, 0, 8};
    } else if (idLow == STRANGER_ID) {
        profile = {"Stranger Dee", 0, 2, 150, 0, 0, 0};
    } else if (idLow == LEAGUE_LOW_ID) {
        profile = {"Lea Gue", 0, 12, 3900, 3701, 3950, 8};
    } else if (idLow == LEAGUE_TOP_ID) {
        profile = {"Top Notch", 0, 13, 5600, 5500, 5800, 8};
    } else {
        return false;
    }
    const std::string name = idLow == ownLow ? ownName : profile.name != nullptr ? profile.name : memberName;
    std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
    avatar->setAccountId(LogicLong(0, idLow));
    avatar->setName(String(name.c_str()));
    avatar->setExpLevel(profile.level);
    avatar->setScore(profile.trophies);
    avatar->setSeasonBestScore(profile.seasonBest);
    avatar->setBestSeasonScore(profile.bestSeason);
    // A best season of 3950 gives a last season of 3830; players without one get 0, not -120.
    avatar->setLastSeasonScore(profile.bestSeason > 0 ? profile.bestSeason - 120 : 0);
    avatar->setPrestige(profile.bestSeason > 0 ? 2 : 0);
    avatar->setBattleWinCount(profile.trophies / 30);
    avatar->setThreeCrownWinCount(profile.trophies / 90);
    avatar->setTotalDonations(profile.level * 40);
    avatar->setMaxSpellsFound(profile.cards + 2);
    // Role 0 leaves every alliance field unset, which includes the player's own profile.
    if (profile.role > 0) {
        avatar->setAllianceId(new LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
        avatar->setAllianceName(String(PeerServices::SAMPLE_CLAN_NAME));
        avatar->setAllianceBadge(PeerServices::SAMPLE_CLAN_BADGE);
        avatar->setAllianceRole(profile.role);
    }
    reply.setValue(FAVOURITE_CARD);
    reply.setHomeDeck(deckOf(profile.cards, idLow % 5));
    reply.setAvatar(std::move(avatar));
    return true;
}

}  // namespace PeerProfiles
