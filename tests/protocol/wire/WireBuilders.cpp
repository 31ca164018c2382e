/*
 * Fills battle events, stream entries, ranking entries and messages with values drawn from a
 * WireRandom, as input for the wire tests. A concrete type is filled by its own fillRandom
 * overload; entries that share a base first go through a helper for the base fields, and messages
 * that hold entries, events or commands pass those on to the matching builder. Four dispatchers at
 * the end take a base-class reference, find the concrete type by dynamic_cast and call its
 * overload. One generator is passed by reference throughout, so the order of the calls decides
 * which value a field gets for a given seed.
 */
#include "protocol/wire/WireBuilders.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/LogicBattleEvent.h"
#include "logic/alliance/AllianceMemberEntry.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "logic/commands/server/LogicLeaveAllianceCommand.h"
#include "protocol/wire/account/AccountSwitchedMessage.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"
#include "protocol/wire/account/BindGamecenterAccountMessage.h"
#include "protocol/wire/account/BindGoogleServiceAccountMessage.h"
#include "protocol/wire/account/BoundAccountRecord.h"
#include "protocol/wire/account/FacebookAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/FacebookAccountBoundMessage.h"
#include "protocol/wire/account/FacebookAccountUnboundMessage.h"
#include "protocol/wire/account/GamecenterAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/GamecenterAccountBoundMessage.h"
#include "protocol/wire/account/GoogleServiceAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/GoogleServiceAccountBoundMessage.h"
#include "protocol/wire/account/LogicDeviceLinkConfirmYesMessage.h"
#include "protocol/wire/account/LogicDeviceLinkDoneMessage.h"
#include "protocol/wire/account/LogicDeviceLinkEnterCodeMessage.h"
#include "protocol/wire/account/LogicDeviceLinkErrorMessage.h"
#include "protocol/wire/account/LogicDeviceLinkResponseMessage.h"
#include "protocol/wire/account/ResetAccountMessage.h"
#include "protocol/wire/account/SetDeviceTokenMessage.h"
#include "protocol/wire/account/UnbindFacebookAccountMessage.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceInvitationAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceKickOutStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceMailAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AskForAvatarStreamMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryRemovedMessage.h"
#include "protocol/wire/avatarstream/BattleReportStreamEntry.h"
#include "protocol/wire/avatarstream/DeviceLinkedStreamEntry.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"
#include "protocol/wire/avatarstream/JoinAllianceResponseAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/SurvivalStreamEntry.h"
#include "protocol/wire/avatarstream/TournamentStreamEntry.h"
#include "protocol/wire/billing/AppleBillingProcessedByServerMessage.h"
#include "protocol/wire/billing/AppleBillingRequestMessage.h"
#include "protocol/wire/billing/BillingRequestFailedMessage.h"
#include "protocol/wire/billing/GoogleBillingProcessedByServerMessage.h"
#include "protocol/wire/billing/GoogleBillingRequestMessage.h"
#include "protocol/wire/clan/AllianceCreateFailedMessage.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceFullEntry.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"
#include "protocol/wire/clan/AllianceHeaderEntry.h"
#include "protocol/wire/clan/AllianceJoinFailedMessage.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "protocol/wire/clan/AllianceJoinRequestFailedMessage.h"
#include "protocol/wire/clan/AllianceJoinRequestOkMessage.h"
#include "protocol/wire/clan/AllianceLeaveOkMessage.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clan/AllianceMemberMessage.h"
#include "protocol/wire/clan/AllianceMemberRemovedMessage.h"
#include "protocol/wire/clan/AllianceOnlineStatusUpdatedMessage.h"
#include "protocol/wire/clan/AskForAllianceDataMessage.h"
#include "protocol/wire/clan/AskForJoinableAlliancesListMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleOkMessage.h"
#include "protocol/wire/clan/ChangeAllianceSettingsMessage.h"
#include "protocol/wire/clan/CreateAllianceMessage.h"
#include "protocol/wire/clan/DonateAllianceUnitMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/clan/JoinableAllianceListMessage.h"
#include "protocol/wire/clan/KickAllianceMemberOkMessage.h"
#include "protocol/wire/clan/LeaveAllianceMessage.h"
#include "protocol/wire/clan/RequestJoinAllianceMessage.h"
#include "protocol/wire/clan/RespondToAllianceJoinRequestMessage.h"
#include "protocol/wire/clan/SearchAlliancesMessage.h"
#include "protocol/wire/clanstream/AllianceEventStreamEntry.h"
#include "protocol/wire/clanstream/AllianceStreamEntryRemovedMessage.h"
#include "protocol/wire/clanstream/AskForAllianceStreamMessage.h"
#include "protocol/wire/clanstream/ChallengeDoneStreamEntry.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "protocol/wire/clanstream/CoOpenParticipant.h"
#include "protocol/wire/clanstream/JoinRequestAllianceStreamEntry.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"
#include "protocol/wire/clanstream/StreamEntry.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/home/PlayersOnlineMessage.h"
#include "protocol/wire/home/VisitHomeMessage.h"
#include "protocol/wire/matchmaking/AcceptFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelChallengeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelMatchmakeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelMatchmakeMessage.h"
#include "protocol/wire/matchmaking/ChallengeFailedMessage.h"
#include "protocol/wire/matchmaking/ChallengeStreamMessage.h"
#include "protocol/wire/matchmaking/DeclineFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeFailedMessage.h"
#include "protocol/wire/matchmaking/MatchmakeFailedMessage.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/matchmaking/NotFriendFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/OpponentLeftMatchNotificationMessage.h"
#include "protocol/wire/matchmaking/OpponentRejoinsMatchNotificationMessage.h"
#include "protocol/wire/matchmaking/VerifiedFriendlyChallengeMessage.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingEntry.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarRankingListMessage.h"
#include "protocol/wire/ranking/AskForCountryRankingListMessage.h"
#include "protocol/wire/ranking/AvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/CountryRankingEntry.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"
#include "protocol/wire/ranking/RankingEntry.h"
#include "protocol/wire/replay/AskForBattleReplayStreamMessage.h"
#include "protocol/wire/replay/AskForTVContentMessage.h"
#include "protocol/wire/replay/HomeBattleReplayDataMessage.h"
#include "protocol/wire/replay/HomeBattleReplayFailedMessage.h"
#include "protocol/wire/replay/HomeBattleReplayMessage.h"
#include "protocol/wire/replay/HomeBattleReplayViewedMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/replay/InboxListEntry.h"
#include "protocol/wire/replay/InboxListMessage.h"
#include "protocol/wire/replay/InboxOpenedMessage.h"
#include "protocol/wire/replay/QuorlTVContentMessage.h"
#include "protocol/wire/replay/QuorlTVEntry.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "protocol/wire/session/BattleCommandMessage.h"
#include "protocol/wire/session/BattleEventMessage.h"
#include "protocol/wire/session/ClientCapabilitiesMessage.h"
#include "protocol/wire/session/ClientHelloMessage.h"
#include "protocol/wire/session/DisconnectedMessage.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/GoHomeMessage.h"
#include "protocol/wire/session/HomeLogicStoppedMessage.h"
#include "protocol/wire/session/KeepAliveMessage.h"
#include "protocol/wire/session/KeepAliveServerMessage.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OutOfSyncMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/RequestSectorStateMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/SendBattleEventMessage.h"
#include "protocol/wire/session/SendBattleEventSpectateMessage.h"
#include "protocol/wire/session/ServerErrorMessage.h"
#include "protocol/wire/session/ServerHelloMessage.h"
#include "protocol/wire/session/ShutdownStartedMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "protocol/wire/social/AskForLastAvatarTournamentResultsMessage.h"
#include "protocol/wire/social/AskForPlayingFacebookFriendsMessage.h"
#include "protocol/wire/social/AskForPlayingGamecenterFriendsMessage.h"
#include "protocol/wire/social/AvatarListMessage.h"
#include "protocol/wire/social/AvatarNameChangeFailedMessage.h"
#include "protocol/wire/social/AvatarNameCheckRequestMessage.h"
#include "protocol/wire/social/AvatarNameCheckResponseMessage.h"
#include "protocol/wire/social/AvatarOnlineStatusUpdated.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"
#include "protocol/wire/social/ChatAccountBanStatusMessage.h"
#include "protocol/wire/social/FriendListEntry.h"
#include "protocol/wire/social/FriendListMessage.h"
#include "protocol/wire/social/ReportUserMessage.h"
#include "protocol/wire/social/ReportUserStatusMessage.h"
#include "protocol/wire/social/SearchAvatarsMessage.h"
#include "protocol/wire/udp/UdpCheckConnectionMessage.h"
#include "protocol/wire/udp/UdpConnectionInfoMessage.h"

