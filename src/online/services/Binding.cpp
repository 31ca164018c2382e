#include "online/services/Binding.h"

#include <algorithm>
#include <memory>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "online/social/SocialData.h"
#include "protocol/wire/account/AccountSwitchedMessage.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"
#include "protocol/wire/account/BindGamecenterAccountMessage.h"
#include "protocol/wire/account/UnbindFacebookAccountMessage.h"
#include "protocol/wire/social/AskForPlayingFacebookFriendsMessage.h"
#include "protocol/wire/social/AskForPlayingGamecenterFriendsMessage.h"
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

} // namespace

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
        slots.direct(2, list.getListKind(), list.getEntries().size());
        for (int32_t i = 0; i < list.getEntries().size(); ++i) {
            if (const FriendListEntry* entry = list.getEntries().get(i)) {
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
            slots.direct(5, 0, 0);
        return true;
    }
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

} // namespace

void onSocialData(int32_t code, const void* record, const void*)
{
    if (record == nullptr)
        return;
    const auto& friendRecord = *static_cast<const th::Binding::FriendRecord*>(record);
    switch (code) {
    case th::Binding::DATA_FRIEND: {
        SocialPlayer player;
        player.playerId = th::joinWords(friendRecord.secondHigh, friendRecord.secondLow);
        player.name = socialCopy(friendRecord.name);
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
        SocialData::updateStatus(th::joinWords(friendRecord.avatarHigh, friendRecord.avatarLow), friendRecord.status,
                                 true, true);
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

void registerSocialCallbacks() { th::Binding::setCallbacks(onSocialData, onSocialDirect); }
void unregisterSocialCallbacks() { th::Binding::clearCallbacks(); }

} // namespace kv
