/*
 * Turns a visited-home message into the flat profile the panel reads and keeps the latest one in a
 * single static state. requestPlayerProfile resets the flags, notes the id and sends the request;
 * receiveVisitedHome compares the answer's account id with it and then fills the profile, fails
 * the request or drops the reply. The previous profile stays in place until an answer is taken, so
 * check visitedProfileReceived before showing it.
 */
#include "online/social/VisitedProfile.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/client/ClientLogic.h"
#include "foundation/util/LogicLong.h"
#include "online/services/ClientServices.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"

namespace kv {

namespace {

// A missing id becomes 0, which receiveVisitedHome treats as no player.
int64_t joinId(const LogicLong* id) { return id != nullptr ? th::joinWords(id->higherInt, id->lowerInt) : 0; }

struct VisitState {
    VisitedProfile profile;
    int64_t asked = 0;
    int64_t askedBefore = 0;
    bool received = false;
    bool failed = false;
};

VisitState& visitState()
{
    static VisitState state;
    return state;
}

}  // namespace

bool readVisitedProfile(const VisitedHomeDataMessage& message, VisitedProfile& profile)
{
    // Starting from defaults keeps values of the previous player out of empty deck slots and of
    // fields not set below.
    profile = VisitedProfile();
    const LogicClientAvatar* avatar = message.getAvatar();
    if (avatar == nullptr) {
        return false;
    }
    const VisitedHomeDeck* home = message.getHomeDeck();
    const LogicSpellDeck* deck = home != nullptr ? home->getDeck() : nullptr;
    // A home without a deck is no failure: the slots stay at -1, the deck score at 0, and the
    // profile is still valid.
    if (deck != nullptr) {
        // The profile shows eight entries whatever the deck claims to hold.
        static_assert(LogicSpellDeck::SIZE == VisitedProfile::DeckSize);
        for (int32_t slot = 0; slot < VisitedProfile::DeckSize; ++slot) {
            const LogicSpell* spell = deck->getSpell(slot);
            if (spell == nullptr) {
                continue;
            }
            VisitedCard& card = profile.deck[slot];
            card.cardId = spell->getDataId();
            card.level = spell->getLevel();
            card.count = spell->getCount();
            card.rarity = spell->getRarity();
            card.upgradable = spell->canUpgrade() ? 1 : 0;
            card.star = spell->isMaxLevel() ? 1 : 0;
        }
        profile.deckScore = deck->getTotalScore();
    }
    profile.valid = true;
    profile.trophies = avatar->getScore();
    profile.arena = LogicStaticData::getArenaForScore(profile.trophies);
    profile.name = avatar->getName().c_str();
    profile.clanName = avatar->getAllianceName().c_str();
    profile.clanBadge = avatar->getAllianceBadge();
    profile.clanRole = avatar->getAllianceRole();
    profile.level = avatar->getExpLevel();
    profile.bestScore = avatar->getMaxScore();
    profile.seasonScore = avatar->getSeasonBestScore();
    profile.wins = avatar->getBattleWinCount();
    profile.losses = avatar->getBattleLoseCount();
    profile.threeCrownWins = avatar->getThreeCrownWinCount();
    profile.cardsFound = avatar->getMaxSpellsFound();
    profile.donations = avatar->getTotalDonations();
    profile.playerId = joinId(avatar->getAccountId());
    profile.clanId = joinId(avatar->getAllianceId());
    profile.favouriteCard = message.getValue() > 0 ? message.getValue() : -1;
    profile.prestige = avatar->getPrestige();
    profile.previousSeasonTrophies = avatar->getLastSeasonScore();
    profile.bestSeasonTrophies = avatar->getBestSeasonScore();
    return true;
}

VisitedProfile& visitedProfile() { return visitState().profile; }

bool visitedProfileReceived() { return visitState().received; }

bool visitedProfileFailed() { return visitState().failed; }

void requestPlayerProfile(ClientLogic* logic, int64_t playerId)
{
    VisitState& state = visitState();
    state.received = false;
    state.failed = false;
    // Kept so that a late answer to the request just before this one can be told from a wrong
    // answer.
    state.askedBefore = state.asked;
    state.asked = playerId;
    if (logic != nullptr) {
        logic->requestVisitHome(LogicLong::getHigherInt(playerId), LogicLong::getLowerInt(playerId));
    }
}

bool receiveVisitedHome(const VisitedHomeDataMessage& message)
{
    VisitState& state = visitState();
    const int64_t id = message.getAvatar() != nullptr ? joinId(message.getAvatar()->getAccountId()) : 0;
    if (id != state.asked || id == 0) {
        // Nothing of another account is shown as the one asked for.
        if (state.asked != 0 && !state.received && (id != state.askedBefore || id == 0)) {
            // With 7 asked and then 9, a late answer for 7 changes nothing, while one for 5 or
            // without an avatar fails the request. The failure is not final: an answer for 9
            // arriving afterwards is still taken and clears the flag.
            state.failed = true;
        }
        return false;
    }
    state.received = readVisitedProfile(message, state.profile);
    state.failed = !state.received;
    return state.received;
}

// With the asked id back at 0, a reply still under way is neither taken nor counted as a failure.
void resetVisitedProfile() { visitState() = VisitState(); }

}  // namespace kv