#include "protocol/wire/WireRandom.h"

// An event keeps at most 2 ticks, 4 coords and 6 params when decoded.
static void fillBattleEventList(LogicList<int32_t>& list, int32_t keep, WireRandom& r)
{
    // Draws into a scratch list first, because fillIntList is not told the limit. The cap is
    // applied only while copying, so the draws used up here do not depend on keep, and changing a
    // cap does not shift the values that later fields receive for the same seed.
    LogicList<int32_t> values;
    r.fillIntList(values);
    // Drops what the event held before. The loop below only appends, so without this a second fill
    // of the same event would add to the old entries and could run past the cap.
    list.clear();
    // The copy stops at whichever comes first, the end of the drawn values or the cap. With keep 2
    // and five drawn values, indexes 0 and 1 are copied and three values are dropped; with one
    // drawn value the list ends up with one entry; with none it stays empty.
    for (int32_t i = 0; i < values.size() && i < keep; ++i) {
        list.add(values.get(i));
    }
}

// The three lists are reached through getters that give access to the event's own lists, so they
// are filled in place and need no setter. Each has its own cap, taken from LogicBattleEvent and
// not repeated here as a number. SendBattleEventMessage, SendBattleEventSpectateMessage and
// BattleEventMessage are all filled through this overload, so a change here reaches all three.
void fillRandom(LogicBattleEvent& e, WireRandom& r)
{
    e.setType(r.int8());
    e.setId(r.logicLong());
    fillBattleEventList(e.getTicks(), LogicBattleEvent::MAX_TICKS, r);
    fillBattleEventList(e.getCoords(), LogicBattleEvent::MAX_COORDS, r);
    fillBattleEventList(e.getParams(), LogicBattleEvent::MAX_PARAMS, r);
}

// Seeded random fillers of every generated wire class.
void fillRandom(FriendListEntry& e, WireRandom& r)
{
    e.setAvatarId(r.logicLong());
    e.setSecondId(r.logicLong());
    e.setName(r.nullableString(24));
    e.setFacebookId(r.nullableString(24));
    e.setGamecenterId(r.nullableString(24));
    e.setValueA(r.vint());
    e.setValueB(r.vint());
    e.setValueC(r.vint());
    // The clan flag is its own draw and does not steer the lines below: the clan id, name and
    // values are filled even when the flag comes out false. A check that compares a filled entry
    // with a decoded one has to take into account how the entry treats those fields in that case.
    e.setHasClan(r.boolean());
    e.setClanId(r.logicLong());
    e.setClanName(r.nullableString(24));
    e.setClanValueA(r.vint());
    e.setClanValueB(r.vint());
    e.setPictureUrl(r.nullableString(24));
    e.setGoogleId(r.nullableString(24));
    e.setValueD(r.vint());
}

// The texts are separate draws, so null and non-null strings can be mixed within one entry, and a
// swap of two neighbouring fields shows up as a difference whenever their values differ.
void fillRandom(InboxListEntry& e, WireRandom& r)
{
    e.setText1(r.nullableString(24));
    e.setText2(r.nullableString(24));
    e.setText3(r.nullableString(24));
    e.setText4(r.nullableString(24));
    e.setText5(r.nullableString(24));
    e.setText6(r.nullableString(24));
    e.setText7(r.nullableString(24));
    e.setText8(r.nullableString(24));
}

void fillRandom(QuorlTVEntry& e, WireRandom& r)
{
    // The log is random text and is not built as JSON, so a filled entry suits encode and decode
    // checks but not code that parses the log.
    e.setBattleLogJson(r.nullableString(24));
    e.setFlag(r.boolean());
    e.setValueC(r.vint());
    e.setValueD(r.vint());
    e.setValueE(r.vint());
    e.setValueF(r.vint());
    e.setValueG(r.vint());
    e.setValueH(r.vint());
    e.setValueI(r.vint());
    e.setValueJ(r.vint());
    // The replay value and id that follow are drawn whatever this flag turns out to be, so an
    // entry can hold a replay id while saying it has no replay.
    e.setHasReplay(r.boolean());
    e.setReplayValue(r.vint());
    e.setReplayId(r.logicLong());
}

// The numbers are independent draws with no game rule between them: the member count does not
// match a member list, and the required score has no relation to the score. This overload serves
// the header inside AllianceFullEntry as well as the elements of JoinableAllianceListMessage and
// AllianceListMessage.
void fillRandom(AllianceHeaderEntry& e, WireRandom& r)
{
    e.setAllianceId(r.logicLong());
    e.setName(r.nullableString(24));
    e.setBadge(r.vint());
    e.setAllianceType(r.vint());
    e.setMemberCount(r.vint());
    e.setScore(r.vint());
    e.setRequiredScore(r.vint());
    e.setValueH1(r.vint());
    e.setValueH2(r.vint());
    e.setValueH3(r.vint());
    e.setValueH4(r.vint());
    e.setDonations(r.vint());
    e.setValueH6(r.vint());
    e.setValueH7(r.vint());
    e.setLocation(r.vint());
    e.setFlagH(r.boolean());
}

// Works on the nested parts in place: the header goes to the AllianceHeaderEntry overload and the
// member list to fillRandomMembers. The header's member count is drawn separately and is not
// brought into line with the number of members in the list.
void fillRandom(AllianceFullEntry& e, WireRandom& r)
{
    fillRandom(e.getHeader(), r);
    e.setTextA(r.nullableString(24));
    e.setDescription(r.nullableString(24));
    fillRandomMembers(e.getMembers(), r);
    // One boolean draw decides between a chest and none, so both forms of the entry get covered.
    // The conditional operator evaluates the boolean first and calls randomClanChest only when it
    // is true; a false result uses no chest draws. Passing nullptr explicitly, instead of skipping
    // the call, lets the no-chest case reach the setter too.
    e.setClanChest(r.boolean() ? randomClanChest(r) : nullptr);
}

// Draws the fields common to the three ranking entry types, which call it before their own
// setters. It needs a name other than fillRandom: inside the AvatarRankingEntry overload, for
// example, fillRandom(e, r) would pick that same overload again and recurse without end. A draw
// added here shifts the values of the fields that follow in all three types.
void fillRankingEntryFields(RankingEntry& e, WireRandom& r)
{
    e.setEntryId(r.logicLong());
    e.setName(r.nullableString(24));
    e.setRank(r.vint());
    e.setScore(r.vint());
    e.setPreviousRank(r.vint());
    e.setValueD(r.vint());
}

// The shared fields are drawn with vint, but the numbers added by this type use int32. The choice
// belongs to the field and not to its name: the clan badge is an int32 draw here, while the badge
// of AllianceRankingEntry is a vint draw. Copying a line from one filler to another can therefore
// bring the wrong kind of draw with it.
void fillRandom(AvatarRankingEntry& e, WireRandom& r)
{
    fillRankingEntryFields(e, r);
    e.setValueA1(r.int32());
    e.setValueA2(r.int32());
    e.setValueA3(r.int32());
    e.setValueA4(r.int32());
    e.setValueA5(r.int32());
    e.setValueA6(r.int32());
    e.setText(r.nullableString(24));
    e.setAvatarId(r.logicLong());
    e.setValueA7(r.int32());
    e.setValueA8(r.int32());
    e.setValueA9(r.int32());
    // As with the friend list entry, a false flag does not stop the clan id, name and badge from
    // being drawn.
    e.setHasClan(r.boolean());
    e.setClanId(r.logicLong());
    e.setClanName(r.nullableString(24));
    e.setClanBadge(r.int32());
}

void fillRandom(AllianceRankingEntry& e, WireRandom& r)
{
    fillRankingEntryFields(e, r);
    e.setBadge(r.vint());
    e.setValueC(r.vint());
    e.setMemberCount(r.vint());
}

// Adds a single text to the shared ranking fields. It is filled in addition to the base name, so
// the two strings are separate draws and normally differ.
void fillRandom(CountryRankingEntry& e, WireRandom& r)
{
    fillRankingEntryFields(e, r);
    e.setCountryName(r.nullableString(24));
}

