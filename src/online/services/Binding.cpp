#include "online/services/Binding.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/text/StringFunctions.h"
#include "foundation/util/LogicLong.h"
#include "online/social/SocialData.h"
#include "online/social/SocialService.h"
#include "online/social/SocialReceivers.h"
#include "online/web/ImageCache.h"
#include "online/web/WebProfile.h"
#include "protocol/wire/account/AccountSwitchedMessage.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"
#include "protocol/wire/account/BindGamecenterAccountMessage.h"
#include "protocol/wire/account/FacebookAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/FacebookAccountBoundMessage.h"
#include "protocol/wire/account/FacebookAccountUnboundMessage.h"
#include "protocol/wire/account/GamecenterAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/GamecenterAccountBoundMessage.h"
#include "protocol/wire/account/GoogleServiceAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/GoogleServiceAccountBoundMessage.h"
#include "protocol/wire/account/UnbindFacebookAccountMessage.h"
#include "protocol/wire/social/AskForPlayingFacebookFriendsMessage.h"
#include "protocol/wire/social/AskForPlayingGamecenterFriendsMessage.h"
#include "protocol/wire/social/AvatarOnlineStatusListMessage.h"
#include "protocol/wire/social/AvatarOnlineStatusUpdated.h"
#include "protocol/wire/social/FriendListEntry.h"
#include "protocol/wire/social/FriendListMessage.h"

