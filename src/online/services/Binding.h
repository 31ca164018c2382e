#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/services/ClientServices.h"
#include "online/social/LoginProviders.h"

class QuillonMessage;

// Friends playing the game and their online states (the social callbacks).
namespace th::Binding {

// Texts point into the message and are valid during the call.
struct FriendRecord {
    int32_t avatarHigh = -1, avatarLow = -1;
    int32_t secondHigh = -1, secondLow = -1;
    const char* name = nullptr;
    const char* pictureUrl = nullptr;
    int32_t valueC = 0;
    const char* facebookId = nullptr;
    const char* gameCenterId = nullptr;
    const char* googleId = nullptr;
    int32_t status = -1; // the wire's 1, 2, 3; -1 in a friend list
    int32_t clanHigh = -1, clanLow = -1;
    const char* clanName = nullptr;
    int32_t clanValueB = 0;
    int32_t clanValueA = 0;
};

// The account a social login is already bound to (codes 5, 6, 7); only the
// social id of the message's provider is set. Texts point into the message.
struct BoundAccountRecord {
    int32_t accountHigh = -1, accountLow = -1;
    const char* passToken = nullptr;
    const char* firstDisplayText = nullptr;
    int32_t displayNumber = 0;
    const char* secondDisplayText = nullptr;
    const char* facebookId = nullptr;
    const char* gameCenterId = nullptr;
    const char* googleId = nullptr;
};

enum : int32_t {
    DATA_FRIEND = 0, DATA_STATUS = 1, DATA_STATUS_LIST_1 = 2, DATA_STATUS_LIST_2 = 3, DATA_STATUS_LIST_3 = 4,
    DATA_FACEBOOK_BOUND_ELSEWHERE = 5, DATA_GAMECENTER_BOUND_ELSEWHERE = 6, DATA_GOOGLE_BOUND_ELSEWHERE = 7
};
enum : int32_t {
    DIRECT_FACEBOOK_BOUND = 0, DIRECT_FACEBOOK_UNBOUND = 1, DIRECT_FRIEND_LIST = 2, DIRECT_GAMECENTER_BOUND = 3,
    DIRECT_GOOGLE_BOUND = 4, DIRECT_STATUSES_DONE = 5
};

// A Facebook friend's picture: the social service's square picture of the
// id; empty for an id that is not one (only letters, digits, '-', '_' and
// '.' reach the URL).
std::string facebookPictureUrl(const std::string& facebookId);

void setCallbacks(DataCallback data, DirectCallback direct);
void clearCallbacks();

bool handleMessage(QuillonMessage& message);

// Requests (run guard).
void bindFacebook(bool force, const char* facebookId, const char* accessToken);
void unbindFacebook();
void bindGameCenter(bool force, const char* playerId, const char* bundleId, const uint8_t* salt, int32_t saltLength,
                    const uint8_t* signature, int32_t signatureLength, const uint8_t* timestamp,
                    int32_t timestampLength, const char* publicKeyUrl);
// Count 0 sends an empty list, never a missing one.
void askForPlayingFacebookFriends(int32_t count, const char* const* ids);
void askForPlayingGamecenterFriends(int32_t count, const char* const* ids);
void accountSwitched(int32_t idHigh, int32_t idLow, bool flag);

// A social login already bound to another account, for the bound-account
// popup: the account (-1 words when none), its pass token, the platform (1
// Facebook, 2 Game Center, 3 Google), the situation (1 load the other
// account, 3 bind the login) and the texts of the other player.
struct AlreadyBound {
    int32_t idHigh = -1, idLow = -1;
    std::string passToken;
    int32_t platform = 0;
    int32_t situation = 0;
    std::string name;
    int32_t number = 0;
    std::string secondText;
};
using AlreadyBoundCallback = std::function<void(const AlreadyBound& account)>;
// Set by the popup while it exists; an answer without it only raises the
// hub's notice bit.
void setAlreadyBoundCallback(AlreadyBoundCallback callback);
void reportAlreadyBound(const AlreadyBound& account);

// The login providers' requests, sent as these binding requests.
class BindingLoginServices : public kv::LoginServices {
public:
    void bindGameCenter(bool force, const std::string& playerId, const std::string& bundleId,
                        const std::vector<uint8_t>& salt, const std::vector<uint8_t>& signature,
                        const uint8_t timestamp[8], const std::string& publicKeyUrl) override;
    void bindFacebook(bool force, const std::string& id, const std::string& token) override;
    void unbindFacebook() override;
    void askGameCenterFriends(const std::vector<std::string>& ids) override;
    void askFacebookFriends(const std::vector<std::string>& ids) override;
};

} // namespace th::Binding

namespace kv {

// The game's social receivers: friend lists fill the social data's sources,
// online states update them.
void onSocialData(int32_t code, const void* record, const void* extra);
void onSocialDirect(int32_t code, int32_t a, int32_t b);
void registerSocialCallbacks();
void unregisterSocialCallbacks();

// Codes 5, 6, 7: the bound-account popup is filled (when it exists). The
// account's environment class picks the situation: ids with bit 30 in either
// word are class 3 (bind), others class 1 (load).
void showAccountAlreadyBound(int32_t idHigh, int32_t idLow, const char* passToken, const char* firstText,
                             int32_t number, const char* secondText, int32_t code);

// The popup's texts for a platform (1-3) and situation (1 load, 2 or 3 bind).
struct AlreadyBoundTexts {
    std::string header, message, button;
};
AlreadyBoundTexts alreadyBoundTexts(int32_t platform, int32_t situation, const std::string& name, int32_t number,
                                    const std::string& secondText);

} // namespace kv