// Common part of the six clan stream entry fillers. The parameter is the base type, so derived
// entries bind to it without a cast, and only members visible on StreamEntry can be set here. The
// concrete kind of entry is settled by whoever created the object; nothing in this helper changes
// it.
void fillStreamEntryFields(StreamEntry& e, WireRandom& r)
{
    e.setEntryId(r.logicLong());
    e.setSenderAvatarId(r.logicLong());
    e.setThirdId(r.logicLong());
    e.setSenderName(r.nullableString(24));
    e.setSenderValueA(r.vint());
    e.setSenderValueB(r.vint());
    e.setAgeSeconds(r.vint());
    e.setFlagA(r.boolean());
    e.setFlagB(r.boolean());
    e.setValueC(r.vint());
    e.setFlagC(r.boolean());
}

void fillRandom(ChatStreamEntry& e, WireRandom& r)
{
    fillStreamEntryFields(e, r);
    e.setMessage(r.nullableString(24));
}

// The state is a free vint draw and not a pick from a list of known states, so code that switches
// on it must expect numbers it has no case for.
void fillRandom(JoinRequestAllianceStreamEntry& e, WireRandom& r)
{
    fillStreamEntryFields(e, r);
    e.setMessage(r.nullableString(24));
    e.setSecondText(r.nullableString(24));
    e.setState(r.vint());
}

// The event kind is drawn without regard to the target: the target id and name are filled for
// whatever kind comes out.
void fillRandom(AllianceEventStreamEntry& e, WireRandom& r)
{
    fillStreamEntryFields(e, r);
    e.setEventKind(r.vint());
    e.setTargetAvatarId(r.logicLong());
    e.setTargetName(r.nullableString(24));
}

void fillRandom(ReplayStreamEntry& e, WireRandom& r)
{
    fillStreamEntryFields(e, r);
    e.setReplayKind(r.vint());
    e.setReplayId(r.logicLong());
    e.setMessage(r.nullableString(24));
    // The battle log uses string, while the message just above uses nullableString;
    // ChallengeDoneStreamEntry draws its own battle log with nullableString. Keep the distinction
    // when copying lines between these fillers, since it decides whether a null log can be
    // produced.
    e.setBattleLog(r.string(24));
    e.setValueD(r.vint());
    e.setValueE(r.vint());
    e.setValueF(r.vint());
    e.setValueG(r.vint());
    e.setValueH(r.vint());
    e.setValueI(r.vint());
}

// The flags, texts and numbers of a challenge are drawn independently, so combinations that a
// running game might not produce do occur. That is enough for checking that the fields travel
// correctly, but a filled entry does not describe a consistent challenge.
void fillRandom(ChallengeStreamEntry& e, WireRandom& r)
{
    fillStreamEntryFields(e, r);
    e.setMessage(r.nullableString(24));
    e.setSecondText(r.nullableString(24));
    e.setChallengeValue(r.vint());
    e.setFlagP(r.boolean());
    e.setFlagQ(r.boolean());
    e.setValueR(r.vint());
    e.setFlagS(r.boolean());
    // Uses optionalLogicLong where the ids in the shared part use logicLong, so the case of a
    // challenge without an opponent id can come up. None of the flags around it is tied to whether
    // the id is there.
    e.setOpponentId(r.optionalLogicLong());
    e.setFlagT(r.boolean());
    e.setValueU(r.vint());
    e.setFlagV(r.boolean());
}

void fillRandom(ChallengeDoneStreamEntry& e, WireRandom& r)
{
    fillStreamEntryFields(e, r);
    e.setBattleLog(r.nullableString(24));
    e.setValueW(r.vint());
    e.setValueX(r.vint());
    e.setValueY(r.vint());
    e.setValueZ(r.vint());
    e.setFlag(r.boolean());
    // Flag, replay value and replay id are three unrelated draws, in the same order as in
    // BattleReportStreamEntry and QuorlTVEntry. The last two are set for a false flag too.
    e.setHasReplay(r.boolean());
    e.setReplayValue(r.vint());
    e.setReplayId(r.logicLong());
}

void fillRandom(CoOpenParticipant& e, WireRandom& r)
{
    e.setAvatarId(r.logicLong());
    e.setName(r.nullableString(24));
    e.setValue(r.vint());
    e.setSecondValue(r.vint());
    // Fills the participant's own list directly, with no scratch list and no cap. This differs
    // from the lists of a battle event, which are cut down after drawing.
    r.fillIntList(e.getValues());
}

// Common part of the ten avatar stream entry fillers. AvatarStreamEntry has its own helper beside
// the one for StreamEntry because the two bases have different setters. The sender id is optional
// here but not in the clan stream, so entries without a sender are covered only on this side.
void fillAvatarStreamEntryFields(AvatarStreamEntry& e, WireRandom& r)
{
    e.setEntryId(r.logicLong());
    e.setSenderAvatarId(r.optionalLogicLong());
    e.setSenderName(r.nullableString(24));
    e.setSenderValue(r.vint());
    e.setAgeSeconds(r.vint());
    e.setNewFlag(r.boolean());
    e.setSecondFlag(r.boolean());
}

// Ends with the replay flag, value and id after the log and the plain numbers. The log is
// arbitrary text, so the numbers next to it do not summarise anything found in it.
void fillRandom(BattleReportStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setBattleLog(r.nullableString(24));
    e.setFlag(r.boolean());
    e.setValueK(r.vint());
    e.setValueL(r.vint());
    e.setValueM(r.vint());
    e.setHasReplay(r.boolean());
    e.setReplayValue(r.vint());
    e.setReplayId(r.logicLong());
}

// Whether the request was accepted is drawn apart from the response text, so a refusal and an
// acceptance can carry the same sort of text. The alliance badge is an int32 draw here, unlike the
// vint draw in AllianceHeaderEntry.
void fillRandom(JoinAllianceResponseAvatarStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setAllianceId(r.logicLong());
    e.setAllianceName(r.nullableString(24));
    e.setAllianceBadge(r.int32());
    e.setResponseText(r.nullableString(24));
    e.setAccepted(r.boolean());
    e.setOptionalId(r.optionalLogicLong());
}

// Matches the join response filler without the text and the accepted flag. The optional id is
// still the last draw, so it can be absent while the alliance id is set.
void fillRandom(AllianceInvitationAvatarStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setAllianceId(r.logicLong());
    e.setAllianceName(r.nullableString(24));
    e.setAllianceBadge(r.int32());
    e.setOptionalId(r.optionalLogicLong());
}

void fillRandom(AllianceKickOutStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setMessage(r.nullableString(24));
    e.setAllianceId(r.logicLong());
    e.setAllianceName(r.nullableString(24));
    e.setAllianceBadge(r.int32());
    e.setOptionalId(r.optionalLogicLong());
}

// The optional id is drawn straight after the message here, whereas the kick-out, invitation and
// join response fillers draw it last. Bringing this one into line with them would compile, but it
// would change the values that a given seed produces for the fields after the message.
void fillRandom(AllianceMailAvatarStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setMessage(r.nullableString(24));
    e.setOptionalId(r.optionalLogicLong());
    e.setSecondText(r.nullableString(24));
    e.setAllianceId(r.logicLong());
    e.setAllianceName(r.nullableString(24));
    e.setAllianceBadge(r.int32());
}

// The spell data id is a plain number with no lookup in the data tables, so it need not name an
// existing spell. A filled entry should not be handed to code that resolves the id.
void fillRandom(DonationReceivedStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setCardCount(r.vint());
    e.setSpellDataId(r.vint());
}

// Draws nothing beyond the shared fields, but the overload still has to exist: the avatar stream
// dispatcher calls fillRandom on the exact type, and no overload in this group accepts the base
// class.
void fillRandom(DeviceLinkedStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
}

// Both texts come from string and not from nullableString, in contrast to the sender name set by
// the shared helper. SurvivalStreamEntry treats its text the same way.
void fillRandom(TournamentStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setTournamentId(r.logicLong());
    e.setValueN(r.vint());
    e.setValueO(r.vint());
    e.setTextP(r.string(24));
    e.setTextQ(r.string(24));
}

void fillRandom(SurvivalStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setValueS(r.vint());
    e.setValueT(r.vint());
    e.setTextU(r.string(24));
}

