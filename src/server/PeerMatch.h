#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LogicGameBattle;
namespace kv {
class Match;
}

// One side's real battle: a match of its own (unit layer, world resources)
// driven through a LogicGameBattle and the game's native logic, built from a
// battle state record. The peer runs one; a test's game side runs another
// from the bytes the peer sent. The battle data (static tables, prototypes,
// resource catalogue) must be loaded.
class PeerMatch {
public:
    static constexpr int32_t SPELL_COMMAND_TYPE = 1;
    static constexpr int32_t LOCAL_ACCOUNT = 1;    // the peer's default login
    static constexpr int32_t OPPONENT_ACCOUNT = 2;

    PeerMatch();
    ~PeerMatch();
    PeerMatch(const PeerMatch&) = delete;
    PeerMatch& operator=(const PeerMatch&) = delete;

    // The battle state that starts a two-player battle with seed: accounts
    // LOCAL_ACCOUNT and OPPONENT_ACCOUNT, eight cards each.
    static std::vector<uint8_t> setUpRecord(int32_t seed);
    // The same for two given accounts (low words; high words 0), side 0
    // first.
    static std::vector<uint8_t> setUpRecordFor(int32_t seed, int32_t accountA, int32_t accountB);
    // And with each side's eight card ids (null: the sample deck of that side)
    // on a level.
    static std::vector<uint8_t> setUpRecordWithDecks(int32_t seed, int32_t accountA, int32_t accountB,
                                                     const int32_t* deckA, const int32_t* deckB, int32_t level = 0);
    // One side of a battle as its avatar stands: account (low word), eight
    // card ids (null: the sample deck of that side), experience level and
    // trophies.
    struct Side {
        int32_t account = 0;
        const int32_t* deck = nullptr;
        int32_t expLevel = 5;
        int32_t score = 1000;
        // What the players see of each other: name, clan (id 0: none).
        std::string name;
        std::string clanName;
        int32_t clanLow = 0;
        int32_t badge = 0;
    };
    static std::vector<uint8_t> setUpRecordForSides(int32_t seed, const Side sides[2], int32_t level = 0);

    // A new battle from a battle state: started, then, when the state carries
    // a snapshot of a running battle, restored to it. The bytes read, or -1
    // when the state is refused (the battle before stays).
    int32_t restore(const uint8_t* bytes, int32_t count);
    // Why the last restore was refused (a level's name and reason included).
    const std::string& lastError() const { return m_error; }
    // The built-in AI plays both sides from now on, seeded from the battle's
    // own seed (nothing when there is no battle).
    void letComputerPlay();
    // The built-in AI plays only this side, seeded from the battle's seed;
    // the other side plays by commands.
    void letComputerPlaySide(int32_t side);
    // After restoring a running battle's state: the AI players its snapshot
    // carried think again (a snapshot does not say who thinks).
    void letRestoredComputersPlay();
    // The battle has ended by its own rules (crowns or time).
    bool isFinished() const;
    // Crowns of team 0 or 1.
    int32_t getCrowns(int32_t team) const;
    // The battle released (the game leaves it when the battle ends).
    void clear();
    bool hasBattle() const;
    // Null before the first restore.
    LogicGameBattle* getBattle() const;
    // The running match (null before the first restore).
    kv::Match* getMatch() const;
    void tick();
    int32_t getChecksum() const;
    int32_t getTick() const;
    int32_t getMana(int32_t player) const;
    int32_t getHandCard(int32_t player, int32_t slot) const;

    // Runs a battle command (a spell: type 1) on the battle: its fail code,
    // 1 for another type or a payload that does not decode.
    int32_t executeCommand(int32_t type, const uint8_t* payload, int32_t length, int32_t flags);
    // The payload of a spell of account's: the card at (x, y), aimed there.
    static std::vector<uint8_t> spellPayload(int32_t account, int32_t card, int32_t x, int32_t y);
    // The same with a pull: the sling's anchor and the point it was dragged to.
    static std::vector<uint8_t> spellPayload(int32_t account, int32_t card, int32_t anchorX, int32_t anchorY,
                                             int32_t dragX, int32_t dragY);

private:
    struct Battle;
    std::unique_ptr<Battle> m_side;
    std::string m_error;
};
