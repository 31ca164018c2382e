/*
 * Wraps one battle of the game's own logic so that the server can run it without a client. The
 * setUpRecord functions write a starting state as bytes, and restore turns such bytes into a live
 * battle; ticks, commands, computer players and queries then work on it. Until a restore has
 * succeeded, and again after clear, there is no battle: actions do nothing or refuse, and queries
 * return a neutral value.
 */
#include "server/PeerMatch.h"

#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/match/Match.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/KorvaneNativeLogic.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/battle/LogicDoSpellCommand.h"
#include "codec/ByteStream.h"

// Holds everything one battle needs, so that a restore can build it apart and swap it in whole.
// Members are destroyed in reverse order, the battle first.
struct PeerMatch::Battle {
    struct BattleDeleter {
        void operator()(LogicGameBattle* battle) const
        {
            // The battle has a teardown step of its own that must run before the memory is freed.
            battle->destruct();
            delete battle;
        }
    };

    // In this order: the match calls its unit layer until it is gone, and
    // the battle's native logic calls the match.
    kv::UnitLayer units;
    kv::CatalogueResources resources;
    kv::Match match;
    std::unique_ptr<LogicGameBattle, BattleDeleter> battle;
};

PeerMatch::PeerMatch() = default;

PeerMatch::~PeerMatch() = default;

std::vector<uint8_t> PeerMatch::setUpRecord(int32_t seed)
{
    return setUpRecordFor(seed, LOCAL_ACCOUNT, OPPONENT_ACCOUNT);
}

// Null decks ask for the default cards chosen in setUpRecordForSides.
std::vector<uint8_t> PeerMatch::setUpRecordFor(int32_t seed, int32_t accountA, int32_t accountB)
{
    return setUpRecordWithDecks(seed, accountA, accountB, nullptr, nullptr);
}

std::vector<uint8_t> PeerMatch::setUpRecordWithDecks(int32_t seed, int32_t accountA, int32_t accountB,
                                                     const int32_t* deckA, const int32_t* deckB, int32_t level)
{
    Side sides[2];
    sides[0].account = accountA;
    sides[0].deck = deckA;
    sides[1].account = accountB;
    sides[1].deck = deckB;
    return setUpRecordForSides(seed, sides, level);
}

// Writes the fields in the order in which restore's readState takes them: both avatars, both
// decks, then the battle's settings and an empty snapshot. The format has no names or tags here,
// so a field added, dropped or moved shifts everything after it.
std::vector<uint8_t> PeerMatch::setUpRecordForSides(int32_t seed, const Side sides[2], int32_t level)
{
    ByteStream stream(256);
    stream.writeVInt(2);
    for (int32_t player = 0; player < 2; ++player) {
        std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
        avatar->setAccountId(LogicLong(0, sides[player].account));
        avatar->setExpLevel(sides[player].expLevel);
        avatar->setScore(sides[player].score);
        avatar->updateArena();
        if (!sides[player].name.empty())
            avatar->setName(String(sides[player].name.c_str()));
        // A clan low id of 0 means no clan; its name and badge are then ignored.
        if (sides[player].clanLow != 0) {
            avatar->setAllianceId(new LogicLong(0, sides[player].clanLow));
            avatar->setAllianceName(String(sides[player].clanName.c_str()));
            avatar->setAllianceBadge(sides[player].badge);
        }
        avatar->encode(stream);
    }
    for (int32_t player = 0; player < 2; ++player) {
        int32_t ids[LogicSpellDeck::SIZE];
        for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot)
            ids[slot] = sides[player].deck != nullptr ? sides[player].deck[slot] : player * LogicSpellDeck::SIZE + slot;
        std::unique_ptr<LogicSpellDeck> deck(LogicSpellDeck::createFromIds(ids));
        for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
            if (LogicSpell* spell = deck->getSpell(slot))
                spell->setScore(10);
        }
        stream.writeInt8(2); // a visible deck
        deck->encodeCompact(stream);
        deck->clear();
    }
    stream.writeVInt(level);
    stream.writeInt(seed);
    stream.writeBoolean(false); // tournament
    stream.writeBoolean(false);
    stream.writeVInt(-1);   // no special challenge
    stream.writeBoolean(false);
    stream.writeVInt(300);
    stream.writeVInt(300);
    static const uint8_t kNoSnapshot[1] = {0};
    // A length of 0 marks a battle that has not begun; restore then skips its snapshot step.
    stream.writeBytes(kNoSnapshot, 0);
    // Copies only the bytes written, up to the offset, before the stream goes away.
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
}