// Three separate nullable texts and two flags follow the shared part. Since each text is its own
// draw, an entry with a title but no message is a possible result.
void fillRandom(AdminMessageAvatarStreamEntry& e, WireRandom& r)
{
    fillAvatarStreamEntryFields(e, r);
    e.setFlagA(r.boolean());
    e.setTitle(r.nullableString(24));
    e.setMessage(r.nullableString(24));
    e.setThirdText(r.nullableString(24));
    e.setFlagB(r.boolean());
}

// Shared by the three messages that report an account as already bound, which pass their nested
// record here. The account id is optional, and the other fields are filled whether or not it is
// present, so a record without an account can still hold a pass token.
void fillRandom(BoundAccountRecord& e, WireRandom& r)
{
    e.setSocialId(r.nullableString(24));
    e.setAccountId(r.optionalLogicLong());
    e.setPassToken(r.nullableString(24));
    e.setFirstDisplayText(r.nullableString(24));
    e.setDisplayNumber(r.int32());
    e.setSecondDisplayText(r.nullableString(24));
}

// The version numbers are int32 draws, while LoginMessage draws the numbers of the same name with
// vint. The content hash is random text and not a digest of anything, so it will not match real
// content.
void fillRandom(ClientHelloMessage& m, WireRandom& r)
{
    m.setProtocol(r.int32());
    m.setKeyVersion(r.int32());
    m.setMajorVersion(r.int32());
    m.setMinorVersion(r.int32());
    m.setBuildVersion(r.int32());
    m.setContentHash(r.string(24));
    m.setDeviceType(r.int32());
    m.setAppStore(r.int32());
}

// The setters with a number in their name follow the order of the calls: setFlag13 is the 13th
// call, setText14 the 14th, setFlag20 the 20th, setValue22 the 22nd and setValue27 the 27th and
// last. This gives a quick check after an edit, because a line added or lost in the middle breaks
// the match from that point on.
void fillRandom(LoginMessage& m, WireRandom& r)
{
    m.setAccountId(r.logicLong());
    m.setPassToken(r.nullableString(24));
    m.setMajorVersion(r.vint());
    m.setContentVersion(r.vint());
    m.setBuildVersion(r.vint());
    m.setContentHash(r.nullableString(24));
    // Gets a random string like its neighbours in spite of the setter's name, so the test also
    // covers this field with content in it.
    m.setEmptyText(r.nullableString(24));
    m.setDeviceId(r.nullableString(24));
    m.setMacAddress(r.nullableString(24));
    m.setDeviceModel(r.nullableString(24));
    m.setAdvertisingId(r.nullableString(24));
    m.setOsVersion(r.nullableString(24));
    m.setFlag13(r.boolean());
    // From here on most texts use string, where the ones above use nullableString; the vendor id
    // further down is the exception and stays nullable. Check each field on its own before
    // changing it, as its neighbours are no guide.
    m.setText14(r.string(24));
    m.setText15(r.string(24));
    m.setPreferredLanguage(r.string(24));
    m.setLanguage(r.vint());
    m.setFacebookAttributionId(r.string(24));
    m.setAdvertisingTrackingEnabled(r.boolean());
    m.setFlag20(r.boolean());
    m.setVendorId(r.nullableString(24));
    m.setValue22(r.vint());
    m.setFirstText(r.string(24));
    m.setSecondText(r.string(24));
    m.setText25(r.string(24));
    m.setText26(r.string(24));
    m.setValue27(r.vint());
}

void fillRandom(ClientCapabilitiesMessage& m, WireRandom& r)
{
    m.setRoundTripMillis(r.vint());
    m.setCapabilities(r.nullableString(24));
}

void fillRandom(RequestSectorStateMessage& m, WireRandom& r)
{
    m.setTick(r.vint());
}

void fillRandom(SectorCommandMessage& m, WireRandom& r)
{
    m.setAccountIdHigh(r.vint());
    m.setAccountIdLow(r.vint());
    m.setChecksum(r.vint());
    m.setTick(r.vint());
    // A draw of 0 skips the command and a draw of 1 or 2 sets one, which exercises the message
    // both with and without a command. In the skipped case nothing is written, so the message
    // keeps whatever command it already had; start from a newly built message if the empty case is
    // to be seen.
    if (r.below(3) != 0) {
        // The command comes from the set named by kClientCommandTypes.
        // AvailableServerCommandMessage uses the server set and BattleCommandMessage the set for
        // any command, so the constant has to fit the message being filled.
        m.setCommand(randomEncodedCommand(r, kClientCommandTypes));
    }
}

// The call inside resolves to the LogicBattleEvent overload because of the argument's type, so
// this is not recursion. It works on the event held by the message, and the list caps are applied
// there.
void fillRandom(SendBattleEventMessage& m, WireRandom& r)
{
    fillRandom(m.getBattleEvent(), r);
}

void fillRandom(SendBattleEventSpectateMessage& m, WireRandom& r)
{
    fillRandom(m.getBattleEvent(), r);
}

void fillRandom(GoHomeMessage& m, WireRandom& r)
{
    m.setFlag(r.boolean());
    m.setValue(r.int32());
}

// The tick and checksum are drawn independently of the commands. The checksum therefore does not
// correspond to the state that the commands would produce, and the message cannot be used to test
// checksum agreement.
void fillRandom(EndClientTurnMessage& m, WireRandom& r)
{
    m.setTick(r.vint());
    m.setChecksum(r.vint());
    // Fills the message's command list in place. How many draws this takes can vary with the
    // commands produced, so the debug bytes set after it have no fixed position in the generator's
    // sequence.
    fillRandomCommands(m.getCommands(), r);
    m.setDebugBytes(r.bytes(16));
}

// Same draws in the same order as EndClientTurnMessage, without the closing debug bytes. From the
// same generator state the two messages get equal ticks, checksums and commands.
void fillRandom(HomeLogicStoppedMessage& m, WireRandom& r)
{
    m.setTick(r.vint());
    m.setChecksum(r.vint());
    fillRandomCommands(m.getCommands(), r);
}

// The key is random bytes from the test generator, so it is repeatable for a given seed. It has no
// link to the values drawn for a ClientHelloMessage.
void fillRandom(ServerHelloMessage& m, WireRandom& r)
{
    m.setSessionKey(r.bytes(24));
}

// All the texts are filled whatever the error code is, so a redirect host or a content link can
// accompany any code. The numbered setters match the order of the calls here as well: setText2 is
// the second call and setText9 the ninth.
void fillRandom(LoginFailedMessage& m, WireRandom& r)
{
    m.setErrorCode(r.vint());
    m.setText2(r.nullableString(24));
    m.setRedirectHost(r.nullableString(24));
    m.setContentUrl(r.nullableString(24));
    m.setUpdateText(r.nullableString(24));
    m.setText6(r.nullableString(24));
    m.setValue7(r.vint());
    m.setFlag8(r.boolean());
    m.setText9(r.nullableString(24));
}

// The numbers in the setter names again give the position of the call: setValue6 is the 6th,
// setText10 the 10th, setValue17 the 17th and setText20 the 20th. Dates, counts and the address
// are random values without a real format, so they should be compared as they are and not parsed.
void fillRandom(LoginOkMessage& m, WireRandom& r)
{
    m.setAccountId(r.logicLong());
    m.setSecondId(r.logicLong());
    m.setPassToken(r.nullableString(24));
    m.setFacebookId(r.nullableString(24));
    m.setGamecenterId(r.nullableString(24));
    m.setValue6(r.vint());
    m.setValue7(r.vint());
    m.setValueA(r.vint());
    m.setValueB(r.vint());
    m.setText10(r.nullableString(24));
    m.setSessionCount(r.vint());
    m.setPlayTimeSeconds(r.vint());
    m.setDaysSinceStartedPlaying(r.vint());
    m.setText14(r.nullableString(24));
    m.setText15(r.nullableString(24));
    m.setAccountCreatedDate(r.nullableString(24));
    m.setValue17(r.vint());
    m.setGoogleServiceId(r.nullableString(24));
    m.setText19(r.nullableString(24));
    m.setText20(r.nullableString(24));
    m.setLoginCountry(r.nullableString(24));
    m.setContentUrl(r.nullableString(24));
    m.setIpAddress(r.nullableString(24));
}

void fillRandom(ShutdownStartedMessage& m, WireRandom& r)
{
    m.setValue(r.vint());
}

void fillRandom(DisconnectedMessage& m, WireRandom& r)
{
    m.setReason(r.vint());
}

