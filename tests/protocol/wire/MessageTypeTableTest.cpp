/*
 * Checks the message type table and two message factories against one handwritten list, kExpected.
 * The first test finds each expected row by class name, compares the table's columns, then creates
 * the object and compares its runtime class and what it reports about itself. The factory tests
 * ask for messages by type number and turn each answer into a class name through madeBy, with an
 * empty string for no object, so creation and refusal are compared in the same way. A new message
 * class therefore needs a row here, a higher row count, and a version entry if its version is not
 * 0.
 */
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/factory/MessageTypeTable.h"

namespace {

// One expected row. The class name is the key rather than the type number, since two rows share
// type 10108.
struct ExpectedRow {
    int32_t type;
    // Must be spelled exactly like the C++ class, because it is compared with the table's name and
    // with the demangled runtime type. AvatarOnlineStatusUpdated shows that the ending Message
    // cannot be assumed.
    const char* className;
    // Checked twice: against the table's own column and against getServiceNodeType() of a created
    // object.
    int32_t serviceNode;
    // Decides which factory setups must produce the class: Zenthar means outside battle mode only,
    // ZentharAlsoInBattle means in both modes, and Game means the game factory only. None means no
    // factory gives it, although its table row can still create the object.
    MessageCreator createdBy;
};

// The published type table, transcribed row by row.
const ExpectedRow kExpected[] = {
    {10100, "ClientHelloMessage", 1, MessageCreator::Zenthar},
    {10101, "LoginMessage", 1, MessageCreator::Zenthar},
    {10107, "ClientCapabilitiesMessage", 1, MessageCreator::Zenthar},
    {10108, "KeepAliveMessage", 1, MessageCreator::None},
    {10108, "UdpCheckConnectionMessage", 1, MessageCreator::ZentharAlsoInBattle},
    {10113, "SetDeviceTokenMessage", 1, MessageCreator::Zenthar},
    {10116, "ResetAccountMessage", 9, MessageCreator::Zenthar},
    {10117, "ReportUserMessage", 1, MessageCreator::Zenthar},
    {10118, "AccountSwitchedMessage", 1, MessageCreator::Zenthar},
    {10150, "AppleBillingRequestMessage", 1, MessageCreator::Zenthar},
    {10151, "GoogleBillingRequestMessage", 1, MessageCreator::Zenthar},
    {10212, "ChangeAvatarNameMessage", 9, MessageCreator::Zenthar},
    {10512, "AskForPlayingGamecenterFriendsMessage", 26, MessageCreator::Zenthar},
    {10513, "AskForPlayingFacebookFriendsMessage", 26, MessageCreator::Zenthar},
    {10905, "InboxOpenedMessage", 1, MessageCreator::Zenthar},
    {12903, "RequestSectorStateMessage", 27, MessageCreator::ZentharAlsoInBattle},
    {12904, "SectorCommandMessage", 27, MessageCreator::ZentharAlsoInBattle},
    {12951, "SendBattleEventMessage", 27, MessageCreator::ZentharAlsoInBattle},
    {12952, "SendBattleEventSpectateMessage", 27, MessageCreator::ZentharAlsoInBattle},
    {14101, "GoHomeMessage", 9, MessageCreator::Zenthar},
    {14102, "EndClientTurnMessage", 9, MessageCreator::Zenthar},
    {14105, "HomeLogicStoppedMessage", 9, MessageCreator::Zenthar},
    {14107, "CancelMatchmakeMessage", 7, MessageCreator::Zenthar},
    {14113, "VisitHomeMessage", 10, MessageCreator::Game},
    {14114, "HomeBattleReplayMessage", 9, MessageCreator::Zenthar},
    {14117, "HomeBattleReplayViewedMessage", 9, MessageCreator::Zenthar},
    {14123, "CancelChallengeMessage", 11, MessageCreator::Zenthar},
    {14201, "BindFacebookAccountMessage", 1, MessageCreator::Zenthar},
    {14211, "UnbindFacebookAccountMessage", 1, MessageCreator::Zenthar},
    {14212, "BindGamecenterAccountMessage", 1, MessageCreator::Zenthar},
    {14262, "BindGoogleServiceAccountMessage", 1, MessageCreator::Zenthar},
    {14301, "CreateAllianceMessage", 9, MessageCreator::Zenthar},
    {14302, "AskForAllianceDataMessage", 11, MessageCreator::Zenthar},
    {14303, "AskForJoinableAlliancesListMessage", 11, MessageCreator::Zenthar},
    {14304, "AskForAllianceStreamMessage", 11, MessageCreator::Zenthar},
    {14305, "JoinAllianceMessage", 9, MessageCreator::Zenthar},
    {14306, "ChangeAllianceMemberRoleMessage", 11, MessageCreator::Zenthar},
    {14308, "LeaveAllianceMessage", 11, MessageCreator::Zenthar},
    {14310, "DonateAllianceUnitMessage", 11, MessageCreator::Zenthar},
    {14315, "ChatToAllianceStreamMessage", 11, MessageCreator::Zenthar},
    {14316, "ChangeAllianceSettingsMessage", 11, MessageCreator::Zenthar},
    {14317, "RequestJoinAllianceMessage", 9, MessageCreator::Zenthar},
    {14319, "ChallengeStreamMessage", 11, MessageCreator::Zenthar},
    {14321, "RespondToAllianceJoinRequestMessage", 11, MessageCreator::Zenthar},
    {14324, "SearchAlliancesMessage", 11, MessageCreator::Zenthar},
    {14401, "AskForAllianceRankingListMessage", 13, MessageCreator::Zenthar},
    {14402, "AskForTVContentMessage", 33, MessageCreator::Zenthar},
    {14403, "AskForAvatarRankingListMessage", 13, MessageCreator::Zenthar},
    {14404, "AskForAvatarLocalRankingListMessage", 13, MessageCreator::Zenthar},
    {14405, "AskForAvatarStreamMessage", 9, MessageCreator::Zenthar},
    {14406, "AskForBattleReplayStreamMessage", 9, MessageCreator::Zenthar},
    {14407, "AskForAvatarArenaRankingListMessage", 13, MessageCreator::Zenthar},
    {14408, "AskForLastAvatarTournamentResultsMessage", 13, MessageCreator::Zenthar},
    {14409, "AskForCountryRankingListMessage", 13, MessageCreator::Zenthar},
    {14420, "AcceptFriendlyChallengeMessage", 9, MessageCreator::Zenthar},
    {14421, "DeclineFriendlyChallengeMessage", 9, MessageCreator::Zenthar},
    {14423, "CancelFriendlyChallengeMessage", 9, MessageCreator::Zenthar},
    {14428, "VerifiedFriendlyChallengeMessage", 9, MessageCreator::Zenthar},
    {14429, "NotFriendFriendlyChallengeMessage", 9, MessageCreator::Zenthar},
    {14600, "AvatarNameCheckRequestMessage", 9, MessageCreator::Zenthar},
    {14601, "SearchAvatarsMessage", 11, MessageCreator::Zenthar},
    {16002, "LogicDeviceLinkEnterCodeMessage", 9, MessageCreator::Game},
    {16003, "LogicDeviceLinkConfirmYesMessage", 1, MessageCreator::Game},
    {16753, "AcceptChallengeMessage", 9, MessageCreator::Zenthar},
    {20100, "ServerHelloMessage", 1, MessageCreator::Zenthar},
    {20103, "LoginFailedMessage", 1, MessageCreator::Zenthar},
    {20104, "LoginOkMessage", 1, MessageCreator::Zenthar},
    {20105, "FriendListMessage", 3, MessageCreator::Zenthar},
    {20108, "KeepAliveServerMessage", 1, MessageCreator::Zenthar},
    {20110, "PlayersOnlineMessage", 32, MessageCreator::Zenthar},
    {20117, "ReportUserStatusMessage", 1, MessageCreator::Zenthar},
    {20118, "ChatAccountBanStatusMessage", 1, MessageCreator::Zenthar},
    {20121, "BillingRequestFailedMessage", 1, MessageCreator::Zenthar},
    {20151, "AppleBillingProcessedByServerMessage", 1, MessageCreator::Zenthar},
    {20152, "GoogleBillingProcessedByServerMessage", 1, MessageCreator::Zenthar},
    {20161, "ShutdownStartedMessage", 1, MessageCreator::Zenthar},
    {20205, "AvatarNameChangeFailedMessage", 9, MessageCreator::Zenthar},
    {20206, "AvatarOnlineStatusUpdated", 9, MessageCreator::Zenthar},
    {20207, "AllianceOnlineStatusUpdatedMessage", 9, MessageCreator::Zenthar},
    {20208, "AvatarOnlineStatusListMessage", 9, MessageCreator::Zenthar},
    {20225, "BattleResultMessage", 9, MessageCreator::Game},
    {20300, "AvatarNameCheckResponseMessage", 9, MessageCreator::Zenthar},
    {20801, "OpponentLeftMatchNotificationMessage", 27, MessageCreator::Zenthar},
    {20802, "OpponentRejoinsMatchNotificationMessage", 27, MessageCreator::Zenthar},
    {21902, "SectorHeartbeatMessage", 16, MessageCreator::ZentharAlsoInBattle},
    {21903, "SectorStateMessage", 16, MessageCreator::ZentharAlsoInBattle},
    {22952, "BattleEventMessage", 16, MessageCreator::ZentharAlsoInBattle},
    {22954, "BattleCommandMessage", 16, MessageCreator::ZentharAlsoInBattle},
    {24101, "OwnHomeDataMessage", 10, MessageCreator::Game},
    {24104, "OutOfSyncMessage", 10, MessageCreator::Zenthar},
    {24106, "StopHomeLogicMessage", 9, MessageCreator::Zenthar},
    {24107, "MatchmakeInfoMessage", 10, MessageCreator::Zenthar},
    {24108, "MatchmakeFailedMessage", 10, MessageCreator::Zenthar},
    {24111, "AvailableServerCommandMessage", 9, MessageCreator::Zenthar},
    {24112, "UdpConnectionInfoMessage", 27, MessageCreator::Zenthar},
    {24113, "VisitedHomeDataMessage", 10, MessageCreator::Game},
    {24114, "HomeBattleReplayDataMessage", 9, MessageCreator::Zenthar},
    {24115, "ServerErrorMessage", 10, MessageCreator::Zenthar},
    {24116, "HomeBattleReplayFailedMessage", 9, MessageCreator::Zenthar},
    {24124, "CancelChallengeDoneMessage", 9, MessageCreator::Zenthar},
    {24125, "CancelMatchmakeDoneMessage", 7, MessageCreator::Zenthar},
    {24201, "FacebookAccountBoundMessage", 10, MessageCreator::Zenthar},
    {24202, "FacebookAccountAlreadyBoundMessage", 1, MessageCreator::Zenthar},
    {24211, "GamecenterAccountBoundMessage", 10, MessageCreator::Zenthar},
    {24212, "GamecenterAccountAlreadyBoundMessage", 1, MessageCreator::Zenthar},
    {24214, "FacebookAccountUnboundMessage", 10, MessageCreator::Zenthar},
    {24261, "GoogleServiceAccountBoundMessage", 10, MessageCreator::Zenthar},
    {24262, "GoogleServiceAccountAlreadyBoundMessage", 1, MessageCreator::Zenthar},
    {24301, "AllianceDataMessage", 11, MessageCreator::Zenthar},
    {24302, "AllianceJoinFailedMessage", 11, MessageCreator::Zenthar},
    {24303, "AllianceJoinOkMessage", 9, MessageCreator::Zenthar},
    {24304, "JoinableAllianceListMessage", 11, MessageCreator::Zenthar},
    {24305, "AllianceLeaveOkMessage", 9, MessageCreator::Zenthar},
    {24306, "ChangeAllianceMemberRoleOkMessage", 11, MessageCreator::Zenthar},
    {24307, "KickAllianceMemberOkMessage", 11, MessageCreator::Zenthar},
    {24308, "AllianceMemberMessage", 11, MessageCreator::Zenthar},
    {24309, "AllianceMemberRemovedMessage", 11, MessageCreator::Zenthar},
    {24310, "AllianceListMessage", 11, MessageCreator::Zenthar},
    {24311, "AllianceStreamMessage", 11, MessageCreator::Zenthar},
    {24312, "AllianceStreamEntryMessage", 11, MessageCreator::Zenthar},
    {24318, "AllianceStreamEntryRemovedMessage", 11, MessageCreator::Zenthar},
    {24319, "AllianceJoinRequestOkMessage", 9, MessageCreator::Zenthar},
    {24320, "AllianceJoinRequestFailedMessage", 11, MessageCreator::Zenthar},
    {24324, "AllianceFullEntryUpdateMessage", 11, MessageCreator::Zenthar},
    {24332, "AllianceCreateFailedMessage", 11, MessageCreator::Zenthar},
    {24401, "AllianceRankingListMessage", 13, MessageCreator::Zenthar},
    {24402, "AllianceLocalRankingListMessage", 28, MessageCreator::Zenthar},
    {24403, "AvatarRankingListMessage", 13, MessageCreator::Zenthar},
    {24404, "AvatarLocalRankingListMessage", 13, MessageCreator::Zenthar},
    {24405, "QuorlTVContentMessage", 13, MessageCreator::Zenthar},
    {24407, "AvatarArenaRankingListMessage", 13, MessageCreator::Zenthar},
    {24409, "CountryRankingListMessage", 13, MessageCreator::Zenthar},
    {24411, "AvatarStreamMessage", 11, MessageCreator::Zenthar},
    {24412, "AvatarStreamEntryMessage", 11, MessageCreator::Zenthar},
    {24413, "BattleReportStreamMessage", 11, MessageCreator::Zenthar},
    {24418, "AvatarStreamEntryRemovedMessage", 11, MessageCreator::Zenthar},
    {24421, "FriendlyChallengeFailedMessage", 9, MessageCreator::Zenthar},
    {24424, "CancelFriendlyChallengeDoneMessage", 9, MessageCreator::Zenthar},
    {24425, "AvatarListMessage", 11, MessageCreator::Zenthar},
    {24445, "InboxListMessage", 1, MessageCreator::Zenthar},
    {24447, "InboxCountMessage", 1, MessageCreator::Zenthar},
    {24669, "ChallengeFailedMessage", 9, MessageCreator::Zenthar},
    {25892, "DisconnectedMessage", 1, MessageCreator::Zenthar},
    {26005, "LogicDeviceLinkResponseMessage", 1, MessageCreator::Zenthar},
    {26007, "LogicDeviceLinkDoneMessage", 1, MessageCreator::Zenthar},
    {26008, "LogicDeviceLinkErrorMessage", 1, MessageCreator::Zenthar},
    {29463, "AllianceCrownChestRefreshMessage", 11, MessageCreator::Zenthar},
    {29547, "FriendlyChallengeAcceptedMessage", 9, MessageCreator::Zenthar},};

// Gives the class of the object itself, not of the reference: typeid on a polymorphic type looks
// up the dynamic type, so a LoginMessage passed as QuillonMessage yields "LoginMessage".
std::string className(const QuillonMessage& message)
{
    int status = 0;
    // With a null output buffer, __cxa_demangle allocates the result with malloc, so the caller
    // has to release it with free.
    char* name = abi::__cxa_demangle(typeid(message).name(), nullptr, nullptr, &status);
    // If demangling fails, the raw name is used instead, such as "12LoginMessage". That never
    // equals an expected name, so the comparison fails with a readable value rather than crashing.
    // The text is copied into the string before the buffer goes.
    std::string out = status == 0 && name != nullptr ? name : typeid(message).name();
    // Also fine after a failed demangle, since free does nothing for a null pointer.
    std::free(name);
    return out;
}

// Gives the message version a class must report. Only the classes that differ from 0 are listed,
// so a message whose version changes needs an entry here.
int32_t expectedVersion(const std::string& name)
{
    static const std::map<std::string, int32_t> versions = {
        {"LoginMessage", 3}, {"LoginFailedMessage", 4}, {"LoginOkMessage", 1}};
    // A lookup with find, because operator[] would insert and cannot be used on a const map.
    // LoginFailedMessage gives 4, GoHomeMessage is absent and gives 0.
    auto it = versions.find(name);
    return it != versions.end() ? it->second : 0;
}

// Searches the table from the start and returns a pointer to the first row with this class name,
// or null if there is none. Searching by type could not tell the two 10108 rows apart.
const MessageTypeRow* findRow(const char* name)
{
    int32_t count = 0;
    const MessageTypeRow* rows = MessageTypeTable::getRows(&count);
    for (int32_t i = 0; i < count; ++i) {
        // Wrapping one side in std::string compares the characters; two const char pointers would
        // be compared by address.
        if (std::string(rows[i].className) == name) {
            return &rows[i];
        }
    }
    return nullptr;
}

// Starts from the expected rows, so by itself the loop would not notice a surplus row in the
// table; the count check covers that.
TEST(MessageTypeTable, EveryRowHasItsClassTypeNodeVersionAndFactory)
{
    int32_t count = 0;
    MessageTypeTable::getRows(&count);
    // kExpected holds 148 rows with different names. If each of them is found and the table has
    // 148 rows too, the table can hold no extra or repeated class.
    EXPECT_EQ(count, 148);
    std::set<std::string> seen;
    for (const ExpectedRow& want : kExpected) {
        SCOPED_TRACE(want.className);
        const MessageTypeRow* row = findRow(want.className);
        // Fatal because the row is dereferenced next. It ends the whole test, so the rows after a
        // missing one are not checked in that run.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->type, want.type);
        EXPECT_EQ(row->serviceNode, want.serviceNode);
        EXPECT_EQ(row->createdBy, want.createdBy);
        OwnedMessage made(row->create());
        ASSERT_NE(made.message, nullptr);
        // Catches a row whose create function builds a different class than its name says, which
        // comparing the columns alone would not show.
        EXPECT_EQ(className(*made.message), want.className);
        // From here the object's own answers are checked. They come from the class and not from
        // the row, so the two could drift apart unnoticed if only one side were compared.
        EXPECT_EQ(made.message->getMessageType(), want.type);
        EXPECT_EQ(made.message->getServiceNodeType(), want.serviceNode);
        EXPECT_EQ(made.message->getMessageVersion(), expectedVersion(want.className));
        EXPECT_TRUE(made.message->getHeaderFlag());
        // insert returns false in second for a name already present, so a row pasted twice into
        // kExpected fails here. Without this, a duplicate could hide a class left out of the list.
        EXPECT_TRUE(seen.insert(want.className).second);
    }
}

// What each factory (and the battle-mode one) gives for a type, by class name.
std::string madeBy(LogicMessageFactory& factory, int32_t type)
{
    OwnedMessage made(factory.createMessageByType(type));
    // No object becomes an empty string, which no class name can equal, so callers can expect ""
    // for a refused type.
    return made.message != nullptr ? className(*made.message) : std::string();
}

// Asks three setups for every expected type: a session factory, the same factory class in battle
// mode, and the game factory. Each must give its own classes and nothing for the others' types.
TEST(MessageFactories, EachCreatesExactlyItsOwnTypes)
{
    LogicGameMessageFactory game;
    // The null second argument means no chained factory, so what this one creates is its own work.
    LogicZentharMessageFactory session(false, nullptr);
    LogicZentharMessageFactory battle(true, nullptr);
    for (const ExpectedRow& want : kExpected) {
        SCOPED_TRACE(want.className);
        const bool creatable = want.createdBy != MessageCreator::None;
        const std::string name = creatable ? want.className : "";
        // Outside battle mode the factory gives both kinds, because ZentharAlsoInBattle adds
        // battle mode to the normal case and does not replace it.
        const bool bySession =
            want.createdBy == MessageCreator::Zenthar || want.createdBy == MessageCreator::ZentharAlsoInBattle;
        // The KeepAliveMessage row would expect "" from the session factory, but asking for 10108
        // gives the other class with that number, so a check row by row would fail.
        if (want.type == 10108) {
            continue; // two classes share it; checked below
        }
        EXPECT_EQ(madeBy(session, want.type), bySession ? name : "");
        // Battle mode narrows the set: 12904 still gives SectorCommandMessage, while 10101 gives
        // nothing although the session factory creates LoginMessage for it.
        EXPECT_EQ(madeBy(battle, want.type), want.createdBy == MessageCreator::ZentharAlsoInBattle ? name : "");
        EXPECT_EQ(madeBy(game, want.type), want.createdBy == MessageCreator::Game ? name : "");
    }
    // The shared number resolves to the class marked ZentharAlsoInBattle, in both modes.
    // KeepAliveMessage is reachable only through its table row.
    EXPECT_EQ(madeBy(session, 10108), "UdpCheckConnectionMessage");
    EXPECT_EQ(madeBy(battle, 10108), "UdpCheckConnectionMessage");
    EXPECT_EQ(madeBy(game, 10108), "");
    // None of these numbers is in kExpected. They include zero, a negative number and values at
    // round boundaries; the listed types run from 10100 to 29547.
    for (int32_t unknown : {0, -1, 10000, 19999, 20000, 29999, 30000}) {
        EXPECT_EQ(madeBy(session, unknown), "");
        EXPECT_EQ(madeBy(game, unknown), "");
    }
}

// Covers the second constructor argument, a factory to fall back on for types the first one does
// not create itself.
TEST(MessageFactories, ChainedFactoryOnlyOutsideBattleMode)
{
    // Declared before the two factories that hold its address, so it is destroyed after them.
    LogicGameMessageFactory game;
    LogicZentharMessageFactory session(false, &game);
    LogicZentharMessageFactory battle(true, &game);
    // 24101 and 20225 are Game rows, which the session factory refuses when it has no chain, so
    // these objects can only come from the chained factory.
    EXPECT_EQ(madeBy(session, 24101), "OwnHomeDataMessage");
    EXPECT_EQ(madeBy(session, 20225), "BattleResultMessage");
    // Having a chain does not stop the factory from creating its own types.
    EXPECT_EQ(madeBy(session, 20100), "ServerHelloMessage");
    // The same chain is present, but battle mode does not consult it.
    EXPECT_EQ(madeBy(battle, 24101), "");
    EXPECT_EQ(madeBy(battle, 12904), "SectorCommandMessage");
    // The chain works in one direction: the game factory does not learn the types of the factory
    // that points to it.
    EXPECT_EQ(madeBy(game, 20100), "");
    // Called last, because it resets the battle mode that the checks above depend on. The object
    // was built with true and reports false afterwards.
    battle.destruct();
    EXPECT_FALSE(battle.isBattleMode());
}

} // namespace
