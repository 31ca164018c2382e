#pragma once

// The sector state that starts a battle, made by our own encoder, and a
// battle logic whose native logic is the recording one.

#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/battle/NativeLogic.h"
#include "logic/battle/RecordingNativeLogic.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace battletest {

// One player of the set-up: account, level, trophies and the cards of the
// eight slots (-1 empty) at one level and score each.
struct PlayerSetUp {
    int32_t account = 1;
    int32_t expLevel = 5;
    int32_t score = 1000;
    int32_t cards[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int32_t cardLevel = 2;
    int32_t cardScore = 10;
    int32_t marker = 2; // 0 no deck, 1 local, 2 visible
    int32_t deckScore = 300;
};

struct BattleSetUp {
    std::vector<PlayerSetUp> players = {PlayerSetUp{}, PlayerSetUp{}};
    int32_t level = 0;
    int32_t seed = 4242;
    bool tournament = false;
    bool reserved = false;
    int32_t specialChallenge = -1;
    bool scoresApplied = false;
    std::vector<uint8_t> recording;
    // Written as the count in place of the players' number when set.
    int32_t countOverride = -100;
};

inline LogicClientAvatar* makeAvatar(const PlayerSetUp& setUp)
{
    LogicClientAvatar* avatar = LogicClientAvatar::createNewAvatar();
    avatar->setAccountId(LogicLong(0, setUp.account));
    avatar->setExpLevel(setUp.expLevel);
    avatar->setScore(setUp.score);
    avatar->updateArena();
    return avatar;
}

inline LogicSpellDeck* makeDeck(const PlayerSetUp& setUp)
{
    LogicSpellDeck* deck = LogicSpellDeck::createFromIds(setUp.cards);
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        if (LogicSpell* spell = deck->getSpell(slot)) {
            spell->setLevel(setUp.cardLevel);
            spell->setScore(setUp.cardScore);
        }
    }
    return deck;
}

inline std::vector<uint8_t> encodeSetUp(const BattleSetUp& setUp)
{
    ByteStream stream(256);
    stream.writeVInt(setUp.countOverride != -100 ? setUp.countOverride : static_cast<int32_t>(setUp.players.size()));
    for (const PlayerSetUp& player : setUp.players) {
        std::unique_ptr<LogicClientAvatar> avatar(makeAvatar(player));
        avatar->encode(stream);
    }
    for (const PlayerSetUp& player : setUp.players) {
        stream.writeInt8(player.marker);
        if (player.marker == 1 || player.marker == 2) {
            std::unique_ptr<LogicSpellDeck> deck(makeDeck(player));
            deck->encodeCompact(stream);
            deck->clear();
        }
    }
    stream.writeVInt(setUp.level);
    stream.writeInt(setUp.seed);
    stream.writeBoolean(setUp.tournament);
    stream.writeBoolean(setUp.reserved);
    stream.writeVInt(setUp.specialChallenge);
    stream.writeBoolean(setUp.scoresApplied);
    for (const PlayerSetUp& player : setUp.players) {
        stream.writeVInt(player.deckScore);
    }
    static const uint8_t kEmpty[1] = {0};
    stream.writeBytes(setUp.recording.empty() ? kEmpty : setUp.recording.data(),
                      static_cast<int32_t>(setUp.recording.size()));
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
}

struct BattleDeleter {
    void operator()(LogicGameBattle* battle) const
    {
        battle->destruct();
        delete battle;
    }
};
using OwnedBattle = std::unique_ptr<LogicGameBattle, BattleDeleter>;

// Battles created inside get the recording native logic.
class RecordingNativeScope {
public:
    RecordingNativeScope()
    {
        Zenthar::NativeLogic::setFactory([]() -> Zenthar::NativeLogic* { return new RecordingNativeLogic(); });
    }
    ~RecordingNativeScope() { Zenthar::NativeLogic::setFactory(nullptr); }
    RecordingNativeScope(const RecordingNativeScope&) = delete;
    RecordingNativeScope& operator=(const RecordingNativeScope&) = delete;
};

inline RecordingNativeLogic& recorder(const LogicGameBattle& battle)
{
    return *static_cast<RecordingNativeLogic*>(battle.getNativeLogic());
}

// Reads the set-up into a new battle; ok tells whether the stream read whole.
inline OwnedBattle readSetUp(const std::vector<uint8_t>& bytes, bool live, int32_t playerCount, bool* ok = nullptr,
                             bool withLog = true)
{
    OwnedBattle battle(new LogicGameBattle(playerCount, withLog));
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    battle->readState(stream, live);
    if (ok != nullptr) {
        *ok = !stream.hasReadError();
    }
    return battle;
}

} // namespace battletest
