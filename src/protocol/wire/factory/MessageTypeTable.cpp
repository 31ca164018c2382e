/*
 * Keeps the single list that ties each message type number to a service node, a class name, the
 * factory allowed to create it and a function that does so. The factories ask findCreatable for a
 * row, compare its createdBy with what they may build, and then call the row's create pointer. The
 * table itself never decides which factory may act; it only records the answer and hides rows
 * marked None from the lookup. The rows are constant and live as long as the program, so pointers
 * to them can be kept and must not be freed. Supporting another message means adding its include
 * and a row.
 */
#include "protocol/wire/factory/MessageTypeTable.h"

#include "protocol/wire/account/AccountSwitchedMessage.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"
#include "protocol/wire/account/BindGamecenterAccountMessage.h"
#include "protocol/wire/account/BindGoogleServiceAccountMessage.h"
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
#include "protocol/wire/avatarstream/AskForAvatarStreamMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryRemovedMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/billing/AppleBillingProcessedByServerMessage.h"
#include "protocol/wire/billing/AppleBillingRequestMessage.h"
#include "protocol/wire/billing/BillingRequestFailedMessage.h"
#include "protocol/wire/billing/GoogleBillingProcessedByServerMessage.h"
#include "protocol/wire/billing/GoogleBillingRequestMessage.h"
#include "protocol/wire/clan/AllianceCreateFailedMessage.h"
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"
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
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryRemovedMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/clanstream/AskForAllianceStreamMessage.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/home/PlayersOnlineMessage.h"
#include "protocol/wire/home/VisitHomeMessage.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/matchmaking/AcceptChallengeMessage.h"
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
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarRankingListMessage.h"
#include "protocol/wire/ranking/AskForCountryRankingListMessage.h"
#include "protocol/wire/ranking/AvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"
#include "protocol/wire/replay/AskForBattleReplayStreamMessage.h"
#include "protocol/wire/replay/AskForTVContentMessage.h"
#include "protocol/wire/replay/BattleReportStreamMessage.h"
#include "protocol/wire/replay/HomeBattleReplayDataMessage.h"
#include "protocol/wire/replay/HomeBattleReplayFailedMessage.h"
#include "protocol/wire/replay/HomeBattleReplayMessage.h"
#include "protocol/wire/replay/HomeBattleReplayViewedMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/replay/InboxListMessage.h"
#include "protocol/wire/replay/InboxOpenedMessage.h"
#include "protocol/wire/replay/QuorlTVContentMessage.h"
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
#include "protocol/wire/social/AvatarOnlineStatusListMessage.h"
#include "protocol/wire/social/AvatarOnlineStatusUpdated.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"
#include "protocol/wire/social/ChatAccountBanStatusMessage.h"
#include "protocol/wire/social/FriendListMessage.h"
#include "protocol/wire/social/ReportUserMessage.h"
#include "protocol/wire/social/ReportUserStatusMessage.h"
#include "protocol/wire/social/SearchAvatarsMessage.h"
#include "protocol/wire/udp/UdpCheckConnectionMessage.h"
#include "protocol/wire/udp/UdpConnectionInfoMessage.h"

