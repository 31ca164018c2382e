// The battle logic driving the real match: a sector state made by our own
// encoder feeds options, decks and player data, starts the battle, and the
// match's checksum advances tick by tick.
#include "support/HeadlessDataFixture.h"
#include "support/StaticDataFixture.h"
#include "support/logic/BattleStateFixture.h"

#include "battle/match/Match.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "logic/battle/KorvaneNativeLogic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using battletest::OwnedBattle;

// Puts a real match behind the battle logic. SetUp wires the match to its units and resources,
// starts it and publishes it as the current match, and each test then reads a battle state that
// feeds it.
class KorvaneNativeLogicTest : public HeadlessDataTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        m_match.setUnitSystem(&m_units);
        m_match.setResources(&m_resources);
        m_match.start(false, true);
        // The current match is a static setting shared by the whole process, so it is set only
        // once the match is wired and started.
        kv::KorvaneNativeLogic::setCurrentMatch(&m_match);
    }
    // Clears the shared pointer before the fixture's match is destroyed, so nothing later can
    // reach a dead object through it.
    void TearDown() override { kv::KorvaneNativeLogic::setCurrentMatch(nullptr); }

    // The same set-up for the tests of this fixture: a fixed seed of 77 and accounts 1 and 2 in
    // slots 0 and 1. Runs can be compared with each other because they start from equal input.
    static battletest::BattleSetUp sampleSetUp()
    {
        battletest::BattleSetUp setUp;
        setUp.seed = 77;
        setUp.players[0].account = 1;
        setUp.players[0].marker = 1;
        setUp.players[1].account = 2;
        for (int32_t i = 0; i < 8; ++i) {
            // Gives the second player cards 8 to 15.
            setUp.players[1].cards[i] = 8 + i;
        }
        for (battletest::PlayerSetUp& player : setUp.players) {
            player.cardLevel = 0;
        }
        return setUp;
    }

    // Declared first: the match calls its unit layer until it is gone.
    kv::UnitLayer m_units;
    kv::CatalogueResources m_resources;
    kv::Match m_match;
};

struct PlayedBattle {
    // One entry per tick, so entry t is the checksum right after the tick with loop index t.
    std::vector<int32_t> checksums;
    int32_t state = 0;
    int32_t mana = 0;
};

TEST_F(KorvaneNativeLogicTest, SectorStateStartsTheMatchAndChecksumsAdvance)
{
    bool ok = false;
    // Reading the encoded state is what feeds the match. The checks that follow look at m_match
    // before a single tick has run.
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(sampleSetUp()), true, 2, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m_match.state, kv::Match::COUNTDOWN);
    EXPECT_EQ(m_match.seed, 77u);
    EXPECT_EQ(m_match.settings.playerCount, 2);
    EXPECT_EQ(m_match.players[1].level, 4); // level 5 from the avatar, one less in the match
    std::vector<int32_t> checksums;
    for (int32_t t = 0; t < 400; ++t) {
        // One battle tick moves the match by one tick, which is why the match stands at 400 after
        // the loop.
        battle->tick();
        checksums.push_back(battle->getChecksum());
    }
    // The step result carries the match state. The countdown seen above has given way to the
    // running battle by now.
    EXPECT_EQ(battle->getStepResult(), kv::Match::RUNNING);
    EXPECT_EQ(m_match.tick, 400);
    // The checksum follows the match, and moves once the battle runs.
    EXPECT_EQ(checksums.back(), static_cast<int32_t>(m_match.getChecksum()));
    EXPECT_NE(checksums.front(), checksums.back());

    // The result channel reports the even battle and its tick.
    int32_t size = 0;
    // getBytes takes the address of a pointer, so the logic is held in a local variable first.
    Zenthar::NativeLogic* native = battle->getNativeLogic();
    uint8_t* result = Zenthar::NativeLogic::getBytes(&native, kv::KorvaneNativeLogic::CHANNEL_RESULT, &size);
    // Four 32-bit words. The copy below reads exactly 16 bytes, so a different size has to end the
    // test here.
    ASSERT_EQ(size, 16);
    int32_t words[4];
    std::memcpy(words, result, 16);
    // The buffer from getBytes belongs to the caller and is an array, hence delete[].
    delete[] result;
    // -1 in the first word stands for an even battle, and the last word is the match tick.
    EXPECT_EQ(words[0], -1);
    EXPECT_EQ(words[3], m_match.tick);
}