void fillRandom(OutOfSyncMessage& m, WireRandom& r)
{
    m.setValue1(r.vint());
    m.setValue2(r.vint());
    m.setValue3(r.vint());
}

void fillRandom(ServerErrorMessage& m, WireRandom& r)
{
    m.setText(r.nullableString(24));
}

// The command is set on each fill, with no chance of being left out, unlike in
// SectorCommandMessage.
void fillRandom(AvailableServerCommandMessage& m, WireRandom& r)
{
    m.setCommand(randomEncodedCommand(r, kServerCommandTypes));
}

// Hands the whole message to fillRandomHomeData and draws nothing itself. The thin overload is
// needed so that the message dispatcher can treat this type like the others.
void fillRandom(OwnHomeDataMessage& m, WireRandom& r)
{
    fillRandomHomeData(m, r);
}

// Follows the pattern of EndClientTurnMessage, with a turn in place of a tick and state bytes in
// place of debug bytes. The state bytes are arbitrary and do not describe a battle state that
// could be loaded.
void fillRandom(SectorHeartbeatMessage& m, WireRandom& r)
{
    m.setTurn(r.vint());
    m.setChecksum(r.vint());
    fillRandomCommands(m.getCommands(), r);
    m.setStateBytes(r.bytes(16));
}

void fillRandom(BattleEventMessage& m, WireRandom& r)
{
    fillRandom(m.getBattleEvent(), r);
}

// Takes its command from kAnyCommandTypes, the one use of that set here, so client and server
// commands alike can be placed in the message.
void fillRandom(BattleCommandMessage& m, WireRandom& r)
{
    m.setTick(r.vint());
    m.setCommand(randomEncodedCommand(r, kAnyCommandTypes));
}

// Two kinds of raw value meet here: the session id is drawn as bytes and the nonce as a string.
// The port is a free vint draw with no limit to the range of real port numbers, so the result is
// not meant for opening a connection.
void fillRandom(UdpConnectionInfoMessage& m, WireRandom& r)
{
    m.setServerPort(r.vint());
    m.setServerHost(r.nullableString(24));
    m.setSessionId(r.bytes(24));
    m.setNonce(r.string(24));
}

void fillRandom(BindFacebookAccountMessage& m, WireRandom& r)
{
    m.setForce(r.boolean());
    m.setFacebookId(r.nullableString(24));
    m.setAccessToken(r.nullableString(24));
}

// Signature, salt and timestamp are byte draws, the other fields are texts. The signature is not
// computed from the rest, so a filled message would not pass a real signature check.
void fillRandom(BindGamecenterAccountMessage& m, WireRandom& r)
{
    m.setForce(r.boolean());
    m.setPlayerId(r.nullableString(24));
    m.setPublicKeyUrl(r.nullableString(24));
    m.setBundleId(r.nullableString(24));
    m.setSignature(r.bytes(24));
    m.setSalt(r.bytes(24));
    m.setTimestamp(r.bytes(24));
}

void fillRandom(BindGoogleServiceAccountMessage& m, WireRandom& r)
{
    m.setForce(r.boolean());
    m.setFirstText(r.nullableString(24));
    m.setSecondText(r.nullableString(24));
}

void fillRandom(FacebookAccountBoundMessage& m, WireRandom& r)
{
    m.setResult(r.vint());
}

void fillRandom(GamecenterAccountBoundMessage& m, WireRandom& r)
{
    m.setResult(r.vint());
    m.setText(r.nullableString(24));
}

// The result is an int32 draw, whereas the Facebook and Gamecenter versions of this message draw
// theirs with vint. The three look alike but are not interchangeable.
void fillRandom(GoogleServiceAccountBoundMessage& m, WireRandom& r)
{
    m.setResult(r.int32());
}

void fillRandom(FacebookAccountAlreadyBoundMessage& m, WireRandom& r)
{
    fillRandom(m.getAccount(), r);
}

// Fills the nested record through the BoundAccountRecord overload, then adds one text of its own.
// The Facebook and Google versions stop after the record.
void fillRandom(GamecenterAccountAlreadyBoundMessage& m, WireRandom& r)
{
    fillRandom(m.getAccount(), r);
    m.setExtraText(r.nullableString(24));
}

void fillRandom(GoogleServiceAccountAlreadyBoundMessage& m, WireRandom& r)
{
    fillRandom(m.getAccount(), r);
}

// The flag does not depend on the account id; both are filled every time.
void fillRandom(AccountSwitchedMessage& m, WireRandom& r)
{
    m.setAccountId(r.logicLong());
    m.setFlag(r.boolean());
}

void fillRandom(ResetAccountMessage& m, WireRandom& r)
{
    m.setValue(r.vint());
}

// The token is drawn as bytes and not as text, so it can contain values that do not form a
// readable string.
void fillRandom(SetDeviceTokenMessage& m, WireRandom& r)
{
    m.setToken(r.bytes(24));
    m.setValue(r.vint());
}

void fillRandom(LogicDeviceLinkEnterCodeMessage& m, WireRandom& r)
{
    // Passes the length defined by LogicStaticData in place of the 24 used for ordinary texts. The
    // value is asked for on each fill, so the test follows a change of the code length without an
    // edit here. The response and confirm messages do the same.
    m.setLinkCode(r.string(LogicStaticData::getDeviceLinkCodeLength()));
}

// Only the link code takes its length from LogicStaticData; the second text and the pass token use
// 24. The result is drawn without regard to the other fields, so a pass token and an account id
// are present for any result.
void fillRandom(LogicDeviceLinkResponseMessage& m, WireRandom& r)
{
    m.setLinkCode(r.string(LogicStaticData::getDeviceLinkCodeLength()));
    m.setSecondText(r.string(24));
    m.setValueA(r.int32());
    m.setValueB(r.int32());
    m.setResult(r.int32());
    m.setPassToken(r.string(24));
    m.setAccountId(r.logicLong());
}

// The code is a new draw and not the one given to LogicDeviceLinkEnterCodeMessage. A test that
// plays through the linking steps has to copy the code from one message to the next itself.
void fillRandom(LogicDeviceLinkConfirmYesMessage& m, WireRandom& r)
{
    m.setLinkCode(r.string(LogicStaticData::getDeviceLinkCodeLength()));
    m.setPassToken(r.string(24));
    m.setDeviceName(r.string(24));
    m.setAccountId(r.logicLong());
}

void fillRandom(LogicDeviceLinkDoneMessage& m, WireRandom& r)
{
    m.setPassToken(r.string(24));
    m.setAccountId(r.logicLong());
}

// The flag and the error code are independent, so a false flag does not imply a code of zero.
void fillRandom(LogicDeviceLinkErrorMessage& m, WireRandom& r)
{
    m.setFlag(r.boolean());
    m.setErrorCode(r.int32());
}

// The price is set as text, next to the currency code, while the receipt is bytes. None of these
// has a real format: the price need not be a number and the receipt cannot be verified.
void fillRandom(AppleBillingRequestMessage& m, WireRandom& r)
{
    m.setTransactionId(r.string(24));
    m.setProductId(r.string(24));
    m.setCurrencyCode(r.string(24));
    m.setPrice(r.string(24));
    m.setReceipt(r.bytes(24));
}

void fillRandom(AppleBillingProcessedByServerMessage& m, WireRandom& r)
{
    m.setTransactionId(r.string(24));
    m.setSecondText(r.string(24));
    m.setValue(r.int32());
}

void fillRandom(BillingRequestFailedMessage& m, WireRandom& r)
{
    m.setErrorCode(r.vint());
    m.setTransactionId(r.string(24));
    // A flag by name, but drawn as a vint and not as a boolean, so values other than 0 and 1 can
    // turn up.
    m.setFinishFlag(r.vint());
}

void fillRandom(GoogleBillingRequestMessage& m, WireRandom& r)
{
    m.setText1(r.string(24));
    m.setText2(r.string(24));
    m.setText3(r.string(24));
    m.setText4(r.string(24));
    m.setText5(r.string(24));
    m.setText6(r.string(24));
}

void fillRandom(GoogleBillingProcessedByServerMessage& m, WireRandom& r)
{
    m.setTransactionId(r.string(24));
    m.setSecondText(r.string(24));
    m.setValue(r.int32());
}

void fillRandom(MatchmakeInfoMessage& m, WireRandom& r)
{
    m.setEstimatedWait(r.int32());
    m.setGameType(r.int32());
}

void fillRandom(MatchmakeFailedMessage& m, WireRandom& r)
{
    m.setErrorCode(r.int32());
}