namespace th::Binding {
namespace {

struct BindingSlots {
    DataCallback data;
    DirectCallback direct;
};

BindingSlots& bindingSlots()
{
    static BindingSlots slots;
    return slots;
}

AlreadyBoundCallback& alreadyBoundSlot()
{
    static AlreadyBoundCallback callback;
    return callback;
}

const char* bindingText(const String* text) { return text != nullptr ? text->c_str() : nullptr; }

FriendRecord makeFriendRecord(const FriendListEntry& entry)
{
    FriendRecord record;
    record.avatarHigh = entry.getAvatarId().higherInt;
    record.avatarLow = entry.getAvatarId().lowerInt;
    record.secondHigh = entry.getSecondId().higherInt;
    record.secondLow = entry.getSecondId().lowerInt;
    record.name = bindingText(entry.getName());
    record.pictureUrl = bindingText(entry.getPictureUrl());
    record.valueC = entry.getValueC();
    record.facebookId = bindingText(entry.getFacebookId());
    record.gameCenterId = bindingText(entry.getGamecenterId());
    record.googleId = bindingText(entry.getGoogleId());
    record.clanHigh = entry.getClanId().higherInt;
    record.clanLow = entry.getClanId().lowerInt;
    record.clanName = bindingText(entry.getClanName());
    record.clanValueB = entry.getClanValueB();
    record.clanValueA = entry.getClanValueA();
    return record;
}

void callDirect(int32_t code, int32_t a)
{
    if (bindingSlots().direct)
        bindingSlots().direct(code, a, 0);
}

template <class AlreadyBound>
void reportBoundElsewhere(QuillonMessage& message, int32_t code)
{
    const ::BoundAccountRecord& account = static_cast<AlreadyBound&>(message).getAccount();
    BoundAccountRecord record;
    if (account.getAccountId()) {
        record.accountHigh = account.getAccountId()->higherInt;
        record.accountLow = account.getAccountId()->lowerInt;
    }
    record.passToken = bindingText(account.getPassToken());
    record.firstDisplayText = bindingText(account.getFirstDisplayText());
    record.displayNumber = account.getDisplayNumber();
    record.secondDisplayText = bindingText(account.getSecondDisplayText());
    const char* socialId = bindingText(account.getSocialId());
    (code == DATA_FACEBOOK_BOUND_ELSEWHERE    ? record.facebookId
     : code == DATA_GAMECENTER_BOUND_ELSEWHERE ? record.gameCenterId
                                               : record.googleId) = socialId;
    if (bindingSlots().data)
        bindingSlots().data(code, &record, nullptr);
}

void handleStatusList(const AvatarOnlineStatusListMessage& list)
{
    const int32_t kind = list.getListKind();
    if (kind < 1 || kind > 3)
        return;
    const int32_t code = DATA_STATUS_LIST_1 + kind - 1;
    int32_t reported = 0;
    for (int32_t i = 0; i < list.getCount() && bindingSlots().data; ++i) {
        FriendRecord record;
        record.avatarHigh = record.secondHigh = list.getAvatarId(i).higherInt;
        record.avatarLow = record.secondLow = list.getAvatarId(i).lowerInt;
        record.status = list.getStatus(i);
        bindingSlots().data(code, &record, nullptr);
        ++reported;
    }
    if (reported > 0)
        callDirect(DIRECT_STATUSES_DONE, 0);
}

} // namespace

void setAlreadyBoundCallback(AlreadyBoundCallback callback) { alreadyBoundSlot() = std::move(callback); }

void reportAlreadyBound(const AlreadyBound& account)
{
    if (alreadyBoundSlot())
        alreadyBoundSlot()(account);
}

std::string facebookPictureUrl(const std::string& facebookId)
{
    constexpr size_t kLongestId = 64;
    const bool plain = !facebookId.empty() && facebookId.size() <= kLongestId &&
                       std::all_of(facebookId.begin(), facebookId.end(), [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  c == '-' || c == '_' || c == '.';
                       });
    // "." and ".." alone would climb the service's paths.
    if (!plain || facebookId.find_first_not_of('.') == std::string::npos)
        return std::string();
    return kv::facebookServiceUrl() + "/" + facebookId + "/picture?type=square";
}

void setCallbacks(DataCallback data, DirectCallback direct)
{
    bindingSlots().data = std::move(data);
    bindingSlots().direct = std::move(direct);
}

void clearCallbacks() { setCallbacks(nullptr, nullptr); }

bool handleMessage(QuillonMessage& message)
{
    const BindingSlots& slots = bindingSlots();
    switch (message.getMessageType()) {
    case FriendListMessage::MESSAGE_TYPE: {
        auto& list = static_cast<FriendListMessage&>(message);
        if (!slots.data || !slots.direct)
            return true;
        slots.direct(DIRECT_FRIEND_LIST, list.getListKind(), list.getEntries().size());
        for (int32_t i = 0; i < list.getEntries().size(); ++i) {
            if (FriendListEntry* entry = list.getEntries().get(i)) {
                if (entry->getFacebookId() != nullptr && entry->getFacebookId()->getByteLength() > 0) {
                    // The picture comes from our configured service, never
                    // from an address the game server sends.
                    const std::string url = facebookPictureUrl(entry->getFacebookId()->c_str());
                    entry->setPictureUrl(url.empty() ? nullptr : std::make_unique<String>(url.c_str()));
                }
                const FriendRecord record = makeFriendRecord(*entry);
                slots.data(DATA_FRIEND, &record, nullptr);
            }
        }
        return true;
    }
    case AvatarOnlineStatusUpdated::MESSAGE_TYPE: {
        auto& update = static_cast<AvatarOnlineStatusUpdated&>(message);
        FriendRecord record;
        record.avatarHigh = record.secondHigh = update.getAvatarId().higherInt;
        record.avatarLow = record.secondLow = update.getAvatarId().lowerInt;
        record.status = update.getStatus();
        if (slots.data)
            slots.data(DATA_STATUS, &record, nullptr);
        if (slots.direct)
            slots.direct(DIRECT_STATUSES_DONE, 0, 0);
        return true;
    }
    case AvatarOnlineStatusListMessage::MESSAGE_TYPE:
        handleStatusList(static_cast<AvatarOnlineStatusListMessage&>(message));
        return true;
    case FacebookAccountBoundMessage::MESSAGE_TYPE:
        callDirect(DIRECT_FACEBOOK_BOUND, static_cast<FacebookAccountBoundMessage&>(message).getResult());
        return true;
    case FacebookAccountUnboundMessage::MESSAGE_TYPE:
        callDirect(DIRECT_FACEBOOK_UNBOUND, 0);
        return true;
    case GamecenterAccountBoundMessage::MESSAGE_TYPE:
        callDirect(DIRECT_GAMECENTER_BOUND, static_cast<GamecenterAccountBoundMessage&>(message).getResult());
        return true;
    case GoogleServiceAccountBoundMessage::MESSAGE_TYPE:
        callDirect(DIRECT_GOOGLE_BOUND, static_cast<GoogleServiceAccountBoundMessage&>(message).getResult());
        return true;
    case FacebookAccountAlreadyBoundMessage::MESSAGE_TYPE:
        reportBoundElsewhere<FacebookAccountAlreadyBoundMessage>(message, DATA_FACEBOOK_BOUND_ELSEWHERE);
        return true;
    case GamecenterAccountAlreadyBoundMessage::MESSAGE_TYPE:
        reportBoundElsewhere<GamecenterAccountAlreadyBoundMessage>(message, DATA_GAMECENTER_BOUND_ELSEWHERE);
        return true;
    case GoogleServiceAccountAlreadyBoundMessage::MESSAGE_TYPE:
        reportBoundElsewhere<GoogleServiceAccountAlreadyBoundMessage>(message, DATA_GOOGLE_BOUND_ELSEWHERE);
        return true;
    default:
        return false;
    }
}

namespace {

// Ids come from the platform's friend list: the reservation stays bounded.
constexpr int32_t kBindingMaxFriendIds = 1000;

std::unique_ptr<String> bindingText(const char* text) { return std::make_unique<String>(text != nullptr ? text : ""); }

WireBytes bindingBytes(const uint8_t* bytes, int32_t length)
{
    if (bytes == nullptr || length <= 0)
        return std::vector<uint8_t>();
    return std::vector<uint8_t>(bytes, bytes + length);
}

template <class Message>
void sendFriendIds(int32_t count, const char* const* ids)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<Message>();
    message->getFriendIds().makeEmpty(std::clamp(count, 0, kBindingMaxFriendIds));
    for (int32_t i = 0; ids != nullptr && i < count; ++i)
        message->getFriendIds().add(bindingText(ids[i]));
    sendMessage(std::move(message));
}

std::vector<const char*> bindingIdPointers(const std::vector<std::string>& ids)
{
    std::vector<const char*> out;
    out.reserve(ids.size());
    for (const std::string& id : ids)
        out.push_back(id.c_str());
    return out;
}

} // namespace

