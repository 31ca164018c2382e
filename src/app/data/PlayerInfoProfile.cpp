/*
 * Flattens a visited player's home message into a plain record that holds its own strings and
 * numbers. readPlayerInfoProfile resets the record, requires an avatar, copies the deck if there
 * is one, then copies the avatar's figures. playerInfoProfile hands out one shared record for
 * callers to fill and read.
 */
#include "app/data/PlayerInfoProfile.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"

namespace kv {

bool readPlayerInfoProfile(const VisitedHomeDataMessage& message, PlayerInfoProfile& profile)
{
    // Reset before the first check, so nothing of the previously visited player survives and a
    // false return leaves valid at false.
    profile = PlayerInfoProfile();
    const LogicClientAvatar* avatar = message.getAvatar();
    if (avatar == nullptr) {
        return false;
    }
    const VisitedHomeDeck* home = message.getHomeDeck();
    const LogicSpellDeck* deck = home != nullptr ? home->getDeck() : nullptr;
    // A message without a deck still gives a valid profile, with -1 in the card fields and a deck
    // score of 0.
    if (deck != nullptr) {
        // The profile shows eight entries whatever the deck claims to hold.
        static_assert(LogicSpellDeck::SIZE == PlayerInfoProfile::DeckSize);
        for (int32_t slot = 0; slot < PlayerInfoProfile::DeckSize; ++slot) {
            const LogicSpell* spell = deck->getSpell(slot);
            if (spell == nullptr) {
                // Skipping leaves the -1 defaults, which mark the slot as empty.
                continue;
            }
            PlayerInfoCard& card = profile.deck[slot];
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
    // Uses the trophies stored just above, so the two lines must keep their order.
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
    return true;
}

PlayerInfoProfile& playerInfoProfile()
{
    // Built on the first call and shared by every caller; a new read replaces what earlier
    // references show.
    static PlayerInfoProfile profile;
    return profile;
}

}  // namespace kv