// Returns the number of bytes read, or -1. The new battle is built in a local and replaces the old
// one only at the end, so a failed restore leaves the battle that was there running.
int32_t PeerMatch::restore(const uint8_t* bytes, int32_t count)
{
    m_error.clear();
    if (bytes == nullptr || count <= 0) {
        m_error = "no battle state";
        return -1;
    }
    auto side = std::make_unique<Battle>();
    // The match gets its units and resources before it starts and before the state is read into
    // it.
    side->match.setUnitSystem(&side->units);
    side->match.setResources(&side->resources);
    side->match.start(false, true);
    // The native logic binds this thread's current match when it is made.
    kv::Match* before = kv::KorvaneNativeLogic::getCurrentMatch();
    kv::KorvaneNativeLogic::setCurrentMatch(&side->match);
    side->battle.reset(new LogicGameBattle(2, false));
    // Put back at once, so that another match in use on this thread stays the current one.
    kv::KorvaneNativeLogic::setCurrentMatch(before);
    ByteStream stream(bytes, count);
    side->battle->readState(stream, true);
    if (stream.hasReadError()) {
        m_error = side->match.prepareError().empty() ? "the battle state does not read" : side->match.prepareError();
        return -1;
    }
    // The state's snapshot (empty at the start) carries a running battle.
    auto* native = dynamic_cast<kv::KorvaneNativeLogic*>(side->battle->getNativeLogic());
    if (native == nullptr)
        return -1;
    const std::vector<uint8_t>& snapshot = native->getHolder().recording;
    // A running battle's state carries a snapshot, which is handed to the native logic only after
    // the plain state has been read. If it is refused, the whole restore fails.
    if (!snapshot.empty() &&
        native->setValue(kv::KorvaneNativeLogic::CHANNEL_RESTORE, Zenthar::NativeLogic::TYPE_UNKNOWN,
                         snapshot.data(), static_cast<int32_t>(snapshot.size())) != 0)
        return -1;
    m_side = std::move(side);
    return stream.getOffset();
}

// Gives both sides a computer player. Call it after a successful restore, since a later restore
// brings in a new match without these players.
void PeerMatch::letComputerPlay()
{
    if (!m_side)
        return;
    // Seeded from the battle, as the headless series seeds them: the server
    // and every client that restores the same state play the same battle.
    kv::Match& match = m_side->match;
    match.aiPlaysAll = true;
    for (int side = 0; side < 2; ++side) {
        // The side is mixed in so that the two do not draw the same random numbers: a match seed
        // of 7 gives 218 for side 0 and 219 for side 1.
        const uint32_t seed = match.seed * 31u + static_cast<uint32_t>(side) + 1u;
        kv::AiPlayer* ai = kv::createAiPlayer(match, side, 0, 0, 0, seed, -1);
        ai->random.setSeed(seed);
        ai->mode = 7;
        // Frees a player set earlier, so calling this again replaces the players instead of
        // leaking them.
        delete match.aiPlayers[side];
        match.aiPlayers[side] = ai;
    }
}

// Uses the same seed formula as letComputerPlay, so a side gets the same seed whether it is set
// alone or with the other. The other side's player is left as it is, and a side other than 0 or 1
// is ignored.
void PeerMatch::letComputerPlaySide(int32_t side)
{
    if (!m_side || side < 0 || side > 1)
        return;
    kv::Match& match = m_side->match;
    match.aiPlaysAll = true;
    const uint32_t seed = match.seed * 31u + static_cast<uint32_t>(side) + 1u;
    kv::AiPlayer* ai = kv::createAiPlayer(match, side, 0, 0, 0, seed, -1);
    ai->random.setSeed(seed);
    ai->mode = 7;
    delete match.aiPlayers[side];
    match.aiPlayers[side] = ai;
}