void bindFacebook(bool force, const char* facebookId, const char* accessToken)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<BindFacebookAccountMessage>();
    message->setForce(force);
    message->setFacebookId(bindingText(facebookId));
    message->setAccessToken(bindingText(accessToken));
    sendMessage(std::move(message));
}

void unbindFacebook()
{
    if (!isRunning())
        return;
    sendMessage(std::make_unique<UnbindFacebookAccountMessage>());
}

void bindGameCenter(bool force, const char* playerId, const char* bundleId, const uint8_t* salt, int32_t saltLength,
                    const uint8_t* signature, int32_t signatureLength, const uint8_t* timestamp,
                    int32_t timestampLength, const char* publicKeyUrl)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<BindGamecenterAccountMessage>();
    message->setForce(force);
    message->setPlayerId(bindingText(playerId));
    message->setBundleId(bindingText(bundleId));
    message->setSalt(bindingBytes(salt, saltLength));
    message->setSignature(bindingBytes(signature, signatureLength));
    message->setTimestamp(bindingBytes(timestamp, timestampLength));
    message->setPublicKeyUrl(bindingText(publicKeyUrl));
    sendMessage(std::move(message));
}

void askForPlayingFacebookFriends(int32_t count, const char* const* ids)
{
    sendFriendIds<AskForPlayingFacebookFriendsMessage>(count, ids);
}

void askForPlayingGamecenterFriends(int32_t count, const char* const* ids)
{
    sendFriendIds<AskForPlayingGamecenterFriendsMessage>(count, ids);
}