// The accept, decline, verified and not-friend messages draw the same two ids in the same order,
// so they come out with equal ids from the same generator state. Each still needs its own
// overload, because the dispatcher selects by concrete type.
void fillRandom(AcceptFriendlyChallengeMessage& m, WireRandom& r)
{
    m.setChallengerId(r.logicLong());
    m.setChallengeEntryId(r.logicLong());
}

void fillRandom(DeclineFriendlyChallengeMessage& m, WireRandom& r)
{
    m.setChallengerId(r.logicLong());
    m.setChallengeEntryId(r.logicLong());
}

void fillRandom(VerifiedFriendlyChallengeMessage& m, WireRandom& r)
{
    m.setChallengerId(r.logicLong());
    m.setChallengeEntryId(r.logicLong());
}

void fillRandom(NotFriendFriendlyChallengeMessage& m, WireRandom& r)
{
    m.setChallengerId(r.logicLong());
    m.setChallengeEntryId(r.logicLong());
}

// The second id is optional and the first is not, as in FriendlyChallengeAcceptedMessage. Because
// the reason is drawn first, the two messages do not get the same ids from the same generator
// state.
void fillRandom(FriendlyChallengeFailedMessage& m, WireRandom& r)
{
    m.setReason(r.vint());
    m.setFirstId(r.logicLong());
    m.setSecondId(r.optionalLogicLong());
}

void fillRandom(FriendlyChallengeAcceptedMessage& m, WireRandom& r)
{
    m.setFirstId(r.logicLong());
    m.setSecondId(r.optionalLogicLong());
}

void fillRandom(ChallengeStreamMessage& m, WireRandom& r)
{
    m.setMessage(r.nullableString(24));
}

// The list is filled in place and its length is left to fillStringList, so the code that reads the
// message must cope with different numbers of ids.
void fillRandom(AskForPlayingFacebookFriendsMessage& m, WireRandom& r)
{
    r.fillStringList(m.getFriendIds());
}

void fillRandom(AskForPlayingGamecenterFriendsMessage& m, WireRandom& r)
{
    r.fillStringList(m.getFriendIds());
}

void fillRandom(FriendListMessage& m, WireRandom& r)
{
    m.setListKind(r.int32());
    // The lambda gives fillList one callable for one element type. The bare name fillRandom stands
    // for a whole set of overloads and could not be passed as it is. Capturing r by reference
    // keeps all elements on the same sequence; with a copy, the draws made for the entries would
    // not advance the caller's generator.
    r.fillList(m.getEntries(), [&r](FriendListEntry& e) { fillRandom(e, r); });
}

void fillRandom(AvatarOnlineStatusUpdated& m, WireRandom& r)
{
    m.setAvatarId(r.logicLong());
    m.setStatus(r.vint());
}

// Five separate int32 draws, so swapping two of the values in the encoding shows up as a mismatch
// whenever the drawn numbers differ.
void fillRandom(SearchAvatarsMessage& m, WireRandom& r)
{
    m.setValue1(r.int32());
    m.setValue2(r.int32());
    m.setValue3(r.int32());
    m.setValue4(r.int32());
    m.setValue5(r.int32());
}

// The elements are plain ids and not entries with fields, so the generator fills the list itself
// and no lambda is needed.
void fillRandom(AvatarListMessage& m, WireRandom& r)
{
    r.fillLogicLongList(m.getAvatarIds());
}

void fillRandom(ChangeAvatarNameMessage& m, WireRandom& r)
{
    m.setName(r.nullableString(24));
    m.setFlag(r.boolean());
}

void fillRandom(AvatarNameChangeFailedMessage& m, WireRandom& r)
{
    m.setErrorCode(r.vint());
    m.setText(r.nullableString(24));
}

void fillRandom(AvatarNameCheckRequestMessage& m, WireRandom& r)
{
    m.setName(r.nullableString(24));
}

// The invalid flag and the error code are drawn apart, so a name reported as valid can come with
// an error code. Read the fields one by one and do not infer one from the other.
void fillRandom(AvatarNameCheckResponseMessage& m, WireRandom& r)
{
    m.setInvalid(r.boolean());
    m.setErrorCode(r.int32());
    m.setName(r.nullableString(24));
}

void fillRandom(ReportUserMessage& m, WireRandom& r)
{
    m.setReason(r.vint());
    m.setReportedAvatarId(r.logicLong());
}

void fillRandom(ReportUserStatusMessage& m, WireRandom& r)
{
    m.setValue1(r.vint());
    m.setValue2(r.vint());
}

void fillRandom(ChatAccountBanStatusMessage& m, WireRandom& r)
{
    m.setStatus(r.vint());
}

// The id is optional, which lets the request be tested both with an avatar and without one.
void fillRandom(AskForLastAvatarTournamentResultsMessage& m, WireRandom& r)
{
    m.setAvatarId(r.optionalLogicLong());
}

// The count is a free int32 draw with no connection to the number of entries that InboxListMessage
// receives.
void fillRandom(InboxCountMessage& m, WireRandom& r)
{
    m.setCount(r.int32());
}

void fillRandom(InboxListMessage& m, WireRandom& r)
{
    r.fillList(m.getEntries(), [&r](InboxListEntry& e) { fillRandom(e, r); });
}

void fillRandom(AskForTVContentMessage& m, WireRandom& r)
{
    m.setChannel(r.vint());
}

void fillRandom(QuorlTVContentMessage& m, WireRandom& r)
{
    r.fillList(m.getEntries(), [&r](QuorlTVEntry& e) { fillRandom(e, r); });
    // Drawn after the entries, so its value depends on how many there are. Each QuorlTVEntry makes
    // 13 calls on the generator, so with two entries 26 calls come before this one, and with an
    // empty list none do. Moving the line above the list would change what a known seed yields.
    m.setChannel(r.vint());
}

void fillRandom(AskForBattleReplayStreamMessage& m, WireRandom& r)
{
    m.setAvatarId(r.logicLong());
}

// The source code and the five source flags are independent, so a code can be combined with any
// pattern of flags. The second id is optional, while the replay id is not.
void fillRandom(HomeBattleReplayMessage& m, WireRandom& r)
{
    m.setReplayId(r.logicLong());
    m.setSecondId(r.optionalLogicLong());
    m.setReplayValue(r.vint());
    m.setEntryValue(r.vint());
    m.setValue(r.vint());
    m.setSourceCode(r.vint());
    // The flags are set in the order 3, 0, 1, 2, 4 and not by number. Sorting the lines would
    // leave the message valid but give each moved flag a different draw, so results recorded for a
    // seed would no longer match.
    m.setSourceFlag3(r.boolean());
    m.setSourceFlag0(r.boolean());
    m.setSourceFlag1(r.boolean());
    m.setSourceFlag2(r.boolean());
    m.setSourceFlag4(r.boolean());
    m.setTrailingValue(r.vint());
}

// The replay data is random bytes, not a recorded battle, so it can be carried and compared but
// not played back.
void fillRandom(HomeBattleReplayDataMessage& m, WireRandom& r)
{
    m.setValue(r.vint());
    m.setReplayData(r.bytes(24));
}

void fillRandom(HomeBattleReplayFailedMessage& m, WireRandom& r)
{
    m.setErrorCode(r.int32());
}

void fillRandom(HomeBattleReplayViewedMessage& m, WireRandom& r)
{
    m.setValue(r.vint());
    m.setReplayId(r.logicLong());
}

void fillRandom(VisitHomeMessage& m, WireRandom& r)
{
    m.setAvatarId(r.optionalLogicLong());
}

// The setter numbers follow the position of the calls. After the 13 numbered values, setData is
// the 14th call and setFlag the 15th, which is why the next one is setValue16 and no setValue14 or
// setValue15 appears.
void fillRandom(BattleResultMessage& m, WireRandom& r)
{
    m.setValue1(r.vint());
    m.setValue2(r.vint());
    m.setValue3(r.vint());
    m.setValue4(r.vint());
    m.setValue5(r.vint());
    m.setValue6(r.vint());
    m.setValue7(r.vint());
    m.setValue8(r.vint());
    m.setValue9(r.vint());
    m.setValue10(r.vint());
    m.setValue11(r.vint());
    m.setValue12(r.vint());
    m.setValue13(r.vint());
    m.setData(r.bytes(24));
    m.setFlag(r.boolean());
    m.setValue16(r.vint());
    m.setValue17(r.vint());
    m.setValue18(r.vint());
    m.setValue19(r.vint());
}