// For a battle restored from a snapshot that already has computer players: it creates none, but
// turns the flag on if at least one slot is filled. A flag already on stays on.
void PeerMatch::letRestoredComputersPlay()
{
    if (!m_side)
        return;
    kv::Match& match = m_side->match;
    for (const kv::AiPlayer* ai : match.aiPlayers)
        match.aiPlaysAll = match.aiPlaysAll || ai != nullptr;
}

bool PeerMatch::isFinished() const
{
    // A player's battle that ended by its rules waits in "ended locally" for
    // the server's result: here, the server's own side, that is its end.
    return m_side && (m_side->match.state == kv::Match::FINISHED || m_side->match.state == kv::Match::ENDED_LOCALLY);
}

int32_t PeerMatch::getCrowns(int32_t team) const
{
    return m_side && (team == 0 || team == 1) ? m_side->match.teams[team].score : 0;
}

// Ends the battle and frees it; pointers from getBattle and getMatch dangle afterwards, as they do
// after the next successful restore.
void PeerMatch::clear()
{
    m_side.reset();
}

bool PeerMatch::hasBattle() const
{
    return m_side != nullptr;
}

LogicGameBattle* PeerMatch::getBattle() const
{
    return m_side ? m_side->battle.get() : nullptr;
}

kv::Match* PeerMatch::getMatch() const
{
    return m_side ? &m_side->match : nullptr;
}

void PeerMatch::tick()
{
    if (m_side)
        m_side->battle->tick();
}

// Two sides that restored the same state can compare this after the same number of ticks to find
// out whether they still agree. It is 0 without a battle.
int32_t PeerMatch::getChecksum() const
{
    return m_side ? m_side->battle->getChecksum() : 0;
}

int32_t PeerMatch::getTick() const
{
    return m_side ? m_side->match.tick : 0;
}

int32_t PeerMatch::getMana(int32_t player) const
{
    return m_side && player >= 0 && player < kv::Match::MAX_PLAYERS ? m_side->match.players[player].mana : 0;
}

// Slots run from 0 to 3; -1 stands for a bad player or slot, or no battle.
int32_t PeerMatch::getHandCard(int32_t player, int32_t slot) const
{
    if (!m_side || player < 0 || player >= kv::Match::MAX_PLAYERS || slot < 0 || slot >= 4)
        return -1;
    return m_side->match.players[player].deck.hand[slot];
}

// Accepts only the spell command and returns 1 for what it refuses before the battle is touched:
// no battle, another type, an empty payload or one that does not decode. Otherwise the result is
// the command's own.
int32_t PeerMatch::executeCommand(int32_t type, const uint8_t* payload, int32_t length, int32_t flags)
{
    if (!m_side || type != SPELL_COMMAND_TYPE || payload == nullptr || length <= 0)
        return 1;
    LogicDoSpellCommand command;
    ByteStream stream(payload, length);
    if (!command.decodeChecked(stream))
        return 1;
    return command.execute(m_side->battle.get(), flags);
}

// A card played without dragging: anchor and drag point are the same.
std::vector<uint8_t> PeerMatch::spellPayload(int32_t account, int32_t card, int32_t x, int32_t y)
{
    return spellPayload(account, card, x, y, x, y);
}

// Writes the bytes that executeCommand decodes, so a script can play a card as a client's command
// would. No battle is needed, and whether the card can be played is not checked here.
std::vector<uint8_t> PeerMatch::spellPayload(int32_t account, int32_t card, int32_t anchorX, int32_t anchorY,
                                             int32_t dragX, int32_t dragY)
{
    LogicDoSpellCommand command;
    command.setExecutorAccountId(LogicLong(0, account));
    command.setSpell(card, -1, anchorX, anchorY, dragX, dragY);
    ByteStream stream(32);
    command.encode(stream);
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
}