void accountSwitched(int32_t idHigh, int32_t idLow, bool flag)
{
    if (!isRunning())
        return;
    auto message = std::make_unique<AccountSwitchedMessage>();
    message->setAccountId(LogicLong(idHigh, idLow));
    message->setFlag(flag);
    sendMessage(std::move(message));
}

void BindingLoginServices::bindGameCenter(bool force, const std::string& playerId, const std::string& bundleId,
                                          const std::vector<uint8_t>& salt, const std::vector<uint8_t>& signature,
                                          const uint8_t timestamp[8], const std::string& publicKeyUrl)
{
    th::Binding::bindGameCenter(force, playerId.c_str(), bundleId.c_str(), salt.data(),
                                static_cast<int32_t>(salt.size()), signature.data(),
                                static_cast<int32_t>(signature.size()), timestamp, timestamp != nullptr ? 8 : 0,
                                publicKeyUrl.c_str());
}

void BindingLoginServices::bindFacebook(bool force, const std::string& id, const std::string& token)
{
    th::Binding::bindFacebook(force, id.c_str(), token.c_str());
}

void BindingLoginServices::unbindFacebook() { th::Binding::unbindFacebook(); }

void BindingLoginServices::askGameCenterFriends(const std::vector<std::string>& ids)
{
    const std::vector<const char*> pointers = bindingIdPointers(ids);
    askForPlayingGamecenterFriends(static_cast<int32_t>(pointers.size()), pointers.data());
}

void BindingLoginServices::askFacebookFriends(const std::vector<std::string>& ids)
{
    const std::vector<const char*> pointers = bindingIdPointers(ids);
    askForPlayingFacebookFriends(static_cast<int32_t>(pointers.size()), pointers.data());
}

} // namespace th::Binding

