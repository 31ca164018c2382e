/*
 * Starts battles on the world runner in four ways: resumed, preset, replay and training. Replay
 * and training both go through startPresetBattle, which starts the world and pushes the screens,
 * and then fill the new match with decks, scores and levels. Screens, music and battle logic are
 * reached only through the start hooks, so without installed hooks those calls do nothing. The
 * order matters: mode and local side are set before the world starts, because the runner reads
 * them while it creates the match, and getBattleMatch() is used only after that.
 */
#include "visual/world/BattleStarts.h"

#include "battle/ai/AiPlayer.h"
#include "battle/match/Match.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "visual/world/BattleWorld.h"

#include <algorithm>

namespace kv {

namespace {

BattleStartHooks g_silentStartHooks;
BattleStartHooks* g_worldStartHooks = &g_silentStartHooks;
// Changed only by startPresetBattle, so a resumed battle keeps the value of the last preset one.
int32_t g_aiPlayerIndex = 1;
// The reader keeps a pointer to its stream: the bytes live here while the replay plays.
std::vector<uint8_t> g_replayBytes;

constexpr const char* kReplayUnavailable = "Fraxle replay not available";

}  // namespace

BattleStartHooks::~BattleStartHooks() = default;
// -1 equals none of the STATE_ ids, so without real hooks a resumed battle takes the popUntil
// branch, which does nothing here.
int32_t BattleStartHooks::topState() const { return -1; }
void BattleStartHooks::pushState(int32_t, int32_t) {}
void BattleStartHooks::popStates(int32_t) {}
void BattleStartHooks::popUntil(int32_t) {}
void BattleStartHooks::unloadHubBackground() {}
void BattleStartHooks::stopMenuMusic() {}
void BattleStartHooks::createBattleLogic() {}
void BattleStartHooks::destroyBattleLogic() {}
void BattleStartHooks::toast(const std::string&) {}

int32_t& battleWorldOverride()
{
    static int32_t world = -1;
    return world;
}

// Null puts the silent hooks back, so battleStartHooks() can dereference without a check. The
// pointer is not owned: installed hooks must outlive their use.
void setBattleStartHooks(BattleStartHooks* hooks) { g_worldStartHooks = hooks != nullptr ? hooks : &g_silentStartHooks; }
BattleStartHooks& battleStartHooks() { return *g_worldStartHooks; }

int32_t aiPlayerIndex() { return g_aiPlayerIndex; }

MatchSettings defaultBattleSettings()
{
    MatchSettings s;
    s.challengeOverride = 0;
    s.resultTarget = -1;
    s.aiParamA = 0;
    s.aiParamB = 0;
    s.aiKind = 0;
    s.seedOverride = 0;
    s.levelOverride = -1;
    s.meterItemOverride = -1;
    s.reserved = 0;
    s.flatLevels = 0;
    s.challengeParam = -1;
    s.playerCount = 2;
    std::fill(std::begin(s.trainingDeck), std::end(s.trainingDeck), -1);
    std::fill(std::begin(s.opaque), std::end(s.opaque), -1);
    return s;
}

void startResumedBattle()
{
    BattleStartHooks& hooks = battleStartHooks();
    // Coming from login there is no hub below yet, so one is pushed; from elsewhere the stack is
    // unwound to the hub. Either way the battle screen ends up directly above the hub.
    if (hooks.topState() == STATE_LOGIN) {
        hooks.pushState(STATE_HUB, 0);
    } else {
        hooks.popUntil(STATE_HUB);
    }
    hooks.unloadHubBackground();
    setNextBattleMode(0);
    startBattleWorld(-1, 0, defaultBattleSettings());
    hooks.createBattleLogic();
    hooks.pushState(STATE_BATTLE, 0);
}

void startPresetBattle(int32_t mode, int32_t scene, int32_t localPlayerIndex, const MatchSettings& settings)
{
    // The two sides swap: local 0 gives 1, local 1 gives 0.
    g_aiPlayerIndex = 1 - localPlayerIndex;
    setNextBattleMode(mode);
    setLocalPlayerIndex(localPlayerIndex);
    startBattleWorld(scene, 0, settings);
    BattleStartHooks& hooks = battleStartHooks();
    // The pre-match state lies on top of the battle screen. The failure path of startReplayBattle
    // pops exactly these two, so a change here must be matched there.
    hooks.pushState(STATE_BATTLE, 0);
    hooks.pushState(STATE_PRE_MATCH, 1);
    hooks.createBattleLogic();
}

int32_t replayLocalIndex(int64_t ownAccountId, const ReplayRecord& replay)
{
    // Odd positions belong to side 1. In a four-player record an account at position 3 therefore
    // gives 1, not 3, and an account that is not in the record watches from side 0.
    for (size_t i = 1; i < replay.players.size(); i += 2) {
        if (replay.players[i].accountId == ownAccountId) {
            return 1;
        }
    }
    return 0;
}

bool startReplayBattle(const ReplayRecord& replay, int64_t ownAccountId)
{
    BattleStartHooks& hooks = battleStartHooks();
    const size_t count = replay.players.size();
    bool complete = count == 2 || count == 4;
    for (const ReplayPlayer& player : replay.players) {
        complete = complete && player.present;
    }
    // A record the match could not hold: refused before anything starts.
    if (!complete) {
        hooks.toast(kReplayUnavailable);
        return false;
    }
    // Only the player count differs from the defaults; it must be set before the start, since the
    // match copies the settings when it is created.
    MatchSettings settings = defaultBattleSettings();
    settings.playerCount = static_cast<int32_t>(count);
    startPresetBattle(3, -1, replayLocalIndex(ownAccountId, replay), settings);
    Match* match = getBattleMatch();
    std::vector<Match::PlayerLevelRecord> levels;
    for (size_t i = 0; i < count; ++i) {
        const ReplayPlayer& p = replay.players[i];
        match->players[i].display.name = p.name;
        match->players[i].display.clanName = p.clanName;
        // Levels are handed over one higher than recorded: 0 becomes 1.
        levels.push_back({p.level + 1, nullptr});
    }
    match->setPlayerLevels(levels.data(), static_cast<int>(levels.size()));
    // The record's scores stand in the slots as a live battle's do: the
    // banners weigh the trophy exchange by them.
    for (size_t i = 0; i < count; ++i) {
        match->players[i].rating = replay.players[i].extra;
        match->players[i].secondValue = replay.players[i].secondScore;
    }
    // The cards as they were played: their levels make the units, and the
    // hands are dealt from them as in the recorded battle.
    std::vector<int32_t> decks;
    // One flat list with eight entries per player in index order, so four players give 32 values.
    for (const ReplayPlayer& p : replay.players) {
        decks.insert(decks.end(), std::begin(p.deck), std::end(p.deck));
    }
    match->setDecks(decks.data(), static_cast<int>(count));
    // Replaced only now, after startPresetBattle has stopped any earlier battle whose reader could
    // still point into the old bytes. The copy also lets the caller drop its record.
    g_replayBytes = replay.battleData;
    match->replayReader.setStream(g_replayBytes.data(), g_replayBytes.size());
    // The countdown is passed in ticks, 60 to the second: 3 seconds would be 180.
    const int prepared = match->prepareLevel(BattleConfig::getCountDownSeconds() * 60);
    if (prepared != Match::PREPARE_OK || match->replayReader.error() != ReplayReader::OK) {
        // Undoes startPresetBattle: the logic goes first, then its two screens, and the world
        // last.
        hooks.destroyBattleLogic();
        hooks.popStates(2);  // the pre-match state and the battle screen
        hooks.toast(kReplayUnavailable);
        stopBattle();
        return false;
    }
    return true;
}

std::vector<TrainingCard> drawTrainingDeck(const std::vector<TrainingCard>& pool,
                                           const std::vector<TrainingCard>& deck, BattleRandom& random)
{
    std::vector<TrainingCard> result = deck;
    // An empty pool or deck gives 0, so the loop is skipped and rand() is never asked for a range
    // of 0.
    const size_t wanted = std::min<size_t>({pool.size(), 8, result.size()});
    std::vector<int32_t> taken;
    size_t drawn = 0;
    // A pool with fewer distinct ids than wanted would never finish: bounded.
    size_t attempts = 0;
    while (drawn < wanted && attempts < 100000) {
        ++attempts;
        const TrainingCard& card = pool[random.rand(static_cast<int32_t>(pool.size()))];
        // A repeated id costs an attempt but fills no slot. Should the attempts run out, the slots
        // from drawn onwards keep the own deck's cards.
        if (std::find(taken.begin(), taken.end(), card.id) != taken.end()) {
            continue;
        }
        taken.push_back(card.id);
        result[drawn] = card;
        ++drawn;
    }
    return result;
}

void packMatchDeck(const TrainingCard slots[8], int32_t out[8])
{
    int32_t filled = 0;
    for (int32_t i = 0; i < 8; ++i) {
        if (slots[i].id >= 0) {
            // Level 3 of card 30 packs to 3 * 65536 + 30 = 196638. Ids must fit in 16 bits, or
            // they would run into the level.
            out[filled++] = (slots[i].level << 16) | slots[i].id;
        }
    }
    for (int32_t i = filled; i < 8; ++i) {
        out[i] = -1;
    }
}

TrainingStart startTrainingBattle(int32_t scene, int32_t localPlayerIndex, const MatchSettings& settings,
                                  const TrainingSetup& setup)
{
    battleStartHooks().stopMenuMusic();
    startPresetBattle(2, scene, localPlayerIndex, settings);
    Match* match = getBattleMatch();
    const size_t players = settings.playerCount == 4 ? 4 : 2;
    // Only the side counts here: local index 2 fills list 0 and faces the opponent at 1.
    const size_t local = static_cast<size_t>(localPlayerIndex & 1);
    TrainingStart start;
    start.decks.resize(players);
    start.ownAvatar.assign(players, false);
    start.deckScores.assign(players, 0);
    start.opponentScores.assign(players, 0);
    AiPlayer* opponent = match->aiPlayers[1 - local];
    if (setup.hasHome) {
        std::vector<TrainingCard> pool = setup.collection;
        // The own deck joins the pool, so the opponent can draw the player's cards too, and a
        // small collection still offers enough to choose from.
        pool.insert(pool.end(), setup.deck.begin(), setup.deck.end());
        start.decks[local] = setup.deck;
        start.decks[1 - local] = drawTrainingDeck(pool, setup.deck, match->random);
        // Integer division drops the remainder: 1234 / 50 is 24, giving 1200. An opponent rating
        // of 1 or more replaces this below.
        start.score = setup.deckScore / 50 * 50;
        if (opponent != nullptr) {
            if (opponent->displayLevel > 0) {
                start.opponentLevel = opponent->displayLevel + 1;
            }
            if (opponent->rating >= 1) {
                start.score = opponent->rating;
            }
        }
        start.ownAvatar[local] = true;
        start.deckScores[local] = setup.deckScore;
        start.opponentScores[local] = start.score;
        if (players == 4) {
            // The partners: player 2 plays as player 1, player 3 as player 0.
            start.decks[2] = start.decks[1];
            start.decks[3] = start.decks[0];
            start.ownAvatar[2] = start.ownAvatar[1];
            start.ownAvatar[3] = start.ownAvatar[0];
            start.deckScores[2] = start.deckScores[1];
            start.deckScores[3] = start.deckScores[0];
        }
    } else {
        // Without a home everyone gets the same eight cards at level 0, the score stays 0 and the
        // opponent is not reset.
        static const int32_t kFixedDeck[8] = {30, 0, 1, 10, 2, 7, 9, 56};
        std::vector<TrainingCard> fixed;
        for (const int32_t id : kFixedDeck) {
            fixed.push_back({id, 0});
        }
        for (auto& d : start.decks) {
            d = fixed;
        }
        start.defaultAvatar = true;
    }
    std::vector<int32_t> packed;
    for (const auto& d : start.decks) {
        // Slots start with id -1, so a deck shorter than eight is padded with empty ones; cards
        // past the eighth are ignored.
        TrainingCard slots[8];
        for (size_t i = 0; i < 8 && i < d.size(); ++i) {
            slots[i] = d[i];
        }
        int32_t deck[8];
        packMatchDeck(slots, deck);
        packed.insert(packed.end(), deck, deck + 8);
    }
    match->setDecks(packed.data(), static_cast<int>(players));
    if (setup.hasHome && opponent != nullptr) {
        opponent->reset(*match, start.score);
    }
    return start;
}

}  // namespace kv
