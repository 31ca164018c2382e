#include "logic/LogicRealtimeListener.h"

#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A level that overrides only what the base leaves abstract.
class PlainLevel : public LogicRealtimeListener {
public:
    LogicAvatarModifier* getAvatarModifier() override { return nullptr; }
};

// A level that counts its destruction, to show the link is never deleted.
class CountedLevel : public PlainLevel {
public:
    explicit CountedLevel(int32_t& destroyed) : m_destroyed(destroyed) {}
    ~CountedLevel() override { ++m_destroyed; }

private:
    int32_t& m_destroyed;
};

// A battle-like level overriding a few slots, called through the base.
class BattleLevel : public PlainLevel {
public:
    void tick() override { ++m_ticks; }
    int32_t getChecksum() override { return m_ticks * 3; }
    int32_t getLogicType() override { return LOGIC_TYPE_BATTLE; }

    int32_t m_ticks = 0;
};

} // namespace

TEST(LogicRealtimeListener, BaseBehaviourOfALevelThatOverridesNothing)
{
    PlainLevel level;
    EXPECT_EQ(level.getChecksum(), 12345678);
    EXPECT_EQ(level.getLogicType(), 1);
    EXPECT_EQ(level.getAvatar(), nullptr);
    EXPECT_EQ(level.getRealtimeListener(), nullptr);

    // The no-op slots change nothing and write nothing.
    ByteStream stream(16);
    const int32_t before = stream.getLength();
    EXPECT_EQ(level.writeState(stream, nullptr), 0);
    EXPECT_EQ(stream.getLength(), before);
    level.readState(stream, true);
    level.readState(stream, false);
    EXPECT_EQ(stream.getOffset(), 0);
    level.tick();
    level.setAvatar(nullptr);
    level.refreshCollectionStats();
    level.fastForward(3600, -1);
    EXPECT_EQ(level.getChecksum(), 12345678);
    EXPECT_EQ(level.getAvatar(), nullptr);

    PlainLevel other;
    level.setRealtimeListener(&other);
    EXPECT_EQ(level.getRealtimeListener(), &other);
    level.setRealtimeListener(&level);
    EXPECT_EQ(level.getRealtimeListener(), &level);
    level.setRealtimeListener(nullptr);
    EXPECT_EQ(level.getRealtimeListener(), nullptr);
}

TEST(LogicRealtimeListener, LinkIsNotOwned)
{
    int32_t destroyed = 0;
    auto* linked = new CountedLevel(destroyed);
    {
        auto* level = new CountedLevel(destroyed);
        level->setRealtimeListener(linked);
        level->destruct();
        EXPECT_EQ(level->getRealtimeListener(), nullptr);
        EXPECT_EQ(destroyed, 0);
        // Deleting a linked level through the base leaves the other alive.
        level->setRealtimeListener(linked);
        LogicRealtimeListener* base = level;
        delete base;
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(linked->getChecksum(), 12345678);
    delete linked;
    EXPECT_EQ(destroyed, 2);
}

TEST(LogicRealtimeListener, OverridesAreReachedThroughTheBase)
{
    BattleLevel battle;
    LogicRealtimeListener& level = battle;
    level.tick();
    level.tick();
    EXPECT_EQ(level.getChecksum(), 6);
    EXPECT_EQ(level.getLogicType(), LogicRealtimeListener::LOGIC_TYPE_BATTLE);
    EXPECT_EQ(level.getAvatarModifier(), nullptr);
}
