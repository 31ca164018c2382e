#pragma once

// A running match over the sample level with a few objects added from an
// inline level description, stepped through the match's own tick. Units
// are ticked by a stand-in of the unit layer that spawns nothing.

#include "battle/components/CompPhysical.h"
#include "battle/files/LevelReader.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/util/Fnv1a.h"
#include "physics/dynamics/b2Body.h"
#include "support/RecordingBattleSounds.h"
#include "support/RecordingUnitSystem.h"
#include "tools/lib/LevelFileWriter.h"
#include "battle/match/MatchFixture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

namespace battletest {


class SampleLevelBattle : public matchtest::MatchTest {
protected:
    void TearDown() override
    {
        MatchTest::TearDown();
        match.setUnitSystem(nullptr);
        kv::BattleConfig::resetDefaults();
    }

    // The match started and past its countdown under the sample rules, the
    // unit entries of the patch ({"type": {member: value}}) replaced member by member.
    void begin(const char* unitPatch = nullptr)
    {
        ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
        uint32_t length = 0;
        std::string error;
        uint8_t* text = f::ResourcePack::readWhole("/logic/settings.json", 4, 0, length, error);
        ASSERT_NE(text, nullptr) << error;
        Json::Value rules;
        Json::Value patch;
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        const char* chars = reinterpret_cast<const char*>(text);
        const bool parsed = reader->parse(chars, chars + length, &rules, &error);
        delete[] text;
        f::ResourcePack::close(4);
        ASSERT_TRUE(parsed) << error;
        if (unitPatch != nullptr) {
            const std::string p = unitPatch;
            ASSERT_TRUE(reader->parse(p.data(), p.data() + p.size(), &patch, &error)) << error;
            for (const std::string& type : patch.getMemberNames()) {
                Json::Value& unit = rules["Units"][static_cast<Json::ArrayIndex>(std::stoi(type))];
                for (const std::string& member : patch[type].getMemberNames()) {
                    unit[member] = patch[type][member];
                }
            }
        }
        const std::string written = Json::writeString(Json::StreamWriterBuilder(), rules);
        ASSERT_TRUE(kv::BattleConfig::load(written.data(), static_cast<int32_t>(written.size())));
        match.setUnitSystem(&units);
        ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
        match.world->setSounds(&sounds);
        for (int i = 0; i < 2000 && match.state != kv::Match::RUNNING; ++i) {
            match.update(0.0f);
        }
        ASSERT_EQ(match.state, kv::Match::RUNNING);
    }

    // The objects of a level description (the level writer's JSON form), read into the match's world.
    void build(const std::string& json)
    {
        kv::LevelSource source;
        std::string error;
        ASSERT_TRUE(kv::LevelFileWriter::parse(json, source, error)) << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(kv::LevelFileWriter::write(source, bytes, error)) << error;
        ASSERT_EQ(kv::readLevel(*match.world, bytes.data(), bytes.size(), nullptr), kv::LEVEL_OK);
        match.attachAllComponents();
    }

    kv::GameObject* object(const char* name) const { return match.world->findObject(name); }

    // The named object made a unit of the match.
    kv::GameObject* enlist(const char* name, int8_t side, int8_t unitType, int8_t level = 0, int32_t health = 100000)
    {
        kv::GameObject* o = object(name);
        EXPECT_NE(o, nullptr) << name;
        if (o == nullptr) {
            return nullptr;
        }
        o->side = side;
        o->unitType = unitType;
        o->level = level;
        o->health = health;
        match.units->units().push_back(o);
        return o;
    }

    static b2Body* body(const kv::GameObject* o)
    {
        return o != nullptr && o->physical != nullptr ? static_cast<kv::CompPhysical*>(o->physical)->getBody()
                                                      : nullptr;
    }

    // Ticks through the match; with a digest, every object's id, health,
    // flags and body state and the match checksum go in after each tick.
    void run(int ticks, Fnv1a64* digest = nullptr)
    {
        for (int t = 0; t < ticks; ++t) {
            match.update(0.0f);
            if (digest == nullptr) {
                continue;
            }
            digest->addInt32(static_cast<int32_t>(match.getChecksum()));
            for (const kv::GameObject* o : match.world->objects()) {
                digest->addInt32(o->id);
                digest->addInt32(o->health);
                digest->addInt32(static_cast<int32_t>(o->flags));
                if (const b2Body* b = body(o)) {
                    for (b2Fixed v : {b->GetPosition().x, b->GetPosition().y, b->GetAngle(), b->GetLinearVelocity().x,
                                      b->GetLinearVelocity().y, b->GetAngularVelocity()}) {
                        digest->addInt32(v.raw());
                    }
                }
            }
        }
    }

    RecordingUnitSystem units;
    RecordingBattleSounds sounds;
};

} // namespace battletest