void fillRandom(PlayersOnlineMessage& m, WireRandom& r)
{
    m.setPlayersOnline(r.vint());
}

// The alliance type, location and badge are free vint draws, not picks from the valid choices. A
// filled message can therefore hold settings that a check of the contents would turn down.
void fillRandom(CreateAllianceMessage& m, WireRandom& r)
{
    m.setName(r.nullableString(24));
    m.setDescription(r.nullableString(24));
    m.setBadge(r.vint());
    m.setAllianceType(r.vint());
    m.setRequiredScore(r.vint());
    m.setLocation(r.vint());
}

void fillRandom(AskForAllianceDataMessage& m, WireRandom& r)
{
    m.setAllianceId(r.logicLong());
}

void fillRandom(JoinAllianceMessage& m, WireRandom& r)
{
    m.setAllianceId(r.logicLong());
    m.setJoinValue(r.int32());
}

void fillRandom(ChangeAllianceMemberRoleMessage& m, WireRandom& r)
{
    m.setMemberId(r.logicLong());
    m.setRole(r.vint());
}

// Neither id points at anything that exists: the spell is not looked up and the stream entry id is
// not taken from a filled request.
void fillRandom(DonateAllianceUnitMessage& m, WireRandom& r)
{
    m.setSpellDataId(r.vint());
    m.setStreamEntryId(r.logicLong());
}

// Same as CreateAllianceMessage without the name: description, badge, type, required score and
// location, in that order. A setting added to one of the two messages probably has to be
// considered for the other.
void fillRandom(ChangeAllianceSettingsMessage& m, WireRandom& r)
{
    m.setDescription(r.nullableString(24));
    m.setBadge(r.vint());
    m.setAllianceType(r.vint());
    m.setRequiredScore(r.vint());
    m.setLocation(r.vint());
}

// The join value is an int32 draw, as in JoinAllianceMessage; here the text is drawn between the
// id and that value.
void fillRandom(RequestJoinAllianceMessage& m, WireRandom& r)
{
    m.setAllianceId(r.logicLong());
    m.setMessage(r.nullableString(24));
    m.setJoinValue(r.int32());
}

void fillRandom(RespondToAllianceJoinRequestMessage& m, WireRandom& r)
{
    m.setStreamEntryId(r.logicLong());
    m.setAccept(r.boolean());
    m.setText(r.nullableString(24));
}

// The limits are not ordered: the minimum number of members can come out larger than the maximum.
// That does no harm when the fields are only encoded and decoded, but as a search such a message
// may match nothing.
void fillRandom(SearchAlliancesMessage& m, WireRandom& r)
{
    m.setNameFilter(r.nullableString(24));
    m.setLocation(r.vint());
    m.setMinimumMembers(r.int32());
    m.setMaximumMembers(r.int32());
    m.setMinimumScore(r.int32());
    m.setJoinableOnly(r.boolean());
    m.setSearchValueA(r.int32());
    m.setSearchValueB(r.int32());
}

void fillRandom(AllianceOnlineStatusUpdatedMessage& m, WireRandom& r)
{
    m.setOnlineCount(r.vint());
}

// The nested AllianceFullEntry carries everything, so this one call covers the header, the members
// and the optional chest.
void fillRandom(AllianceDataMessage& m, WireRandom& r)
{
    fillRandom(m.getEntry(), r);
}

void fillRandom(AllianceJoinFailedMessage& m, WireRandom& r)
{
    m.setReason(r.vint());
}

void fillRandom(AllianceJoinOkMessage& m, WireRandom& r)
{
    // Takes a join command from its own builder and not from randomEncodedCommand, because this
    // message is meant for that one command type. AllianceLeaveOkMessage does the same with the
    // leave command.
    m.setCommand(randomJoinAllianceCommand(r));
}

void fillRandom(JoinableAllianceListMessage& m, WireRandom& r)
{
    r.fillList(m.getEntries(), [&r](AllianceHeaderEntry& e) { fillRandom(e, r); });
}

void fillRandom(AllianceLeaveOkMessage& m, WireRandom& r)
{
    m.setCommand(randomLeaveAllianceCommand(r));
}

void fillRandom(ChangeAllianceMemberRoleOkMessage& m, WireRandom& r)
{
    m.setMemberId(r.logicLong());
    m.setRole(r.vint());
}

void fillRandom(KickAllianceMemberOkMessage& m, WireRandom& r)
{
    m.setMemberId(r.logicLong());
}

void fillRandom(AllianceMemberMessage& m, WireRandom& r)
{
    // The member is built as a complete object and handed over through the setter, unlike the
    // member list of AllianceFullEntry, which is filled in place.
    m.setMember(randomMember(r));
}

void fillRandom(AllianceMemberRemovedMessage& m, WireRandom& r)
{
    m.setMemberId(r.logicLong());
}

void fillRandom(AllianceListMessage& m, WireRandom& r)
{
    // The search text is drawn before the list, so its value does not depend on how many headers
    // follow. The headers are not filtered by it and need not match.
    m.setSearchText(r.nullableString(24));
    r.fillList(m.getEntries(), [&r](AllianceHeaderEntry& e) { fillRandom(e, r); });
}

void fillRandom(AllianceJoinRequestFailedMessage& m, WireRandom& r)
{
    m.setReason(r.vint());
}

void fillRandom(AllianceFullEntryUpdateMessage& m, WireRandom& r)
{
    // The description uses string here but nullableString in AllianceFullEntry,
    // CreateAllianceMessage and ChangeAllianceSettingsMessage, so a null description is covered by
    // those and not by this update.
    m.setDescription(r.string(24));
    m.setUpdateValueA(r.vint());
    m.setUpdateValueB(r.vint());
    m.setLocation(r.vint());
    m.setRequiredScore(r.vint());
    m.setBadge(r.vint());
    m.setAllianceType(r.vint());
    m.setOptionalId(r.optionalLogicLong());
}

void fillRandom(AllianceCreateFailedMessage& m, WireRandom& r)
{
    m.setReason(r.vint());
}

void fillRandom(AllianceStreamEntryRemovedMessage& m, WireRandom& r)
{
    m.setEntryId(r.logicLong());
}

void fillRandom(ChatToAllianceStreamMessage& m, WireRandom& r)
{
    m.setMessage(r.nullableString(24));
}

void fillRandom(AvatarStreamEntryRemovedMessage& m, WireRandom& r)
{
    m.setEntryId(r.logicLong());
}

// The avatar id may be absent, and the list kind is any int32, not one of a known set. The local
// and arena requests follow the same lines, with a filter text or an arena value drawn between the
// two.
void fillRandom(AskForAvatarRankingListMessage& m, WireRandom& r)
{
    m.setAvatarId(r.optionalLogicLong());
    m.setListKind(r.int32());
}

void fillRandom(AskForAvatarLocalRankingListMessage& m, WireRandom& r)
{
    m.setAvatarId(r.optionalLogicLong());
    m.setFilterText(r.nullableString(24));
    m.setListKind(r.int32());
}

void fillRandom(AskForAvatarArenaRankingListMessage& m, WireRandom& r)
{
    m.setAvatarId(r.optionalLogicLong());
    m.setArenaValue(r.int32());
    m.setListKind(r.int32());
}

// The local flag and the optional alliance id are independent, so all four combinations of flag
// and id can occur.
void fillRandom(AskForAllianceRankingListMessage& m, WireRandom& r)
{
    m.setLocal(r.boolean());
    m.setAllianceId(r.optionalLogicLong());
}

void fillRandom(AskForCountryRankingListMessage& m, WireRandom& r)
{
    m.setListKind(r.int32());
}

void fillRandom(AvatarRankingListMessage& m, WireRandom& r)
{
    r.fillList(m.getEntries(), [&r](AvatarRankingEntry& e) { fillRandom(e, r); });
    // Comes after the entries and so depends on the number drawn, like the channel of
    // QuorlTVContentMessage. The local and arena lists use the same entry type but have no timer.
    m.setTimerSeconds(r.int32());
}

void fillRandom(AvatarLocalRankingListMessage& m, WireRandom& r)
{
    r.fillList(m.getEntries(), [&r](AvatarRankingEntry& e) { fillRandom(e, r); });
}