namespace {

// Gives every message class a plain function with the same signature, so that its address can be
// stored in a row; a constructor has no address that could be stored instead. Each row
// instantiates its own copy, for instance create<LoginMessage>. The class has to be complete,
// constructible without arguments and convertible to QuillonMessage by pointer, which is why the
// full message headers are included above rather than forward declarations. A class that breaks
// one of these conditions stops the build at its row.
template <class T>
QuillonMessage* create()
{
    // The object is allocated anew on each call and nothing here keeps track of it, so ownership
    // passes through the factory to whoever asked for the message. A failed allocation throws
    // std::bad_alloc, so a null from a factory means that the type was refused or unknown, not
    // that memory ran out.
    return new T();
}

// One row per message class, in type order; 10108 has two classes, and the
// factories create the UDP one.
const MessageTypeRow kRows[] = {
    {ClientHelloMessage::MESSAGE_TYPE, ClientHelloMessage::SERVICE_NODE, "ClientHelloMessage", MessageCreator::Zenthar, &create<ClientHelloMessage>},
    {LoginMessage::MESSAGE_TYPE, LoginMessage::SERVICE_NODE, "LoginMessage", MessageCreator::Zenthar, &create<LoginMessage>},
    {ClientCapabilitiesMessage::MESSAGE_TYPE, ClientCapabilitiesMessage::SERVICE_NODE, "ClientCapabilitiesMessage", MessageCreator::Zenthar, &create<ClientCapabilitiesMessage>},
    {KeepAliveMessage::MESSAGE_TYPE, KeepAliveMessage::SERVICE_NODE, "KeepAliveMessage", MessageCreator::None, &create<KeepAliveMessage>},
    {UdpCheckConnectionMessage::MESSAGE_TYPE, UdpCheckConnectionMessage::SERVICE_NODE, "UdpCheckConnectionMessage", MessageCreator::ZentharAlsoInBattle, &create<UdpCheckConnectionMessage>},
    {SetDeviceTokenMessage::MESSAGE_TYPE, SetDeviceTokenMessage::SERVICE_NODE, "SetDeviceTokenMessage", MessageCreator::Zenthar, &create<SetDeviceTokenMessage>},
    {ResetAccountMessage::MESSAGE_TYPE, ResetAccountMessage::SERVICE_NODE, "ResetAccountMessage", MessageCreator::Zenthar, &create<ResetAccountMessage>},
    {ReportUserMessage::MESSAGE_TYPE, ReportUserMessage::SERVICE_NODE, "ReportUserMessage", MessageCreator::Zenthar, &create<ReportUserMessage>},
    {AccountSwitchedMessage::MESSAGE_TYPE, AccountSwitchedMessage::SERVICE_NODE, "AccountSwitchedMessage", MessageCreator::Zenthar, &create<AccountSwitchedMessage>},
    {AppleBillingRequestMessage::MESSAGE_TYPE, AppleBillingRequestMessage::SERVICE_NODE, "AppleBillingRequestMessage", MessageCreator::Zenthar, &create<AppleBillingRequestMessage>},
    {GoogleBillingRequestMessage::MESSAGE_TYPE, GoogleBillingRequestMessage::SERVICE_NODE, "GoogleBillingRequestMessage", MessageCreator::Zenthar, &create<GoogleBillingRequestMessage>},
    {ChangeAvatarNameMessage::MESSAGE_TYPE, ChangeAvatarNameMessage::SERVICE_NODE, "ChangeAvatarNameMessage", MessageCreator::Zenthar, &create<ChangeAvatarNameMessage>},
    {AskForPlayingGamecenterFriendsMessage::MESSAGE_TYPE, AskForPlayingGamecenterFriendsMessage::SERVICE_NODE, "AskForPlayingGamecenterFriendsMessage", MessageCreator::Zenthar, &create<AskForPlayingGamecenterFriendsMessage>},
    {AskForPlayingFacebookFriendsMessage::MESSAGE_TYPE, AskForPlayingFacebookFriendsMessage::SERVICE_NODE, "AskForPlayingFacebookFriendsMessage", MessageCreator::Zenthar, &create<AskForPlayingFacebookFriendsMessage>},
    {InboxOpenedMessage::MESSAGE_TYPE, InboxOpenedMessage::SERVICE_NODE, "InboxOpenedMessage", MessageCreator::Zenthar, &create<InboxOpenedMessage>},
    {RequestSectorStateMessage::MESSAGE_TYPE, RequestSectorStateMessage::SERVICE_NODE, "RequestSectorStateMessage", MessageCreator::ZentharAlsoInBattle, &create<RequestSectorStateMessage>},
    {SectorCommandMessage::MESSAGE_TYPE, SectorCommandMessage::SERVICE_NODE, "SectorCommandMessage", MessageCreator::ZentharAlsoInBattle, &create<SectorCommandMessage>},
    {SendBattleEventMessage::MESSAGE_TYPE, SendBattleEventMessage::SERVICE_NODE, "SendBattleEventMessage", MessageCreator::ZentharAlsoInBattle, &create<SendBattleEventMessage>},
    {SendBattleEventSpectateMessage::MESSAGE_TYPE, SendBattleEventSpectateMessage::SERVICE_NODE, "SendBattleEventSpectateMessage", MessageCreator::ZentharAlsoInBattle, &create<SendBattleEventSpectateMessage>},
    {GoHomeMessage::MESSAGE_TYPE, GoHomeMessage::SERVICE_NODE, "GoHomeMessage", MessageCreator::Zenthar, &create<GoHomeMessage>},
    {EndClientTurnMessage::MESSAGE_TYPE, EndClientTurnMessage::SERVICE_NODE, "EndClientTurnMessage", MessageCreator::Zenthar, &create<EndClientTurnMessage>},
    {HomeLogicStoppedMessage::MESSAGE_TYPE, HomeLogicStoppedMessage::SERVICE_NODE, "HomeLogicStoppedMessage", MessageCreator::Zenthar, &create<HomeLogicStoppedMessage>},
    {CancelMatchmakeMessage::MESSAGE_TYPE, CancelMatchmakeMessage::SERVICE_NODE, "CancelMatchmakeMessage", MessageCreator::Zenthar, &create<CancelMatchmakeMessage>},
    {VisitHomeMessage::MESSAGE_TYPE, VisitHomeMessage::SERVICE_NODE, "VisitHomeMessage", MessageCreator::Game, &create<VisitHomeMessage>},
    {HomeBattleReplayMessage::MESSAGE_TYPE, HomeBattleReplayMessage::SERVICE_NODE, "HomeBattleReplayMessage", MessageCreator::Zenthar, &create<HomeBattleReplayMessage>},
    {HomeBattleReplayViewedMessage::MESSAGE_TYPE, HomeBattleReplayViewedMessage::SERVICE_NODE, "HomeBattleReplayViewedMessage", MessageCreator::Zenthar, &create<HomeBattleReplayViewedMessage>},
    {CancelChallengeMessage::MESSAGE_TYPE, CancelChallengeMessage::SERVICE_NODE, "CancelChallengeMessage", MessageCreator::Zenthar, &create<CancelChallengeMessage>},
    {BindFacebookAccountMessage::MESSAGE_TYPE, BindFacebookAccountMessage::SERVICE_NODE, "BindFacebookAccountMessage", MessageCreator::Zenthar, &create<BindFacebookAccountMessage>},
    {UnbindFacebookAccountMessage::MESSAGE_TYPE, UnbindFacebookAccountMessage::SERVICE_NODE, "UnbindFacebookAccountMessage", MessageCreator::Zenthar, &create<UnbindFacebookAccountMessage>},
    {BindGamecenterAccountMessage::MESSAGE_TYPE, BindGamecenterAccountMessage::SERVICE_NODE, "BindGamecenterAccountMessage", MessageCreator::Zenthar, &create<BindGamecenterAccountMessage>},
    {BindGoogleServiceAccountMessage::MESSAGE_TYPE, BindGoogleServiceAccountMessage::SERVICE_NODE, "BindGoogleServiceAccountMessage", MessageCreator::Zenthar, &create<BindGoogleServiceAccountMessage>},
    {CreateAllianceMessage::MESSAGE_TYPE, CreateAllianceMessage::SERVICE_NODE, "CreateAllianceMessage", MessageCreator::Zenthar, &create<CreateAllianceMessage>},
    {AskForAllianceDataMessage::MESSAGE_TYPE, AskForAllianceDataMessage::SERVICE_NODE, "AskForAllianceDataMessage", MessageCreator::Zenthar, &create<AskForAllianceDataMessage>},
    {AskForJoinableAlliancesListMessage::MESSAGE_TYPE, AskForJoinableAlliancesListMessage::SERVICE_NODE, "AskForJoinableAlliancesListMessage", MessageCreator::Zenthar, &create<AskForJoinableAlliancesListMessage>},
    {AskForAllianceStreamMessage::MESSAGE_TYPE, AskForAllianceStreamMessage::SERVICE_NODE, "AskForAllianceStreamMessage", MessageCreator::Zenthar, &create<AskForAllianceStreamMessage>},
    {JoinAllianceMessage::MESSAGE_TYPE, JoinAllianceMessage::SERVICE_NODE, "JoinAllianceMessage", MessageCreator::Zenthar, &create<JoinAllianceMessage>},
    {ChangeAllianceMemberRoleMessage::MESSAGE_TYPE, ChangeAllianceMemberRoleMessage::SERVICE_NODE, "ChangeAllianceMemberRoleMessage", MessageCreator::Zenthar, &create<ChangeAllianceMemberRoleMessage>},
    {LeaveAllianceMessage::MESSAGE_TYPE, LeaveAllianceMessage::SERVICE_NODE, "LeaveAllianceMessage", MessageCreator::Zenthar, &create<LeaveAllianceMessage>},
    {DonateAllianceUnitMessage::MESSAGE_TYPE, DonateAllianceUnitMessage::SERVICE_NODE, "DonateAllianceUnitMessage", MessageCreator::Zenthar, &create<DonateAllianceUnitMessage>},
    {ChatToAllianceStreamMessage::MESSAGE_TYPE, ChatToAllianceStreamMessage::SERVICE_NODE, "ChatToAllianceStreamMessage", MessageCreator::Zenthar, &create<ChatToAllianceStreamMessage>},
    {ChangeAllianceSettingsMessage::MESSAGE_TYPE, ChangeAllianceSettingsMessage::SERVICE_NODE, "ChangeAllianceSettingsMessage", MessageCreator::Zenthar, &create<ChangeAllianceSettingsMessage>},
    {RequestJoinAllianceMessage::MESSAGE_TYPE, RequestJoinAllianceMessage::SERVICE_NODE, "RequestJoinAllianceMessage", MessageCreator::Zenthar, &create<RequestJoinAllianceMessage>},
    {ChallengeStreamMessage::MESSAGE_TYPE, ChallengeStreamMessage::SERVICE_NODE, "ChallengeStreamMessage", MessageCreator::Zenthar, &create<ChallengeStreamMessage>},
    {RespondToAllianceJoinRequestMessage::MESSAGE_TYPE, RespondToAllianceJoinRequestMessage::SERVICE_NODE, "RespondToAllianceJoinRequestMessage", MessageCreator::Zenthar, &create<RespondToAllianceJoinRequestMessage>},
    {SearchAlliancesMessage::MESSAGE_TYPE, SearchAlliancesMessage::SERVICE_NODE, "SearchAlliancesMessage", MessageCreator::Zenthar, &create<SearchAlliancesMessage>},
    {AskForAllianceRankingListMessage::MESSAGE_TYPE, AskForAllianceRankingListMessage::SERVICE_NODE, "AskForAllianceRankingListMessage", MessageCreator::Zenthar, &create<AskForAllianceRankingListMessage>},
    {AskForTVContentMessage::MESSAGE_TYPE, AskForTVContentMessage::SERVICE_NODE, "AskForTVContentMessage", MessageCreator::Zenthar, &create<AskForTVContentMessage>},
    {AskForAvatarRankingListMessage::MESSAGE_TYPE, AskForAvatarRankingListMessage::SERVICE_NODE, "AskForAvatarRankingListMessage", MessageCreator::Zenthar, &create<AskForAvatarRankingListMessage>},
    {AskForAvatarLocalRankingListMessage::MESSAGE_TYPE, AskForAvatarLocalRankingListMessage::SERVICE_NODE, "AskForAvatarLocalRankingListMessage", MessageCreator::Zenthar, &create<AskForAvatarLocalRankingListMessage>},
    {AskForAvatarStreamMessage::MESSAGE_TYPE, AskForAvatarStreamMessage::SERVICE_NODE, "AskForAvatarStreamMessage", MessageCreator::Zenthar, &create<AskForAvatarStreamMessage>},
    {AskForBattleReplayStreamMessage::MESSAGE_TYPE, AskForBattleReplayStreamMessage::SERVICE_NODE, "AskForBattleReplayStreamMessage", MessageCreator::Zenthar, &create<AskForBattleReplayStreamMessage>},
    {AskForAvatarArenaRankingListMessage::MESSAGE_TYPE, AskForAvatarArenaRankingListMessage::SERVICE_NODE, "AskForAvatarArenaRankingListMessage", MessageCreator::Zenthar, &create<AskForAvatarArenaRankingListMessage>},
    {AskForLastAvatarTournamentResultsMessage::MESSAGE_TYPE, AskForLastAvatarTournamentResultsMessage::SERVICE_NODE, "AskForLastAvatarTournamentResultsMessage", MessageCreator::Zenthar, &create<AskForLastAvatarTournamentResultsMessage>},
    {AskForCountryRankingListMessage::MESSAGE_TYPE, AskForCountryRankingListMessage::SERVICE_NODE, "AskForCountryRankingListMessage", MessageCreator::Zenthar, &create<AskForCountryRankingListMessage>},
    {AcceptFriendlyChallengeMessage::MESSAGE_TYPE, AcceptFriendlyChallengeMessage::SERVICE_NODE, "AcceptFriendlyChallengeMessage", MessageCreator::Zenthar, &create<AcceptFriendlyChallengeMessage>},
    {DeclineFriendlyChallengeMessage::MESSAGE_TYPE, DeclineFriendlyChallengeMessage::SERVICE_NODE, "DeclineFriendlyChallengeMessage", MessageCreator::Zenthar, &create<DeclineFriendlyChallengeMessage>},
    {CancelFriendlyChallengeMessage::MESSAGE_TYPE, CancelFriendlyChallengeMessage::SERVICE_NODE, "CancelFriendlyChallengeMessage", MessageCreator::Zenthar, &create<CancelFriendlyChallengeMessage>},
    {VerifiedFriendlyChallengeMessage::MESSAGE_TYPE, VerifiedFriendlyChallengeMessage::SERVICE_NODE, "VerifiedFriendlyChallengeMessage", MessageCreator::Zenthar, &create<VerifiedFriendlyChallengeMessage>},
    {NotFriendFriendlyChallengeMessage::MESSAGE_TYPE, NotFriendFriendlyChallengeMessage::SERVICE_NODE, "NotFriendFriendlyChallengeMessage", MessageCreator::Zenthar, &create<NotFriendFriendlyChallengeMessage>},
    {AvatarNameCheckRequestMessage::MESSAGE_TYPE, AvatarNameCheckRequestMessage::SERVICE_NODE, "AvatarNameCheckRequestMessage", MessageCreator::Zenthar, &create<AvatarNameCheckRequestMessage>},
    {SearchAvatarsMessage::MESSAGE_TYPE, SearchAvatarsMessage::SERVICE_NODE, "SearchAvatarsMessage", MessageCreator::Zenthar, &create<SearchAvatarsMessage>},
    {LogicDeviceLinkEnterCodeMessage::MESSAGE_TYPE, LogicDeviceLinkEnterCodeMessage::SERVICE_NODE, "LogicDeviceLinkEnterCodeMessage", MessageCreator::Game, &create<LogicDeviceLinkEnterCodeMessage>},
    {LogicDeviceLinkConfirmYesMessage::MESSAGE_TYPE, LogicDeviceLinkConfirmYesMessage::SERVICE_NODE, "LogicDeviceLinkConfirmYesMessage", MessageCreator::Game, &create<LogicDeviceLinkConfirmYesMessage>},
    {AcceptChallengeMessage::MESSAGE_TYPE, AcceptChallengeMessage::SERVICE_NODE, "AcceptChallengeMessage", MessageCreator::Zenthar, &create<AcceptChallengeMessage>},
    {ServerHelloMessage::MESSAGE_TYPE, ServerHelloMessage::SERVICE_NODE, "ServerHelloMessage", MessageCreator::Zenthar, &create<ServerHelloMessage>},
    {LoginFailedMessage::MESSAGE_TYPE, LoginFailedMessage::SERVICE_NODE, "LoginFailedMessage", MessageCreator::Zenthar, &create<LoginFailedMessage>},
    {LoginOkMessage::MESSAGE_TYPE, LoginOkMessage::SERVICE_NODE, "LoginOkMessage", MessageCreator::Zenthar, &create<LoginOkMessage>},
    {FriendListMessage::MESSAGE_TYPE, FriendListMessage::SERVICE_NODE, "FriendListMessage", MessageCreator::Zenthar, &create<FriendListMessage>},
    {KeepAliveServerMessage::MESSAGE_TYPE, KeepAliveServerMessage::SERVICE_NODE, "KeepAliveServerMessage", MessageCreator::Zenthar, &create<KeepAliveServerMessage>},
    {PlayersOnlineMessage::MESSAGE_TYPE, PlayersOnlineMessage::SERVICE_NODE, "PlayersOnlineMessage", MessageCreator::Zenthar, &create<PlayersOnlineMessage>},
    {ReportUserStatusMessage::MESSAGE_TYPE, ReportUserStatusMessage::SERVICE_NODE, "ReportUserStatusMessage", MessageCreator::Zenthar, &create<ReportUserStatusMessage>},
    {ChatAccountBanStatusMessage::MESSAGE_TYPE, ChatAccountBanStatusMessage::SERVICE_NODE, "ChatAccountBanStatusMessage", MessageCreator::Zenthar, &create<ChatAccountBanStatusMessage>},
    {BillingRequestFailedMessage::MESSAGE_TYPE, BillingRequestFailedMessage::SERVICE_NODE, "BillingRequestFailedMessage", MessageCreator::Zenthar, &create<BillingRequestFailedMessage>},
    {AppleBillingProcessedByServerMessage::MESSAGE_TYPE, AppleBillingProcessedByServerMessage::SERVICE_NODE, "AppleBillingProcessedByServerMessage", MessageCreator::Zenthar, &create<AppleBillingProcessedByServerMessage>},
    {GoogleBillingProcessedByServerMessage::MESSAGE_TYPE, GoogleBillingProcessedByServerMessage::SERVICE_NODE, "GoogleBillingProcessedByServerMessage", MessageCreator::Zenthar, &create<GoogleBillingProcessedByServerMessage>},
    {ShutdownStartedMessage::MESSAGE_TYPE, ShutdownStartedMessage::SERVICE_NODE, "ShutdownStartedMessage", MessageCreator::Zenthar, &create<ShutdownStartedMessage>},
    {AvatarNameChangeFailedMessage::MESSAGE_TYPE, AvatarNameChangeFailedMessage::SERVICE_NODE, "AvatarNameChangeFailedMessage", MessageCreator::Zenthar, &create<AvatarNameChangeFailedMessage>},
    {AvatarOnlineStatusUpdated::MESSAGE_TYPE, AvatarOnlineStatusUpdated::SERVICE_NODE, "AvatarOnlineStatusUpdated", MessageCreator::Zenthar, &create<AvatarOnlineStatusUpdated>},
    {AllianceOnlineStatusUpdatedMessage::MESSAGE_TYPE, AllianceOnlineStatusUpdatedMessage::SERVICE_NODE, "AllianceOnlineStatusUpdatedMessage", MessageCreator::Zenthar, &create<AllianceOnlineStatusUpdatedMessage>},
    {AvatarOnlineStatusListMessage::MESSAGE_TYPE, AvatarOnlineStatusListMessage::SERVICE_NODE, "AvatarOnlineStatusListMessage", MessageCreator::Zenthar, &create<AvatarOnlineStatusListMessage>},
    {BattleResultMessage::MESSAGE_TYPE, BattleResultMessage::SERVICE_NODE, "BattleResultMessage", MessageCreator::Game, &create<BattleResultMessage>},
    {AvatarNameCheckResponseMessage::MESSAGE_TYPE, AvatarNameCheckResponseMessage::SERVICE_NODE, "AvatarNameCheckResponseMessage", MessageCreator::Zenthar, &create<AvatarNameCheckResponseMessage>},
    {OpponentLeftMatchNotificationMessage::MESSAGE_TYPE, OpponentLeftMatchNotificationMessage::SERVICE_NODE, "OpponentLeftMatchNotificationMessage", MessageCreator::Zenthar, &create<OpponentLeftMatchNotificationMessage>},
    {OpponentRejoinsMatchNotificationMessage::MESSAGE_TYPE, OpponentRejoinsMatchNotificationMessage::SERVICE_NODE, "OpponentRejoinsMatchNotificationMessage", MessageCreator::Zenthar, &create<OpponentRejoinsMatchNotificationMessage>},
    {SectorHeartbeatMessage::MESSAGE_TYPE, SectorHeartbeatMessage::SERVICE_NODE, "SectorHeartbeatMessage", MessageCreator::ZentharAlsoInBattle, &create<SectorHeartbeatMessage>},
    {SectorStateMessage::MESSAGE_TYPE, SectorStateMessage::SERVICE_NODE, "SectorStateMessage", MessageCreator::ZentharAlsoInBattle, &create<SectorStateMessage>},
    {BattleEventMessage::MESSAGE_TYPE, BattleEventMessage::SERVICE_NODE, "BattleEventMessage", MessageCreator::ZentharAlsoInBattle, &create<BattleEventMessage>},
    {BattleCommandMessage::MESSAGE_TYPE, BattleCommandMessage::SERVICE_NODE, "BattleCommandMessage", MessageCreator::ZentharAlsoInBattle, &create<BattleCommandMessage>},
    {OwnHomeDataMessage::MESSAGE_TYPE, OwnHomeDataMessage::SERVICE_NODE, "OwnHomeDataMessage", MessageCreator::Game, &create<OwnHomeDataMessage>},
    {OutOfSyncMessage::MESSAGE_TYPE, OutOfSyncMessage::SERVICE_NODE, "OutOfSyncMessage", MessageCreator::Zenthar, &create<OutOfSyncMessage>},
    {StopHomeLogicMessage::MESSAGE_TYPE, StopHomeLogicMessage::SERVICE_NODE, "StopHomeLogicMessage", MessageCreator::Zenthar, &create<StopHomeLogicMessage>},
    {MatchmakeInfoMessage::MESSAGE_TYPE, MatchmakeInfoMessage::SERVICE_NODE, "MatchmakeInfoMessage", MessageCreator::Zenthar, &create<MatchmakeInfoMessage>},
    {MatchmakeFailedMessage::MESSAGE_TYPE, MatchmakeFailedMessage::SERVICE_NODE, "MatchmakeFailedMessage", MessageCreator::Zenthar, &create<MatchmakeFailedMessage>},
    {AvailableServerCommandMessage::MESSAGE_TYPE, AvailableServerCommandMessage::SERVICE_NODE, "AvailableServerCommandMessage", MessageCreator::Zenthar, &create<AvailableServerCommandMessage>},
    {UdpConnectionInfoMessage::MESSAGE_TYPE, UdpConnectionInfoMessage::SERVICE_NODE, "UdpConnectionInfoMessage", MessageCreator::Zenthar, &create<UdpConnectionInfoMessage>},
    {VisitedHomeDataMessage::MESSAGE_TYPE, VisitedHomeDataMessage::SERVICE_NODE, "VisitedHomeDataMessage", MessageCreator::Game, &create<VisitedHomeDataMessage>},
    {HomeBattleReplayDataMessage::MESSAGE_TYPE, HomeBattleReplayDataMessage::SERVICE_NODE, "HomeBattleReplayDataMessage", MessageCreator::Zenthar, &create<HomeBattleReplayDataMessage>},
    {ServerErrorMessage::MESSAGE_TYPE, ServerErrorMessage::SERVICE_NODE, "ServerErrorMessage", MessageCreator::Zenthar, &create<ServerErrorMessage>},
    {HomeBattleReplayFailedMessage::MESSAGE_TYPE, HomeBattleReplayFailedMessage::SERVICE_NODE, "HomeBattleReplayFailedMessage", MessageCreator::Zenthar, &create<HomeBattleReplayFailedMessage>},
    {CancelChallengeDoneMessage::MESSAGE_TYPE, CancelChallengeDoneMessage::SERVICE_NODE, "CancelChallengeDoneMessage", MessageCreator::Zenthar, &create<CancelChallengeDoneMessage>},
    {CancelMatchmakeDoneMessage::MESSAGE_TYPE, CancelMatchmakeDoneMessage::SERVICE_NODE, "CancelMatchmakeDoneMessage", MessageCreator::Zenthar, &create<CancelMatchmakeDoneMessage>},
    {FacebookAccountBoundMessage::MESSAGE_TYPE, FacebookAccountBoundMessage::SERVICE_NODE, "FacebookAccountBoundMessage", MessageCreator::Zenthar, &create<FacebookAccountBoundMessage>},
    {FacebookAccountAlreadyBoundMessage::MESSAGE_TYPE, FacebookAccountAlreadyBoundMessage::SERVICE_NODE, "FacebookAccountAlreadyBoundMessage", MessageCreator::Zenthar, &create<FacebookAccountAlreadyBoundMessage>},
    {GamecenterAccountBoundMessage::MESSAGE_TYPE, GamecenterAccountBoundMessage::SERVICE_NODE, "GamecenterAccountBoundMessage", MessageCreator::Zenthar, &create<GamecenterAccountBoundMessage>},
    {GamecenterAccountAlreadyBoundMessage::MESSAGE_TYPE, GamecenterAccountAlreadyBoundMessage::SERVICE_NODE, "GamecenterAccountAlreadyBoundMessage", MessageCreator::Zenthar, &create<GamecenterAccountAlreadyBoundMessage>},
    {FacebookAccountUnboundMessage::MESSAGE_TYPE, FacebookAccountUnboundMessage::SERVICE_NODE, "FacebookAccountUnboundMessage", MessageCreator::Zenthar, &create<FacebookAccountUnboundMessage>},
    {GoogleServiceAccountBoundMessage::MESSAGE_TYPE, GoogleServiceAccountBoundMessage::SERVICE_NODE, "GoogleServiceAccountBoundMessage", MessageCreator::Zenthar, &create<GoogleServiceAccountBoundMessage>},
    {GoogleServiceAccountAlreadyBoundMessage::MESSAGE_TYPE, GoogleServiceAccountAlreadyBoundMessage::SERVICE_NODE, "GoogleServiceAccountAlreadyBoundMessage", MessageCreator::Zenthar, &create<GoogleServiceAccountAlreadyBoundMessage>},
    {AllianceDataMessage::MESSAGE_TYPE, AllianceDataMessage::SERVICE_NODE, "AllianceDataMessage", MessageCreator::Zenthar, &create<AllianceDataMessage>},
    {AllianceJoinFailedMessage::MESSAGE_TYPE, AllianceJoinFailedMessage::SERVICE_NODE, "AllianceJoinFailedMessage", MessageCreator::Zenthar, &create<AllianceJoinFailedMessage>},
    {AllianceJoinOkMessage::MESSAGE_TYPE, AllianceJoinOkMessage::SERVICE_NODE, "AllianceJoinOkMessage", MessageCreator::Zenthar, &create<AllianceJoinOkMessage>},
    {JoinableAllianceListMessage::MESSAGE_TYPE, JoinableAllianceListMessage::SERVICE_NODE, "JoinableAllianceListMessage", MessageCreator::Zenthar, &create<JoinableAllianceListMessage>},
    {AllianceLeaveOkMessage::MESSAGE_TYPE, AllianceLeaveOkMessage::SERVICE_NODE, "AllianceLeaveOkMessage", MessageCreator::Zenthar, &create<AllianceLeaveOkMessage>},
    {ChangeAllianceMemberRoleOkMessage::MESSAGE_TYPE, ChangeAllianceMemberRoleOkMessage::SERVICE_NODE, "ChangeAllianceMemberRoleOkMessage", MessageCreator::Zenthar, &create<ChangeAllianceMemberRoleOkMessage>},
    {KickAllianceMemberOkMessage::MESSAGE_TYPE, KickAllianceMemberOkMessage::SERVICE_NODE, "KickAllianceMemberOkMessage", MessageCreator::Zenthar, &create<KickAllianceMemberOkMessage>},
    {AllianceMemberMessage::MESSAGE_TYPE, AllianceMemberMessage::SERVICE_NODE, "AllianceMemberMessage", MessageCreator::Zenthar, &create<AllianceMemberMessage>},
    {AllianceMemberRemovedMessage::MESSAGE_TYPE, AllianceMemberRemovedMessage::SERVICE_NODE, "AllianceMemberRemovedMessage", MessageCreator::Zenthar, &create<AllianceMemberRemovedMessage>},
    {AllianceListMessage::MESSAGE_TYPE, AllianceListMessage::SERVICE_NODE, "AllianceListMessage", MessageCreator::Zenthar, &create<AllianceListMessage>},
    {AllianceStreamMessage::MESSAGE_TYPE, AllianceStreamMessage::SERVICE_NODE, "AllianceStreamMessage", MessageCreator::Zenthar, &create<AllianceStreamMessage>},
    {AllianceStreamEntryMessage::MESSAGE_TYPE, AllianceStreamEntryMessage::SERVICE_NODE, "AllianceStreamEntryMessage", MessageCreator::Zenthar, &create<AllianceStreamEntryMessage>},
    {AllianceStreamEntryRemovedMessage::MESSAGE_TYPE, AllianceStreamEntryRemovedMessage::SERVICE_NODE, "AllianceStreamEntryRemovedMessage", MessageCreator::Zenthar, &create<AllianceStreamEntryRemovedMessage>},
    {AllianceJoinRequestOkMessage::MESSAGE_TYPE, AllianceJoinRequestOkMessage::SERVICE_NODE, "AllianceJoinRequestOkMessage", MessageCreator::Zenthar, &create<AllianceJoinRequestOkMessage>},
    {AllianceJoinRequestFailedMessage::MESSAGE_TYPE, AllianceJoinRequestFailedMessage::SERVICE_NODE, "AllianceJoinRequestFailedMessage", MessageCreator::Zenthar, &create<AllianceJoinRequestFailedMessage>},
    {AllianceFullEntryUpdateMessage::MESSAGE_TYPE, AllianceFullEntryUpdateMessage::SERVICE_NODE, "AllianceFullEntryUpdateMessage", MessageCreator::Zenthar, &create<AllianceFullEntryUpdateMessage>},
    {AllianceCreateFailedMessage::MESSAGE_TYPE, AllianceCreateFailedMessage::SERVICE_NODE, "AllianceCreateFailedMessage", MessageCreator::Zenthar, &create<AllianceCreateFailedMessage>},
    {AllianceRankingListMessage::MESSAGE_TYPE, AllianceRankingListMessage::SERVICE_NODE, "AllianceRankingListMessage", MessageCreator::Zenthar, &create<AllianceRankingListMessage>},
    {AllianceLocalRankingListMessage::MESSAGE_TYPE, AllianceLocalRankingListMessage::SERVICE_NODE, "AllianceLocalRankingListMessage", MessageCreator::Zenthar, &create<AllianceLocalRankingListMessage>},
    {AvatarRankingListMessage::MESSAGE_TYPE, AvatarRankingListMessage::SERVICE_NODE, "AvatarRankingListMessage", MessageCreator::Zenthar, &create<AvatarRankingListMessage>},
    {AvatarLocalRankingListMessage::MESSAGE_TYPE, AvatarLocalRankingListMessage::SERVICE_NODE, "AvatarLocalRankingListMessage", MessageCreator::Zenthar, &create<AvatarLocalRankingListMessage>},
    {QuorlTVContentMessage::MESSAGE_TYPE, QuorlTVContentMessage::SERVICE_NODE, "QuorlTVContentMessage", MessageCreator::Zenthar, &create<QuorlTVContentMessage>},
    {AvatarArenaRankingListMessage::MESSAGE_TYPE, AvatarArenaRankingListMessage::SERVICE_NODE, "AvatarArenaRankingListMessage", MessageCreator::Zenthar, &create<AvatarArenaRankingListMessage>},
    {CountryRankingListMessage::MESSAGE_TYPE, CountryRankingListMessage::SERVICE_NODE, "CountryRankingListMessage", MessageCreator::Zenthar, &create<CountryRankingListMessage>},
    {AvatarStreamMessage::MESSAGE_TYPE, AvatarStreamMessage::SERVICE_NODE, "AvatarStreamMessage", MessageCreator::Zenthar, &create<AvatarStreamMessage>},
    {AvatarStreamEntryMessage::MESSAGE_TYPE, AvatarStreamEntryMessage::SERVICE_NODE, "AvatarStreamEntryMessage", MessageCreator::Zenthar, &create<AvatarStreamEntryMessage>},
    {BattleReportStreamMessage::MESSAGE_TYPE, BattleReportStreamMessage::SERVICE_NODE, "BattleReportStreamMessage", MessageCreator::Zenthar, &create<BattleReportStreamMessage>},
    {AvatarStreamEntryRemovedMessage::MESSAGE_TYPE, AvatarStreamEntryRemovedMessage::SERVICE_NODE, "AvatarStreamEntryRemovedMessage", MessageCreator::Zenthar, &create<AvatarStreamEntryRemovedMessage>},
    {FriendlyChallengeFailedMessage::MESSAGE_TYPE, FriendlyChallengeFailedMessage::SERVICE_NODE, "FriendlyChallengeFailedMessage", MessageCreator::Zenthar, &create<FriendlyChallengeFailedMessage>},
    {CancelFriendlyChallengeDoneMessage::MESSAGE_TYPE, CancelFriendlyChallengeDoneMessage::SERVICE_NODE, "CancelFriendlyChallengeDoneMessage", MessageCreator::Zenthar, &create<CancelFriendlyChallengeDoneMessage>},
    {AvatarListMessage::MESSAGE_TYPE, AvatarListMessage::SERVICE_NODE, "AvatarListMessage", MessageCreator::Zenthar, &create<AvatarListMessage>},
    {InboxListMessage::MESSAGE_TYPE, InboxListMessage::SERVICE_NODE, "InboxListMessage", MessageCreator::Zenthar, &create<InboxListMessage>},
    {InboxCountMessage::MESSAGE_TYPE, InboxCountMessage::SERVICE_NODE, "InboxCountMessage", MessageCreator::Zenthar, &create<InboxCountMessage>},
    {ChallengeFailedMessage::MESSAGE_TYPE, ChallengeFailedMessage::SERVICE_NODE, "ChallengeFailedMessage", MessageCreator::Zenthar, &create<ChallengeFailedMessage>},
    {DisconnectedMessage::MESSAGE_TYPE, DisconnectedMessage::SERVICE_NODE, "DisconnectedMessage", MessageCreator::Zenthar, &create<DisconnectedMessage>},
    {LogicDeviceLinkResponseMessage::MESSAGE_TYPE, LogicDeviceLinkResponseMessage::SERVICE_NODE, "LogicDeviceLinkResponseMessage", MessageCreator::Zenthar, &create<LogicDeviceLinkResponseMessage>},
    {LogicDeviceLinkDoneMessage::MESSAGE_TYPE, LogicDeviceLinkDoneMessage::SERVICE_NODE, "LogicDeviceLinkDoneMessage", MessageCreator::Zenthar, &create<LogicDeviceLinkDoneMessage>},
    {LogicDeviceLinkErrorMessage::MESSAGE_TYPE, LogicDeviceLinkErrorMessage::SERVICE_NODE, "LogicDeviceLinkErrorMessage", MessageCreator::Zenthar, &create<LogicDeviceLinkErrorMessage>},
    {AllianceCrownChestRefreshMessage::MESSAGE_TYPE, AllianceCrownChestRefreshMessage::SERVICE_NODE, "AllianceCrownChestRefreshMessage", MessageCreator::Zenthar, &create<AllianceCrownChestRefreshMessage>},
    {FriendlyChallengeAcceptedMessage::MESSAGE_TYPE, FriendlyChallengeAcceptedMessage::SERVICE_NODE, "FriendlyChallengeAcceptedMessage", MessageCreator::Zenthar, &create<FriendlyChallengeAcceptedMessage>},
};

} // namespace