TEST_F(KorvaneNativeLogicTest, SpellCommandReachesTheMatchAndRunsRepeat)
{
    auto play = [this](bool withSpell) {
        // The match is shared by the runs, and SetUp or an earlier run has left it started.
        // Stopping and starting it gives each run the same beginning; otherwise the checksums
        // could not be compared.
        m_match.stop();
        m_match.start(false, true);
        OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(sampleSetUp()), true, 2);
        PlayedBattle played;
        for (int32_t t = 0; t < 700; ++t) {
            // The spell is played before tick index 600 runs, so entries 0 to 599 come from an
            // untouched battle.
            if (withSpell && t == 600) {
                // The first card of player 1's hand, level -1: the deck's level.
                const int32_t values[6] = {m_match.players[1].deck.hand[0], -1, 0, 0, 0, 0};
                // A negative id would mean the hand slot holds no card to play.
                EXPECT_GE(values[0], 0);
                // Account 2 is the second player, the owner of the hand read above.
                EXPECT_EQ(battle->doSpell(LogicLong(0, 2), values), 0);
                played.mana = m_match.players[1].mana;
            }
            battle->tick();
            played.checksums.push_back(battle->getChecksum());
        }
        played.state = m_match.state;
        return played;
    };
    const PlayedBattle quiet = play(false);
    const PlayedBattle again = play(false);
    const PlayedBattle spelled = play(true);
    // Equal input must give equal checksums on each tick. This also makes the next comparison
    // meaningful, as the spell is then the only difference.
    EXPECT_EQ(quiet.checksums, again.checksums);
    EXPECT_NE(spelled.checksums, quiet.checksums);
    // The runs may differ only from the moment of the spell, so the first 600 entries must still
    // match.
    EXPECT_EQ(std::vector<int32_t>(spelled.checksums.begin(), spelled.checksums.begin() + 600),
              std::vector<int32_t>(quiet.checksums.begin(), quiet.checksums.begin() + 600));
}

TEST_F(KorvaneNativeLogicTest, SuggestionsAndStatisticsLeaveTheBattleAsItIs)
{
    using Channel = kv::KorvaneNativeLogic::Channel;
    static const Channel kSuggestions[] = {Channel::CHANNEL_SUGGESTION_0, Channel::CHANNEL_SUGGESTION_1,
                                           Channel::CHANNEL_SUGGESTION_2, Channel::CHANNEL_SUGGESTION_3};
    // What one run leaves behind for comparison. The kinds list stays empty in the run that asks
    // nothing.
    struct Asked {
        std::vector<int32_t> checksums;
        std::vector<int32_t> kinds; // first word of every suggestion
        std::vector<int32_t> statistics;
    };
    auto play = [this](bool ask) {
        m_match.stop();
        m_match.start(false, true);
        OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(sampleSetUp()), true, 2);
        Zenthar::NativeLogic* native = battle->getNativeLogic();
        Asked asked;
        for (int32_t t = 0; t < 2400; ++t) {
            // With ask false the loop body never runs. Otherwise each tick puts three rounds of
            // questions to four channels, 12 requests in all, so repeated questions within a tick
            // are covered too.
            for (int32_t query = 0; ask && query < 3; ++query) {
                for (Channel channel : kSuggestions) {
                    int32_t size = 0;
                    std::unique_ptr<uint8_t[]> bytes(Zenthar::NativeLogic::getBytes(&native, channel, &size));
                    EXPECT_EQ(size, kv::KorvaneNativeLogic::SUGGESTION_BYTES);
                    // Records the failure and moves on, because the copy below would read from a
                    // null pointer.
                    if (bytes == nullptr) {
                        ADD_FAILURE() << "no suggestion on " << channel;
                        continue;
                    }
                    int32_t words[7];
                    std::memcpy(words, bytes.get(), sizeof(words));
                    // Only the first of the seven copied words is kept, since it tells the kind of
                    // suggestion.
                    asked.kinds.push_back(words[0]);
                }
            }
            // The tick comes after the questions, so any trace they left in the battle would show
            // in this or a later checksum.
            battle->tick();
            asked.checksums.push_back(battle->getChecksum());
        }
        int32_t size = 0;
        std::unique_ptr<uint8_t[]> stats(
            Zenthar::NativeLogic::getBytes(&native, Channel::CHANNEL_STATISTICS, &size));
        EXPECT_EQ(size, 196);
        if (stats != nullptr) {
            // 196 bytes are 49 words of four bytes.
            asked.statistics.resize(49);
            std::memcpy(asked.statistics.data(), stats.get(), 196);
        }
        return asked;
    };
    const Asked quiet = play(false);
    const Asked asked = play(true);
    EXPECT_EQ(asked.checksums, quiet.checksums);
    EXPECT_EQ(asked.statistics, quiet.statistics);
    // Seen after the asking run: the battle was still going after 2400 ticks, so the last
    // questions were put to a live match.
    EXPECT_EQ(m_match.state, kv::Match::RUNNING);
    // Every answer is one of the four kinds, and the advisers did suggest cards.
    int32_t cards = 0;
    for (int32_t kind : asked.kinds) {
        EXPECT_TRUE(kind == -1 || kind == 10 || kind == 20 || (kind >= 0 && kind < 4)) << kind;
        // Kinds 0 to 3 and 20 count as card suggestions, while -1 and 10 do not. The conditional
        // applies to the whole || expression, so each answer adds at most 1.
        cards += kind == 20 || (kind >= 0 && kind < 4) ? 1 : 0;
    }
    EXPECT_GT(cards, 0);
}

