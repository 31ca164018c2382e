/*
 * Pins the exact bytes that messages put on the wire. The tests set a few fields, encode, and
 * compare with literal bytes; some also decode such bytes and look at the fields or encode them
 * again. Later tests check that destruct() puts a used message back to its defaults, and that
 * shortened payloads or lower versions decode with defaults while a cut inside a required field is
 * refused. A changed field order, default or number form shows up here as a byte difference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/text/String.h"
#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/account/LogicDeviceLinkDoneMessage.h"
#include "protocol/wire/clan/SearchAlliancesMessage.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/matchmaking/AcceptChallengeMessage.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AskForAllianceRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/replay/HomeBattleReplayViewedMessage.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "protocol/wire/home/PlayersOnlineMessage.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/replay/InboxOpenedMessage.h"
#include "protocol/wire/replay/QuorlTVContentMessage.h"
#include "protocol/wire/session/KeepAliveMessage.h"
#include "protocol/wire/session/KeepAliveServerMessage.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/social/ChatAccountBanStatusMessage.h"
#include "protocol/wire/udp/UdpCheckConnectionMessage.h"

namespace {

TEST(MessageGolden, FixedLayouts)
{
    Msg<MatchmakeInfoMessage> info;
    // After the header byte come two four-byte ints, both -1 by default. A wait of 30 shows up as
    // 0x1E in the first of them, which fixes the order: wait, then game type.
    EXPECT_EQ(encodedBytes(info.m), (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    info.m.setEstimatedWait(30);
    info.m.setGameType(0);
    EXPECT_EQ(encodedBytes(info.m), (Bytes{0x01, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00}));

    Msg<BattleResultMessage> result;
    // The header, 13 zero bytes, four 0xFF and five more zeros make 23 bytes for an untouched
    // result. Decoding them has to leave the data absent, not empty.
    Bytes zero = {0x01};
    zero.insert(zero.end(), 13, 0x00);
    zero.insert(zero.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(encodedBytes(result.m), zero);
    Msg<BattleResultMessage> back;
    ASSERT_EQ(decodeBytes(back.m, zero), MessageDecodeResult::Ok);
    EXPECT_FALSE(back.m.getData().has_value());

    Msg<ChatAccountBanStatusMessage> ban;
    ban.m.setStatus(1);
    EXPECT_EQ(encodedBytes(ban.m), (Bytes{0x01}));
    Msg<ChatAccountBanStatusMessage> banBack;
    ASSERT_EQ(decodeBytes(banBack.m, Bytes{0x01}), MessageDecodeResult::Ok);
    EXPECT_EQ(banBack.m.getStatus(), 1);

    Msg<QuorlTVContentMessage> tv;
    // An empty list is written as a count of 0x00, while the null list of the avatar ranking in
    // the next test goes out as 0x7F, which is -1 as a VInt.
    tv.m.getEntries().makeEmpty();
    tv.m.setChannel(5);
    EXPECT_EQ(encodedBytes(tv.m), (Bytes{0x01, 0x00, 0x05}));

    Msg<PlayersOnlineMessage> online;
    EXPECT_EQ(encodedBytes(online.m), (Bytes{0x01, 0x7F}));
    Msg<InboxOpenedMessage> inbox;
    EXPECT_EQ(encodedBytes(inbox.m), (Bytes{0x01}));
    Msg<KeepAliveMessage> keepAlive;
    EXPECT_EQ(encodedBytes(keepAlive.m), (Bytes{0x01}));
    Msg<UdpCheckConnectionMessage> udpCheck;
    EXPECT_EQ(encodedBytes(udpCheck.m), (Bytes{0x01}));
    Msg<KeepAliveServerMessage> reply;
    // This reply and the sector state below write nothing, not even a header byte.
    EXPECT_EQ(encodedBytes(reply.m), Bytes());
    Msg<SectorStateMessage> state;
    EXPECT_EQ(encodedBytes(state.m), Bytes());
}

// Field orders that differ from the order the fields are held in, int versus
// VInt counts, and the forms of absent values.
TEST(MessageGolden, EncodeOrdersAndAbsentValues)
{
    Msg<AcceptChallengeMessage> accept;
    accept.m.setChallengeEntryId(LogicLong(0, 9));
    EXPECT_EQ(encodedBytes(accept.m), (Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 9, 0x7F, 0x00}));

    Msg<LogicDeviceLinkDoneMessage> done;
    // The token comes first on the wire, as a four-byte length of 1 and the letter, then the
    // account id as two four-byte halves, high half first.
    done.m.setPassToken(String("p"));
    done.m.setAccountId(LogicLong(0, 2));
    EXPECT_EQ(encodedBytes(done.m), (Bytes{0x01, 0, 0, 0, 1, 'p', 0, 0, 0, 0, 0, 0, 0, 2}));

    Msg<HomeBattleReplayViewedMessage> viewed;
    viewed.m.setValue(3);
    viewed.m.setReplayId(LogicLong(0, 4));
    EXPECT_EQ(encodedBytes(viewed.m), (Bytes{0x01, 0x03, 0, 0, 0, 0, 0, 0, 0, 4}));

    Msg<AllianceLocalRankingListMessage> local;
    local.m.getEntries().makeEmpty();
    for (int32_t i = 0; i < 3; ++i) {
        local.m.getEntries().add(std::make_unique<AllianceRankingEntry>());
    }
    const Bytes localBytes = encodedBytes(local.m);
    // Just the header and the count are compared. This list has a four-byte count, so 3 is 0, 0,
    // 0, 3, where the avatar ranking below has a VInt in the same place.
    EXPECT_EQ(Bytes(localBytes.begin(), localBytes.begin() + 5), (Bytes{0x01, 0, 0, 0, 3}));

    // The ignored int always goes out as -1, whatever was received.
    Msg<AvatarRankingListMessage> ranking;
    ranking.m.setTimerSeconds(60);
    EXPECT_EQ(encodedBytes(ranking.m), (Bytes{0x01, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 60}));
    Msg<AvatarRankingListMessage> rankingBack;
    ASSERT_EQ(decodeBytes(rankingBack.m, Bytes{0x01, 0x00, 0, 0, 0, 5, 0, 0, 0, 60}), MessageDecodeResult::Ok);
    // The received 5 goes out as -1, while the list that came in empty stays empty (0x00) and does
    // not turn null (0x7F).
    EXPECT_EQ(encodedBytes(rankingBack.m), (Bytes{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 60}));

    // Local clan list without a clan id: header, local and presence bits share a byte.
    Msg<AskForAllianceRankingListMessage> clans;
    clans.m.setLocal(true);
    // The header sets bit 0 and local sets bit 1, while the presence bit stays clear: 1 + 2 = 3.
    EXPECT_EQ(encodedBytes(clans.m), (Bytes{0x03}));

    Msg<SearchAlliancesMessage> search;
    EXPECT_EQ(encodedBytes(search.m), (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0,
                                             0x00, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Turn and sector messages without commands still say so.
    Msg<SectorCommandMessage> sector;
    // Without commands the sector message ends in a single zero byte, the turn message below in a
    // four-byte -1.
    sector.m.setTick(5);
    EXPECT_EQ(encodedBytes(sector.m), (Bytes{0x01, 0x00, 0x00, 0x00, 0x05, 0x00}));
    Msg<EndClientTurnMessage> turn;
    EXPECT_EQ(encodedBytes(turn.m), (Bytes{0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(MessageGolden, DestructRestoresVersionAndHeaderFlag)
{
    Msg<LoginOkMessage> ok;
    ok.m.setHeaderFlag(false);
    ok.m.setPassToken(std::make_unique<String>("token"));
    // Encoding gives the message a length first, so that the check for 0 after destruct() shows a
    // real reset.
    encodedBytes(ok.m);
    ok.m.destruct();
    EXPECT_EQ(ok.m.getMessageVersion(), 0);
    EXPECT_TRUE(ok.m.getHeaderFlag());
    EXPECT_EQ(ok.m.getPassToken(), nullptr);
    EXPECT_EQ(ok.m.getEncodingLength(), 0);
}

// Optional tails: an older peer's shorter payload decodes with the defaults.
TEST(MessageGolden, OptionalTailsAndVersions)
{
    Msg<LoginOkMessage> ok;
    ok.m.setValue17(9);
    const Bytes all = encodedBytes(ok.m);
    // Fields 18 to 23 are six null strings of 4 bytes each.
    const Bytes older(all.begin(), all.end() - 24);
    Msg<LoginOkMessage> back;
    ASSERT_EQ(decodeBytes(back.m, older, 1), MessageDecodeResult::Ok);
    EXPECT_EQ(back.m.getValue17(), 9);
    EXPECT_EQ(back.m.getGoogleServiceId(), nullptr);
    EXPECT_EQ(back.m.getContentUrl(), nullptr);
    // Cut inside a field that must be there: refused.
    Msg<LoginOkMessage> broken;
    // Takes off the 24-byte tail and two bytes more, which leaves the field before the tail
    // incomplete.
    EXPECT_EQ(decodeBytes(broken.m, Bytes(all.begin(), all.end() - 26), 1), MessageDecodeResult::ReadError);

    Msg<LoginFailedMessage> failed;
    failed.m.setErrorCode(8);
    failed.m.setUpdateText(std::make_unique<String>("update"));
    failed.m.setFlag8(true);
    const Bytes failure = encodedBytes(failed.m);
    EXPECT_EQ(failure[0], 8); // no header flag
    // One payload is read under five versions: the update text appears from version 1, flag 8 from
    // version 3, and the last bytes are consumed from version 4. Below 4 the decode still answers
    // Ok with bytes left over, so Ok alone does not prove a full read.
    for (int32_t version = 0; version <= 4; ++version) {
        SCOPED_TRACE(version);
        Msg<LoginFailedMessage> got;
        ASSERT_EQ(decodeBytes(got.m, failure, version), MessageDecodeResult::Ok);
        EXPECT_EQ(got.m.getErrorCode(), 8);
        EXPECT_EQ(got.m.getUpdateText() != nullptr, version >= 1);
        EXPECT_EQ(got.m.getFlag8(), version >= 3);
        EXPECT_EQ(got.m.getByteStream().getBytesLeft() == 0, version >= 4);
    }

    Msg<LoginMessage> login;
    login.m.setLanguage(3);
    login.m.setValue22(5);
    login.m.setValue27(7);
    const Bytes whole = encodedBytes(login.m);
    EXPECT_EQ(whole[0], 0); // the account id's first byte: no header flag
    // Bytes after fields 24, 21, 17 and 15 of a login with empty texts.
    struct Cut {
        size_t dropped;
        int32_t language;
        int32_t value22;
        int32_t value27;
    };
    // Dropping 9 bytes loses value 27, and 18 also value 22, which then reads as its default 1 and
    // not as 0. Dropping 27 changes none of the three checked values any further, and 32 loses the
    // language as well.
    for (const Cut& cut : {Cut{0, 3, 5, 7}, Cut{9, 3, 5, 0}, Cut{18, 3, 1, 0}, Cut{27, 3, 1, 0}, Cut{32, 0, 1, 0}}) {
        SCOPED_TRACE(cut.dropped);
        Msg<LoginMessage> got;
        ASSERT_EQ(decodeBytes(got.m, Bytes(whole.begin(), whole.end() - static_cast<long>(cut.dropped)), 3),
                  MessageDecodeResult::Ok);
        EXPECT_EQ(got.m.getLanguage(), cut.language);
        EXPECT_EQ(got.m.getValue22(), cut.value22);
        EXPECT_EQ(got.m.getValue27(), cut.value27);
    }
}

} // namespace
