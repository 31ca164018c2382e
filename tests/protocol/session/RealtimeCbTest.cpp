/*
 * Drives one RealtimeCb directly, without a running session, and checks what it does to a stream,
 * to the avatar and to the registered game callbacks. The fixture wires a collecting log and a
 * counting avatar listener around it; the tests then install the callbacks they need and compare
 * what these received with exact values. Services and callbacks are set for the whole process, so
 * TearDown puts them back before the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"

namespace {

class RealtimeCbLog : public Zenthar::SessionLog {
public:
    void write(Zenthar::SessionLogLevel, const String& text) override { lines.emplace_back(text.c_str()); }
    std::vector<std::string> lines;
};

class CountingAvatarListener : public LogicAvatarChangeListener {
public:
    void diamondsAdded(int32_t diamonds, int32_t) override { added.push_back(diamonds); }
    std::vector<int32_t> added;
};

class RealtimeCbTest : public testing::Test {
protected:
    void SetUp() override
    {
        Zenthar::SessionServices services;
        services.log = &log;
        Zenthar::setServices(services);
        listener = new CountingAvatarListener(); // the avatar owns it
        avatar.setChangeListener(listener);
        callback.setAvatar(&avatar);
    }
    void TearDown() override
    {
        // Callbacks installed by a test capture its locals by reference, so they must be gone once
        // the test body has returned.
        Zenthar::clearCallbacks();
        Zenthar::setBattle(nullptr);
        Zenthar::setServices(Zenthar::SessionServices());
    }

    RealtimeCbLog log;
    LogicClientAvatar avatar;
    CountingAvatarListener* listener = nullptr;
    Zenthar::RealtimeCb callback;
};

TEST_F(RealtimeCbTest, WithoutTheGamesCallbacksNothingRunsAndTheChecksumIsTheDefault)
{
    callback.tick();
    EXPECT_EQ(callback.getChecksum(), 12345678);
    ByteStream out(8);
    EXPECT_EQ(callback.writeState(out, nullptr), 0);
    EXPECT_EQ(out.getLength(), 0);
    ByteStream in(reinterpret_cast<const uint8_t*>("abc"), 3);
    callback.readState(in, true);
    EXPECT_EQ(in.getOffset(), 0);
    callback.setName(String("Nobody"), 1, 0);
    // Five calls leave exactly three lines in this order, so at least two of them have to stay
    // silent when no callback is set.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR, NO BATTLE SET", "ERROR, NO DECODE FUNC SET",
                                                   "ERROR, NO AVATAR CB!!"}));
    EXPECT_STRNE(avatar.getName().c_str(), "Nobody");
}

TEST_F(RealtimeCbTest, RestoreMovesTheOffsetByWhatTheGameReadAndRefusesAnOverCount)
{
    struct Row {
        int32_t read;
        int32_t offsetAfter;
        bool fails;
    };
    // The stream starts at offset 1 with 4 bytes left. Reading 2 ends at 1 + 2 = 3 and reading 4
    // ends exactly at 5. A count of 5 is over the 4 offered: the offset stops at the end and the
    // error flag is set. A count of -1 also sets the flag but leaves the offset at 1.
    for (const Row& row : {Row{2, 3, false}, Row{4, 5, false}, Row{5, 5, true}, Row{-1, 1, true}}) {
        Zenthar::setRestoreStateCallback([&](const uint8_t* bytes, int32_t count, int32_t flags) {
            EXPECT_EQ(count, 4);
            EXPECT_EQ(bytes[0], 'b');
            EXPECT_EQ(flags, 1);
            return row.read;
        });
        ByteStream stream(reinterpret_cast<const uint8_t*>("abcde"), 5);
        stream.setOffset(1, 0);
        callback.readState(stream, true);
        EXPECT_EQ(stream.getOffset(), row.offsetAfter) << row.read;
        EXPECT_EQ(stream.hasReadError(), row.fails) << row.read;
    }
}

TEST_F(RealtimeCbTest, DiamondsChangeOnTheAvatarButClanAndNameGoToTheGame)
{
    avatar.setDiamonds(50);
    avatar.setFreeDiamonds(40);
    // 50 - 30 leaves 20 diamonds. The free part ends at 20 as well, not at 40 - 30 = 10, so it is
    // held down to the remaining total.
    callback.useDiamonds(0, 30);
    EXPECT_EQ(avatar.getDiamonds(), 20);
    EXPECT_EQ(avatar.getFreeDiamonds(), 20);
    callback.addDiamonds(0, 0);
    EXPECT_TRUE(listener->added.empty());
    callback.addDiamonds(3, 5);
    EXPECT_EQ(avatar.getDiamonds(), 25);
    EXPECT_EQ(listener->added, (std::vector<int32_t>{5}));

    std::vector<std::string> seen;
    Zenthar::setAvatarDataCallback([&](int32_t kind, const void* record, const void*) {
        ASSERT_EQ(kind, 2);
        const auto* clan = static_cast<const Zenthar::AvatarAllianceRecord*>(record);
        seen.push_back(std::string(clan->name) + " " + std::to_string(clan->idHigh) + " " +
                       std::to_string(clan->idLow) + " " + std::to_string(clan->badge) + " " +
                       std::to_string(clan->role));
    });
    Zenthar::setAvatarDirectCallback([&](int32_t code, int32_t a, int32_t b) {
        seen.push_back("direct " + std::to_string(code) + " " + std::to_string(a) + " " + std::to_string(b));
    });
    callback.setAlliance(new LogicLong(4, 9), String("Clan"), 12, 2);
    EXPECT_FALSE(avatar.isInAlliance());
    const LogicLong clan(4, 9);
    callback.leaveAlliance(&clan);
    callback.onGoldSpent(7, 30);
    // The clan id reaches direct code 0 as high then low, while the gold call's 7 and 30 arrive
    // swapped under code 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"Clan 4 9 12 2", "direct 0 4 9", "direct 1 30 7"}));
}

} // namespace