TEST_F(KorvaneNativeLogicTest, SnapshotRestoresTheBattleTickForTick)
{
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(sampleSetUp()), true, 2);
    // The same set-up is already running at tick 400 in the first test, so 450 lies past the
    // countdown.
    for (int32_t t = 0; t < 450; ++t) {
        battle->tick();
    }
    Zenthar::NativeLogic* native = battle->getNativeLogic();
    // Without a size query first there is no snapshot to read.
    uint8_t probe[16];
    // getBytes, used below, asks for the size itself. A direct getValue without that step must
    // fail.
    EXPECT_FALSE(native->getValue(kv::KorvaneNativeLogic::CHANNEL_SNAPSHOT, probe, sizeof(probe)));
    int32_t size = 0;
    std::unique_ptr<uint8_t[]> first(
        Zenthar::NativeLogic::getBytes(&native, kv::KorvaneNativeLogic::CHANNEL_SNAPSHOT, &size));
    ASSERT_NE(first, nullptr);
    int32_t again = 0;
    // A second snapshot with no tick in between must be identical, which shows that taking one
    // does not disturb the battle.
    std::unique_ptr<uint8_t[]> second(
        Zenthar::NativeLogic::getBytes(&native, kv::KorvaneNativeLogic::CHANNEL_SNAPSHOT, &again));
    // memcmp reads size bytes from both buffers, so the sizes have to agree before it runs.
    ASSERT_EQ(again, size);
    EXPECT_EQ(std::memcmp(first.get(), second.get(), static_cast<size_t>(size)), 0);

    std::vector<int32_t> played;
    for (int32_t t = 0; t < 120; ++t) {
        battle->tick();
        played.push_back(battle->getChecksum());
    }
    // 0 means the snapshot was accepted. The match is at tick 570 here and goes back to 450.
    EXPECT_EQ(native->setValue(kv::KorvaneNativeLogic::CHANNEL_RESTORE, Zenthar::NativeLogic::TYPE_UNKNOWN,
                               first.get(), size),
              0);
    EXPECT_EQ(m_match.tick, 450);
    std::vector<int32_t> replayed;
    for (int32_t t = 0; t < 120; ++t) {
        battle->tick();
        replayed.push_back(battle->getChecksum());
    }
    EXPECT_EQ(replayed, played);
    // A damaged snapshot is refused with its code and leaves the battle as it is.
    first[size / 2] ^= 0x5A;
    // Tick 570 again after the replay. A refused restore has to leave it there, while an accepted
    // one would bring back 450.
    const int32_t tick = m_match.tick;
    EXPECT_NE(native->setValue(kv::KorvaneNativeLogic::CHANNEL_RESTORE, Zenthar::NativeLogic::TYPE_UNKNOWN,
                               first.get(), size),
              0);
    EXPECT_EQ(m_match.tick, tick);
}