void fillRandom(AvatarArenaRankingListMessage& m, WireRandom& r)
{
    r.fillList(m.getEntries(), [&r](AvatarRankingEntry& e) { fillRandom(e, r); });
}

void fillRandom(AllianceRankingListMessage& m, WireRandom& r)
{
    // Same pattern as the avatar lists; naming AllianceRankingEntry as the lambda's parameter is
    // what selects the right overload. The local alliance list is filled in an identical way.
    r.fillList(m.getEntries(), [&r](AllianceRankingEntry& e) { fillRandom(e, r); });
}

void fillRandom(AllianceLocalRankingListMessage& m, WireRandom& r)
{
    r.fillList(m.getEntries(), [&r](AllianceRankingEntry& e) { fillRandom(e, r); });
}

// Pairs the list with a timer, as AvatarRankingListMessage does. The entries are not sorted and
// their ranks are random, so the list does not form a real ranking.
void fillRandom(CountryRankingListMessage& m, WireRandom& r)
{
    r.fillList(m.getEntries(), [&r](CountryRankingEntry& e) { fillRandom(e, r); });
    m.setTimerSeconds(r.int32());
}

// Bridges from a base reference to the overload for the concrete type, which C++ picks at compile
// time from the static type. Without the cast no overload here would fit a StreamEntry. It returns
// true once an entry is filled. The first cast that succeeds wins, so a class derived from another
// one in this chain must be tested before its parent, or only the parent's filler would run.
bool fillRandomStreamEntryGenerated(StreamEntry& entry, WireRandom& r)
{
    // The pointer form of dynamic_cast gives null on a mismatch, so the chain can go on to the
    // next type. The reference form would throw instead.
    if (auto* x = dynamic_cast<ChatStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<JoinRequestAllianceStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceEventStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ReplayStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChallengeStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChallengeDoneStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    // Reached when no branch matched. The entry is unchanged and the generator has not been used,
    // so a caller can try another filler without affecting the sequence.
    return false;
}

// Same scheme as the clan stream dispatcher, for the separate AvatarStreamEntry base. A new entry
// type needs both an overload and a branch here; with the overload alone everything compiles, but
// the entry comes back unfilled with false.
bool fillRandomAvatarStreamEntryGenerated(AvatarStreamEntry& entry, WireRandom& r)
{
    if (auto* x = dynamic_cast<BattleReportStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<JoinAllianceResponseAvatarStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceInvitationAvatarStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceKickOutStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceMailAvatarStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<DonationReceivedStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    // Needed even though the type has no draws of its own: without this branch the shared sender,
    // age and flag fields would stay unfilled and the result would be false.
    if (auto* x = dynamic_cast<DeviceLinkedStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<TournamentStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<SurvivalStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AdminMessageAvatarStreamEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    return false;
}

// The three branches match the three fillers that start with fillRankingEntryFields. The list
// messages do not come through here, since their lambdas already know the exact entry type.
bool fillRandomRankingEntryGenerated(RankingEntry& entry, WireRandom& r)
{
    if (auto* x = dynamic_cast<AvatarRankingEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceRankingEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<CountryRankingEntry*>(&entry)) {
        fillRandom(*x, r);
        return true;
    }
    // Another ranking type is reported and not given the shared fields alone, so the caller does
    // not mistake a half-filled entry for a complete one.
    return false;
}

// Tries the message types one after another in the order of the fillers above, which makes it easy
// to compare the two when adding a message. A filler without a branch compiles but is not reached
// from here. A subclass of a listed message would match its parent's branch and leave its own
// fields undrawn, so it would have to be tested earlier.
bool fillRandomGenerated(QuillonMessage& message, WireRandom& r)
{
    if (auto* x = dynamic_cast<ClientHelloMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<LoginMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ClientCapabilitiesMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<RequestSectorStateMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    // True means that the filler ran, not that each field was written: for this message the
    // command is left alone in the case where the filler draws 0.
    if (auto* x = dynamic_cast<SectorCommandMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<SendBattleEventMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<SendBattleEventSpectateMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<GoHomeMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<EndClientTurnMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<HomeLogicStoppedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ServerHelloMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<LoginFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<LoginOkMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ShutdownStartedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<DisconnectedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<OutOfSyncMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ServerErrorMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AvailableServerCommandMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    // The size of the home data does not matter at this level; fillRandomHomeData does the work
    // behind the same two-step call as for the small messages.
    if (auto* x = dynamic_cast<OwnHomeDataMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<SectorHeartbeatMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<BattleEventMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<BattleCommandMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<UdpConnectionInfoMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<BindFacebookAccountMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<BindGamecenterAccountMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<BindGoogleServiceAccountMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<FacebookAccountBoundMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<GamecenterAccountBoundMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<GoogleServiceAccountBoundMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<FacebookAccountAlreadyBoundMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<GamecenterAccountAlreadyBoundMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<GoogleServiceAccountAlreadyBoundMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AccountSwitchedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ResetAccountMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<SetDeviceTokenMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    // This and the next two device link branches reach fillers that ask LogicStaticData for the
    // code length, so a general message test depends on that value too.
    if (auto* x = dynamic_cast<LogicDeviceLinkEnterCodeMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<LogicDeviceLinkResponseMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<LogicDeviceLinkConfirmYesMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<LogicDeviceLinkDoneMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<LogicDeviceLinkErrorMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AppleBillingRequestMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AppleBillingProcessedByServerMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<BillingRequestFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<GoogleBillingRequestMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<GoogleBillingProcessedByServerMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<MatchmakeInfoMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<MatchmakeFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AcceptFriendlyChallengeMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<DeclineFriendlyChallengeMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<VerifiedFriendlyChallengeMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<NotFriendFriendlyChallengeMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<FriendlyChallengeFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<FriendlyChallengeAcceptedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChallengeStreamMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForPlayingFacebookFriendsMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForPlayingGamecenterFriendsMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<FriendListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    // The class name lacks the usual Message ending, but the cast from QuillonMessage treats it
    // like the other messages.
    if (auto* x = dynamic_cast<AvatarOnlineStatusUpdated*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<SearchAvatarsMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AvatarListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChangeAvatarNameMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AvatarNameChangeFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AvatarNameCheckRequestMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AvatarNameCheckResponseMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ReportUserMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ReportUserStatusMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChatAccountBanStatusMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForLastAvatarTournamentResultsMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<InboxCountMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<InboxListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForTVContentMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<QuorlTVContentMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForBattleReplayStreamMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<HomeBattleReplayMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<HomeBattleReplayDataMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<HomeBattleReplayFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<HomeBattleReplayViewedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<VisitHomeMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    // The cast looks at the object's real type, so messages that contain similar plain numbers are
    // never confused with each other.
    if (auto* x = dynamic_cast<BattleResultMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<PlayersOnlineMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<CreateAllianceMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForAllianceDataMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<JoinAllianceMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChangeAllianceMemberRoleMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<DonateAllianceUnitMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChangeAllianceSettingsMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<RequestJoinAllianceMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<RespondToAllianceJoinRequestMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<SearchAlliancesMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceOnlineStatusUpdatedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceDataMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceJoinFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    // On success the message holds a join command built by randomJoinAllianceCommand; the leave
    // message further down gets its command in the same manner.
    if (auto* x = dynamic_cast<AllianceJoinOkMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<JoinableAllianceListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceLeaveOkMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChangeAllianceMemberRoleOkMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<KickAllianceMemberOkMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceMemberMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceMemberRemovedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceJoinRequestFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceFullEntryUpdateMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceCreateFailedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceStreamEntryRemovedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<ChatToAllianceStreamMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AvatarStreamEntryRemovedMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForAvatarRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForAvatarLocalRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForAvatarArenaRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForAllianceRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AskForCountryRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    // The avatar, local and arena lists hold the same entry type but are separate message classes,
    // so each has its own branch; only this one of the three also receives a timer.
    if (auto* x = dynamic_cast<AvatarRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AvatarLocalRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AvatarArenaRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<AllianceLocalRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    if (auto* x = dynamic_cast<CountryRankingListMessage*>(&message)) {
        fillRandom(*x, r);
        return true;
    }
    // False is also the answer for messages that have a header at the top but no filler here, such
    // as KeepAliveMessage, LeaveAllianceMessage and SectorStateMessage. It is therefore not an
    // error in itself: the caller has to decide whether the message needs another filler or can be
    // used as it is.
    return false;
}
