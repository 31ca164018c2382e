#pragma once

// A whole battle of the sample data in one game mode: the unit layer, the
// unit prototypes, the recording mode screen and analytics, and a scripted
// human player (player 0) that slings a hand card every 97 ticks when it can
// pay it; its plays come back as confirmed drops 30 ticks later.

#include "battle/common/FixedConvert.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/Match.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/util/Fnv1a.h"
#include "support/HeadlessDataFixture.h"
#include "support/RecordingModeScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {

// One match of the sample data in a game mode with its own unit layer,
// resources, recording screen and analytics, and the scripted human.
struct ModeMatch {
    static int32_t pack(int32_t unit, int32_t level)
    {
        return static_cast<int32_t>((static_cast<uint32_t>(level) << 16) | (static_cast<uint32_t>(unit) & 0xFFFFu));
    }

    // Mode 0 with a bomb parameter is the blast-bombs battle; mode 2 is a
    // battle against the built-in opponent of match.settings (set before).
    int prepare(int mode, uint32_t seed, int challengeParam = -1, int meterItem = -1)
    {
        match.setUnitSystem(&units);
        match.setResources(&resources);
        match.setModeScreen(&screen);
        match.setAnalytics(&analytics);
        match.mode = mode;
        if (mode == 2) {
            match.settings.seedOverride = static_cast<int32_t>(seed);
        }
        match.start(false, mode != 2);
        match.setOptions(2, seed, mode, challengeParam, 0, meterItem);
        const kv::Match::PlayerLevelRecord levels[2] = {{3, nullptr}, {3, nullptr}};
        match.setPlayerLevels(levels, 2);
        match.setDecks(&decks[0][0], 2);
        return match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60);
    }

    // The scripted human's play of this tick, when there is one.
    void playHuman()
    {
        if (match.state != kv::Match::RUNNING && match.state != kv::Match::SERVER_RESULT) {
            return;
        }
        if (match.tick % 97 != 0) {
            return;
        }
        const kv::MatchPlayer& me = match.players[0];
        const int32_t unit = me.deck.hand[humanTurns++ % 4];
        if (unit < 0 || me.getManaState(unit, match.getBonusManaPerTick()) != 2) {
            return;
        }
        // A card whose stock is spent stays in its slot greyed out.
        const kv::MatchDeck::Card* card = me.deck.findCard(unit);
        if (card != nullptr && card->usesLeft == 0) {
            return;
        }
        kv::AimWindow w;
        w.anchorX = kv::fixed(match.world->settings().getFloat(16));
        w.anchorY = kv::fixed(kv::BattleConfig::getSlingBottomY()) + 3 * 65536;
        w.dragX = w.anchorX - 3 * 65536;
        w.dragY = w.anchorY - 65536;
        if (!match.updateAimWindow(0, unit, w, 0) || match.playCard(0, unit, 0) != 0) {
            return;
        }
        const int32_t drop[kv::GameEventAddUnit::WORDS] = {0, unit, -1, w.anchorX, w.anchorY, w.dragX, w.dragY};
        match.events.add(new kv::GameEventAddUnit(match.tick + 30, drop));
        ++humanPlays;
    }

    // One update with this tick's inputs; the checksum after it.
    uint32_t step(bool human)
    {
        match.events.deliver(match, match.tick);
        if (match.mode != 2 && match.state == kv::Match::RUNNING) {
            match.setServerResult(match.tick);
        }
        if (human) {
            playHuman();
        }
        match.update(1.0f / 60.0f);
        if (match.state == kv::Match::ENDED_LOCALLY) {
            match.setServerResult(match.tick);
            match.endMatch();
        }
        return match.getChecksum();
    }

    // Plays until the battle finishes or maxTicks; the digest of every
    // update's checksum. With human false only the opponent and the mode act.
    uint64_t play(int32_t maxTicks, bool human = true, std::vector<uint32_t>* checksums = nullptr)
    {
        Fnv1a64 digest;
        while (match.state != kv::Match::FINISHED && match.tick < maxTicks) {
            const uint32_t checksum = step(human);
            digest.addInt32(static_cast<int32_t>(checksum));
            if (checksums != nullptr) {
                checksums->push_back(checksum);
            }
        }
        return digest.value();
    }

    int32_t decks[2][8] = {{pack(0, 1), pack(1, 1), pack(2, 1), pack(3, 1), pack(4, 1), pack(5, 1), pack(6, 1),
                            pack(7, 1)},
                           {pack(8, 1), pack(9, 1), pack(10, 1), pack(11, 1), pack(12, 1), pack(13, 1), pack(14, 1),
                            pack(15, 1)}};
    // The screen and analytics outlive the match, which reports to them until it stops.
    kv::UnitLayer units;
    kv::CatalogueResources resources;
    RecordingModeScreen screen{&match};
    RecordingModeAnalytics analytics;
    kv::Match match;
    int humanPlays = 0;
    int humanTurns = 0;
};

class ModeBattle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        headlessdata::load();
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
    }
    static void TearDownTestSuite()
    {
        kv::Localization::clear();
        headlessdata::release();
    }
    void TearDown() override { match.stop(); }

    static int32_t pack(int32_t unit, int32_t level) { return ModeMatch::pack(unit, level); }
    int prepare(int mode, uint32_t seed, int challengeParam = -1, int meterItem = -1)
    {
        return m_main.prepare(mode, seed, challengeParam, meterItem);
    }
    uint64_t play(int32_t maxTicks, bool human = true, std::vector<uint32_t>* checksums = nullptr)
    {
        return m_main.play(maxTicks, human, checksums);
    }
    // Updates until the match tick reaches t (or the battle finishes).
    void playTo(int32_t t, bool human = false) { m_main.play(t, human); }

private:
    ModeMatch m_main;

protected:
    int32_t (&decks)[2][8] = m_main.decks;
    kv::UnitLayer& units = m_main.units;
    RecordingModeScreen& screen = m_main.screen;
    RecordingModeAnalytics& analytics = m_main.analytics;
    kv::Match& match = m_main.match;
    int& humanPlays = m_main.humanPlays;
};

} // namespace battletest