// Exposes the whole table for callers that want to walk it, including the row marked None that
// findCreatable passes over. A caller that creates messages from these rows directly therefore has
// to check createdBy itself. The count pointer is written unconditionally and must not be null.
// Valid indexes run from 0 to count - 1, as the array has no end marker. The count is derived from
// the size of the array, so adding or removing a row needs no change here.
const MessageTypeRow* MessageTypeTable::getRows(int32_t* count)
{
    *count = static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]));
    // The array decays to a pointer to its first row, which is the reason the length has to be
    // returned separately.
    return kRows;
}

// Looks up the row from which a factory may build a message of the given type. A result only says
// that some factory may create it, so the caller must still compare createdBy with its own group:
// a session factory in battle mode gets a row for LoginMessage, sees Zenthar instead of
// ZentharAlsoInBattle, and refuses it. The result is null both for a number without a row and for
// one whose rows are all marked None, and callers can't tell these two cases apart.
const MessageTypeRow* MessageTypeTable::findCreatable(int32_t type)
{
    // A linear scan from the top, so the cost grows with the table and an unknown type visits each
    // row. The lookup doesn't depend on the rows being sorted; their order matters only between
    // rows with the same type, where the first creatable one is returned and a later one would
    // never be reached. The loop variable is a reference to the array element, not a copy, which
    // is what makes returning its address valid.
    for (const MessageTypeRow& row : kRows) {
        // Both conditions have to be tested together inside the loop. For 10108 the scan first
        // meets KeepAliveMessage, whose type matches but whose creator is None, and must go on to
        // the next row, UdpCheckConnectionMessage, which is marked ZentharAlsoInBattle and is
        // returned. Stopping at the first equal type and checking the creator afterwards would
        // lose that message in both modes. Marking KeepAliveMessage with a real creator would make
        // it hide the UDP row, as it stands earlier in the table.
        if (row.type == type && row.createdBy != MessageCreator::None) {
            // Points into the static table, so the result stays valid after the return and is
            // shared by all callers.
            return &row;
        }
    }
    // Each factory tests for this null before it reads createdBy. The session factory outside
    // battle goes on to its chained factory, while the game factory and battle mode turn it into a
    // null message.
    return nullptr;
}