// The battle's written state ends with its snapshot; reading that state
// back (the session's revert point) restores the battle instead of
// replaying the snapshot's bytes as recorded events.
TEST_F(KorvaneNativeLogicTest, WrittenStateReadBackRevertsTheBattle)
{
    OwnedBattle battle = battletest::readSetUp(battletest::encodeSetUp(sampleSetUp()), true, 2);
    for (int32_t t = 0; t < 450; ++t) {
        battle->tick();
    }
    // Captures the battle by reference, so each call writes the state of that moment. The write
    // offset gives the number of bytes produced.
    auto written = [&battle] {
        ByteStream out(64);
        battle->writeState(out, nullptr);
        return std::vector<uint8_t>(out.getByteArray(), out.getByteArray() + out.getOffset());
    };
    const std::vector<uint8_t> state = written();
    std::vector<int32_t> played;
    for (int32_t t = 0; t < 120; ++t) {
        battle->tick();
        played.push_back(battle->getChecksum());
    }

    ByteStream in(state.data(), static_cast<int32_t>(state.size()));
    // The battle has run on to tick 570 by now. Reading the earlier state into the same object
    // takes it back to 450.
    battle->readState(in, false);
    ASSERT_FALSE(in.hasReadError());
    // The whole record must be consumed, including the snapshot at its end.
    EXPECT_EQ(in.getOffset(), static_cast<int32_t>(state.size()));
    EXPECT_EQ(m_match.tick, 450);
    // Written again it is the same record, so a full read's checksum check holds.
    EXPECT_EQ(written(), state);
    std::vector<int32_t> replayed;
    for (int32_t t = 0; t < 120; ++t) {
        battle->tick();
        replayed.push_back(battle->getChecksum());
    }
    // Equal checksums over 120 ticks show that the restored battle also continues the same way,
    // beyond standing at the same tick.
    EXPECT_EQ(replayed, played);
}

TEST(KorvaneNativeLogicChannels, WithoutAMatchOnlyTheProbesAnswer)
{
    // Uses no fixture, so it clears the shared match itself. With no factory set either, create
    // still yields an object, which is cast to KorvaneNativeLogic below.
    kv::KorvaneNativeLogic::setCurrentMatch(nullptr);
    Zenthar::NativeLogic::setFactory(nullptr);
    Zenthar::NativeLogic* cell = nullptr;
    Zenthar::NativeLogic::create(&cell);
    ASSERT_NE(cell, nullptr);
    int32_t size = 0;
    uint8_t* probe = Zenthar::NativeLogic::getBytes(&cell, 0, &size);
    ASSERT_EQ(size, 4);
    int32_t value = 0;
    std::memcpy(&value, probe, 4);
    delete[] probe;
    EXPECT_EQ(value, kv::KorvaneNativeLogic::PROBE_VALUE);
    // Zero-filled, so the text is terminated even if only its characters are written.
    char text[32] = {};
    ASSERT_TRUE(cell->getValue(1, text, sizeof(text)));
    EXPECT_EQ(std::string(text), "Testing " + std::to_string(static_cast<kv::KorvaneNativeLogic*>(cell)->getInstance()));
    EXPECT_EQ(cell->getValueType(2), Zenthar::NativeLogic::TYPE_INT_ARRAY);
    // These channels give a null buffer while no match is set, so there is nothing to free in the
    // loop.
    for (int32_t channel : {102, 103, 108, 109, 110, 115, 999}) {
        EXPECT_EQ(Zenthar::NativeLogic::getBytes(&cell, channel, &size), nullptr) << channel;
    }
    // Writing, stepping and reading the checksum return 0 without a match and do not fail.
    EXPECT_EQ(Zenthar::NativeLogic::setInt(&cell, 100, 1), 0);
    EXPECT_EQ(Zenthar::NativeLogic::step(&cell), 0);
    EXPECT_EQ(Zenthar::NativeLogic::getChecksum(&cell), 0);
    Zenthar::NativeLogic::destroy(&cell);
    EXPECT_EQ(cell, nullptr);
    // destroy has set the cell to null, and stepping a null cell gives 0 too.
    EXPECT_EQ(Zenthar::NativeLogic::step(&cell), 0);
}

} // namespace