namespace kv {
namespace {

std::string socialCopy(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

int32_t mapSocialStatus(int32_t wire) { return wire >= 1 && wire <= 3 ? wire - 1 : -1; }

// The name a friend or clanmate is listed with: friend lists 1 and 2, then the clan.
std::string findSocialName(int64_t playerId)
{
    for (int32_t index : {1, 2, 0}) {
        for (const SocialPlayer& player : SocialData::source(index)) {
            if (player.playerId == playerId)
                return player.name;
        }
    }
    return std::string();
}

// A social login of the player is bound to another account.
constexpr int32_t kAccountBoundElsewhereFlag = 1 << 30;

} // namespace

void onSocialData(int32_t code, const void* record, const void*)
{
    if (record == nullptr) {
        if (code >= th::Binding::DATA_FACEBOOK_BOUND_ELSEWHERE && code <= th::Binding::DATA_GOOGLE_BOUND_ELSEWHERE)
            th::log("AccountAlreadyBound - Account data was NULL.");
        return;
    }
    if (code >= th::Binding::DATA_FACEBOOK_BOUND_ELSEWHERE && code <= th::Binding::DATA_GOOGLE_BOUND_ELSEWHERE) {
        const auto& account = *static_cast<const th::Binding::BoundAccountRecord*>(record);
        showAccountAlreadyBound(account.accountHigh, account.accountLow, account.passToken, account.firstDisplayText,
                                account.displayNumber, account.secondDisplayText, code);
        // The hub opens the filled popup.
        webProfile().flags |= kAccountBoundElsewhereFlag;
        return;
    }
    const auto& friendRecord = *static_cast<const th::Binding::FriendRecord*>(record);
    const int64_t avatarId = th::joinWords(friendRecord.avatarHigh, friendRecord.avatarLow);
    switch (code) {
    case th::Binding::DATA_FRIEND: {
        SocialPlayer player;
        player.playerId = th::joinWords(friendRecord.secondHigh, friendRecord.secondLow);
        player.name = socialCopy(friendRecord.name);
        // Pictures come only from the configured social service.
        if (friendRecord.pictureUrl != nullptr &&
            std::string(friendRecord.pictureUrl).rfind(kv::facebookServiceUrl() + "/", 0) == 0)
            player.picture = Online::imageCache().requestImage(friendRecord.pictureUrl);
        player.score = friendRecord.valueC;
        player.clanName = socialCopy(friendRecord.clanName);
        player.clanValueA = friendRecord.clanValueB;
        player.clanValueB = friendRecord.clanValueA;
        player.facebookId = socialCopy(friendRecord.facebookId);
        player.gameCenterId = socialCopy(friendRecord.gameCenterId);
        player.googleId = socialCopy(friendRecord.googleId);
        player.status = mapSocialStatus(friendRecord.status);
        SocialData::addPlayer(player);
        return;
    }
    case th::Binding::DATA_STATUS:
        SocialData::updateStatus(avatarId, friendRecord.status, true, true);
        if (friendRecord.status == 2) {
            std::string name = socialCopy(friendRecord.name);
            if (name.empty())
                name = findSocialName(avatarId);
            socialGameHost().showFriendOnline(name);
        }
        return;
    case th::Binding::DATA_STATUS_LIST_1:
    case th::Binding::DATA_STATUS_LIST_2:
        SocialData::updateStatus(avatarId, friendRecord.status, code == th::Binding::DATA_STATUS_LIST_1,
                                 code == th::Binding::DATA_STATUS_LIST_2);
        return;
    default:
        th::log("SocialDataReceived, BUT NOT HANDLED!!!");
        return;
    }
}

void onSocialDirect(int32_t code, int32_t a, int32_t b)
{
    switch (code) {
    case 2:
        // A list kind from the wire picks a source only when it names one.
        SocialData::beginSource(socialSourceOfFriendListKind(a), b);
        return;
    case 5:
        SocialData::markForRebuild();
        return;
    default:
        th::log("SocialDirectCallback, BUT NOT HANDLED!!!");
        return;
    }
}

void showAccountAlreadyBound(int32_t idHigh, int32_t idLow, const char* passToken, const char* firstText,
                             int32_t number, const char* secondText, int32_t code)
{
    th::Binding::AlreadyBound account;
    account.idHigh = idHigh;
    account.idLow = idLow;
    // A missing token stays empty: a stand-in text would pass as a token and
    // be stored as the account's key.
    account.passToken = socialCopy(passToken);
    account.platform = code - th::Binding::DATA_FACEBOOK_BOUND_ELSEWHERE + 1;
    account.situation = ((static_cast<uint32_t>(idHigh | idLow) >> 30) & 1u) != 0 ? 3 : 1;
    account.name = socialCopy(firstText);
    account.number = number;
    account.secondText = socialCopy(secondText);
    th::Binding::reportAlreadyBound(account);
}

AlreadyBoundTexts alreadyBoundTexts(int32_t platform, int32_t situation, const std::string& name, int32_t number,
                                    const std::string& secondText)
{
    AlreadyBoundTexts texts;
    const int32_t provider = platform >= 1 && platform <= 3 ? platform - 1 : 0;
    if (situation != 1) {
        texts.header = Localization::getTextByIndex(724 + 2 * provider).c_str();
        texts.message = Localization::getTextByIndex(725 + 2 * provider).c_str();
        texts.button = Localization::getTextByIndex(545).c_str();
        return texts;
    }
    texts.header = Localization::getTextByIndex(719 + provider).c_str();
    texts.message = Localization::getTextByIndex(name.empty() ? 723 : 722).c_str();
    replaceAll(texts.message, "<name>", name);
    replaceAll(texts.message, "<number>", std::to_string(number < 1 ? 0 : number));
    replaceAll(texts.message, "<tribe>",
               secondText.empty()
                   ? std::string()
                   : ", " + std::string(Localization::getTextByIndex(718).c_str()) + " [C2]" + secondText + "[C1]");
    texts.button = Localization::getTextByIndex(763).c_str();
    return texts;
}

void registerSocialCallbacks() { th::Binding::setCallbacks(onSocialData, onSocialDirect); }
void unregisterSocialCallbacks()
{
    th::Binding::clearCallbacks();
    // The offer of an account bound elsewhere answered this session's bind:
    // the hub of a later session (or a later game) must not open it.
    webProfile().flags &= ~kAccountBoundElsewhereFlag;
}

} // namespace kv
