/*
 * Implements the clients of the web API: they write request bodies as JSON text, send them through
 * the Controller and read the replies it routes back, where the sub-tag says which request is
 * answered. User, reward, shop, social and cheat replies first pass readCommonReply, which reports
 * unreadable and refused ones to the listener. What gets through updates the profile, the friend
 * directory or the client's own members. ApiAdmin checks its replies itself, because they carry
 * their outcome differently. Failed transfers arrive in onError and are reported for the sub-tags
 * each client names.
 */
#include "online/web/WebApi.h"

#include "foundation/util/ZlibBuffer.h"
#include "online/web/OnlineController.h"
#include "online/web/WebJson.h"
#include "online/web/WebProfile.h"

#include <json/json.h>

namespace kv::Online {

namespace {

bool webResultIs(const f::NetworkRequestInfo& info, std::initializer_list<int32_t> types) {
    for (int32_t t : types) {
        if (info.subTag == t) {
            return true;
        }
    }
    return false;
}

} // namespace

f::NetworkRequest* Api::request(Listener*, int32_t) {
    return nullptr;
}

void Api::report(int32_t requestType, int32_t code) {
    // Without a listener the outcome is dropped. The client's type goes along, so one listener can
    // serve several clients.
    if (m_listener != nullptr) {
        m_listener->onApiResult(getApiType(), requestType, code);
    }
}

// True leaves the parsed object in reply with nothing reported yet; false means the listener has
// already been told, so callers just return. An unreadable reply is reported under unreadableType,
// a refused one under its own sub-tag.
bool Api::readCommonReply(const f::NetworkResult& result, int32_t unreadableType, Json::Value& reply) {
    // A reply that is not a JSON object (a bare "OK", an empty body) carries
    // no header and so no outcome: it is as unreadable as broken JSON.
    if (!parseJsonResponse(result.data.data(), result.size, reply) || !reply.isObject()) {
        report(unreadableType, kApiUnreadable);
        return false;
    }
    const ReplyHeader header = readReplyHeader(reply);
    if (header.status != 0) {
        // A refusal whose code reads as kApiOk must not look like a success to the listener, so it
        // gets a code of its own.
        report(result.info.subTag, header.code != kApiOk ? header.code : kApiRefusedWithoutCode);
        return false;
    }
    return true;
}

// Hands its argument back, so that a client's one test decides both whether the listener hears of
// the failure and what onError returns. HTTP errors and transport errors reach the listener as the
// same code.
bool Api::reportFailure(const f::NetworkRequestInfo& info, bool reported) {
    if (reported) {
        report(info.subTag, kApiTransportFailure);
    }
    return reported;
}

// --- user ---

void ApiUser::checkAnswered(const f::NetworkRequestInfo& info) {
    // A collision check shares sub-tag 0 with other user requests; only its user value tells it
    // apart. The test against 0 keeps the count from going negative.
    if (info.subTag == 0 && info.userValue == kCollisionCheck && m_checksPending > 0) {
        --m_checksPending;
    }
}

void ApiUser::onResponse(const f::NetworkResult& result) {
    Json::Value reply;
    const int32_t type = result.info.subTag;
    // Comes before the common check because a refused or unreadable reply also ends a pending
    // check; behind the early return, the count would stay too high.
    checkAnswered(result.info);
    if (!readCommonReply(result, type, reply)) {
        return;
    }
    if (type == 0) {
        const int32_t code = jsonReadInt(reply, "Code", 0);
        const Json::Value& data = jsonMember(reply, "Data");
        // These codes report a collision: nothing is bound, read into the profile or saved. The
        // details are kept only while state is 0, so a second collision does not replace the ids
        // that resolveCollision will send, though it is still reported.
        if (code == 2 || code == 3 || code == 5) {
            if (m_collision.state == 0) {
                m_collision.state = code;
                m_collision.deviceId = jsonReadString(data, "FM");
                m_collision.userId = jsonReadString(data, "ID");
                m_collision.name = jsonReadString(data, "N");
            }
            report(type, kApiOk);
            return;
        }
        // Bindings and profile are updated before the report, so the listener already finds the
        // new values; the save follows the report.
        appHooks().applyServerBindings(data);
        webProfile().readUser(reply);
        report(type, kApiOk);
        appHooks().writeLocalSave();
        // The timeline is only of use to a clan member, and social() is null when that client has
        // not been created.
        if (appHooks().ownAvatarHasClan() && m_controller->social() != nullptr) {
            m_controller->social()->requestTimeline();
        }
    } else if (type == 1) {
        m_name = jsonReadString(reply, "Name");
        report(type, kApiOk);
    } else if (type == 3) {
        // The resolve's outcome: a refusal was reported above.
        report(type, kApiOk);
    }
}

bool ApiUser::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    // A failed transfer ends a check too; without this the check would count as pending from then
    // on.
    checkAnswered(info);
    return reportFailure(info, webResultIs(info, {0, 1, 3, 4}));
}

// A user request's body up to its "Auth1" object, opened.
std::string ApiUser::beginAuthenticated() {
    std::string body;
    jsonBeginObject(body);
    jsonObjectKey(body, "Auth0");
    appHooks().writeAuth(body);
    jsonEndObjectComma(body);
    jsonObjectKey(body, "Auth1");
    // The text now has the form {"Auth0":{...},"Auth1":{ and the caller has to add the members of
    // "Auth1", then close both it and the outer object.
    return body;
}

f::NetworkRequest* ApiUser::checkCollision(int32_t provider, const std::string& credentials) {
    std::string body = beginAuthenticated();
    // Inserted as it stands: credentials must be finished member text such as "A":"b", already
    // escaped and without a trailing comma, since the closing brace follows directly.
    body += credentials;
    jsonEndObjectComma(body);
    jsonInt(body, "Provider", provider, false);
    jsonEndObject(body);
    f::NetworkRequest* request = m_controller->send(TypeUser, 0, kCollisionCheck, "api/user/",
                                                    f::NetworkRequest::MethodPost, f::NetworkRequest::ContentJson, &body);
    // Counted only when a request was queued: without one no reply or error would arrive to lower
    // the count again.
    if (request != nullptr) {
        ++m_checksPending;
    }
    return request;
}

f::NetworkRequest* ApiUser::resolveCollision(int32_t provider) {
    std::string body = beginAuthenticated();
    // The ids are those the collision reply left in m_collision, which is not changed here. The
    // last argument asks for a comma after the member, so it is false for the last one in an
    // object.
    jsonString(body, "DeviceId", m_collision.deviceId.c_str(), true);
    jsonString(body, "UserId", m_collision.userId.c_str(), false);
    jsonEndObjectComma(body);
    jsonInt(body, "Provider", provider, false);
    jsonEndObject(body);
    return m_controller->send(TypeUser, 3, 0, "api/user/?resolve=1", f::NetworkRequest::MethodPost,
                              f::NetworkRequest::ContentJson, &body);
}

// --- reward ---

void ApiReward::onResponse(const f::NetworkResult& result) {
    Json::Value reply;
    // Type 0 is the only request read here, so an unreadable reply is reported as that.
    if (!readCommonReply(result, 0, reply)) {
        return;
    }
    if (result.info.subTag == 0) {
        const Json::Value& chestObject = jsonMember(reply, "Chest");
        const WebProfile::Chest chest = WebProfile::readChest(chestObject);
        webProfile().readRewards(jsonMember(reply, "Rewards"));
        // A missing "S" is passed on as -1.
        webProfile().storeChest(chest, jsonReadInt(chestObject, "S", -1));
        report(0, kApiOk);
    }
}

bool ApiReward::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    return reportFailure(info, info.subTag == 0);
}

// --- shop ---

void ApiShop::onResponse(const f::NetworkResult& result) {
    Json::Value reply;
    if (!readCommonReply(result, 0, reply)) {
        return;
    }
    if (result.info.subTag == 0) {
        const Json::Value& chestObject = jsonMember(reply, "Chest");
        // A purchase need not bring a chest; without one the stored chest stays, whereas a reward
        // reply stores whatever readChest returned.
        if (chestObject.isObject()) {
            webProfile().storeChest(WebProfile::readChest(chestObject), jsonReadInt(chestObject, "S", -1));
        }
        const Json::Value& unit = jsonMember(reply, "Unit");
        // A unit counts only with an "I" of 0 or more; a missing one reads as -1 and leaves the
        // flag alone.
        if (!unit.isNull() && jsonReadInt(unit, "I", -1) >= 0) {
            webProfile().flags |= WebProfile::FlagUnitReceived;
        }
        report(0, kApiOk);
    }
}

bool ApiShop::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    return reportFailure(info, info.subTag == 0);
}

f::NetworkRequest* ApiShop::buy(int32_t id, int32_t userCost) {
    // buy(7, 30) sends "Type" 0, "Id" 7 and "UserCost" 30; the answer comes back to onResponse
    // with sub-tag 0.
    std::string body;
    jsonBeginObject(body);
    jsonObjectKey(body, "Auth0");
    jsonEndObjectComma(body);
    jsonInt(body, "Type", 0, true);
    jsonInt(body, "Id", id, true);
    jsonInt(body, "UserCost", userCost, false);
    jsonEndObject(body);
    return m_controller->send(TypeShop, 0, 0, "api/shop/", f::NetworkRequest::MethodPost,
                              f::NetworkRequest::ContentJson, &body);
}

// --- social ---

void ApiSocial::onResponse(const f::NetworkResult& result) {
    Json::Value reply;
    if (!readCommonReply(result, 0, reply)) {
        return;
    }
    const int32_t type = result.info.subTag;
    // Taken from each accepted reply whatever its type, so the latest one wins.
    m_controller->webRefId() = jsonReadString(reply, "RefId");
    if (type == 0) {
        const Json::Value& list = jsonMember(reply, "Friends");
        // Only an array replaces this provider's friends: an empty one removes them all, a missing
        // one leaves them. Friends of other providers stay, and add skips a record whose
        // idInternal one of them already has.
        if (list.isArray()) {
            const int32_t provider = jsonReadInt(reply, "Provider", 0);
            FriendDirectory& directory = m_controller->friends();
            directory.removeProvider(provider);
            for (const Json::Value& element : list) {
                FriendRecord record;
                record.provider = provider;
                record.idProvider = jsonReadString(element, "IdProvider");
                record.idInternal = jsonReadString(element, "IdInternal");
                record.trophies = jsonReadFloat(element, "Trophies", 0.0f);
                record.level = static_cast<uint8_t>(jsonReadInt(element, "Level", 0));
                directory.add(record);
            }
        }
    } else if (type == 2 || type == 3) {
        // Passes on the server's own code, 0 when it is missing. Friend lists and timelines are
        // not reported when they succeed.
        report(type, jsonReadInt(reply, "Code", 0));
    }
    // 1 (timeline): the clan member is looked at and nothing kept.
}

bool ApiSocial::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    return reportFailure(info, webResultIs(info, {0, 1, 2}));
}

f::NetworkRequest* ApiSocial::requestTimeline() {
    return m_controller->send(TypeSocial, 1, 0, "api/timeline/?type=0&", f::NetworkRequest::MethodGet,
                              f::NetworkRequest::ContentJson, nullptr);
}

// --- clan ---

bool ApiClan::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    return reportFailure(info, info.subTag >= 0 && info.subTag <= 5);
}

// --- cheat ---

void ApiCheat::onResponse(const f::NetworkResult& result) {
    Json::Value reply;
    if (!readCommonReply(result, 0, reply)) {
        return;
    }
    if (result.info.subTag == 0) {
        WebProfile& profile = webProfile();
        profile.readRewards(jsonMember(reply, "Rewards"));
        const Json::Value& user = jsonMember(reply, "user");
        // The user part is optional; without it the profile keeps what it had.
        if (!user.isNull()) {
            profile.readUser(user);
        }
        // Raised together, whatever the reply contained.
        profile.flags |= WebProfile::FlagChestStored | WebProfile::FlagUnitReceived | WebProfile::FlagStatisticsRead;
        report(0, jsonReadInt(reply, "Code", 0));
    }
}

bool ApiCheat::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    return reportFailure(info, info.subTag == 0);
}

// --- administration (level tool) ---

f::NetworkRequest* ApiAdmin::request(Listener* listener, int32_t requestType) {
    // A null listener keeps the current one.
    if (listener != nullptr) {
        m_listener = listener;
    }
    switch (requestType) {
    case 0:
        return m_controller->sendTo(TypeAdmin, 0, 0, m_baseUrl + "level/get.php", f::NetworkRequest::MethodGet,
                                    f::NetworkRequest::ContentNone, nullptr, 0);
    case 1:
        // The id travels as the user value, because the reply body does not name its level.
        // Widening through int64_t keeps the sign: -1 becomes a value with all bits set, and the
        // cast back to int32_t in onResponse gives -1 again.
        return m_controller->sendTo(TypeAdmin, 1, static_cast<uint64_t>(static_cast<int64_t>(m_currentLevelId)),
                                    m_baseUrl + "level/get.php?id=" + std::to_string(m_currentLevelId),
                                    f::NetworkRequest::MethodGet, f::NetworkRequest::ContentNone, nullptr, 0);
    case 2:
        // The name is encoded because a space or "&" in it would break the query; the level itself
        // is the body.
        return m_controller->sendTo(TypeAdmin, 2, static_cast<uint64_t>(static_cast<int64_t>(m_currentLevelId)),
                                    m_baseUrl + "level/post.php?id=" + std::to_string(m_currentLevelId) +
                                        "&name=" + urlEncode(m_currentLevelName.c_str()),
                                    f::NetworkRequest::MethodPost, f::NetworkRequest::ContentText, m_levelData.data(),
                                    static_cast<int32_t>(m_levelData.size()));
    default: return nullptr;
    }
}

// The listener gets type 0 for all replies but a finished upload and tells them apart by code: 0
// for a level list, 1 for a loaded level, 2 for a saved one. Nonzero server codes and unreadable
// replies also come as type 0. A finished upload is type 4 with code 3.
void ApiAdmin::onResponse(const f::NetworkResult& result) {
    Json::Value reply;
    if (!parseJsonResponse(result.data.data(), result.size, reply)) {
        report(0, kApiUnreadable);
        return;
    }
    const int32_t type = result.info.subTag;
    if (type == 1) {
        // The raw body is the level.
        m_levelData.assign(result.data.begin(), result.data.begin() + result.size);
        m_loadedLevelId = static_cast<int32_t>(result.info.userValue);
        report(0, 1);
        return;
    }
    if (type == 5) {
        // The buffer belongs to this function after the call, and both branches below delete it;
        // delete[] on null does nothing.
        uint8_t* out = nullptr;
        const int32_t length = decompressInMySQLFormat(result.data.data(), result.size, &out, 0);
        if (length >= 0 && out != nullptr) {
            m_levelData.assign(out, out + length);
            m_loadedLevelId = static_cast<int32_t>(result.info.userValue);
            delete[] out;
            report(0, 1);
        } else {
            delete[] out;
            report(0, kApiUnreadable);
        }
        return;
    }
    // The lower-case member wins over "Code"; with neither, 0 counts as success.
    const int32_t code = jsonReadInt(reply, "code", jsonReadInt(reply, "Code", 0));
    if (code != 0) {
        report(0, code);
        return;
    }
    // An integer "Type" in the reply matters only for the upload branch at the end; types 0, 2 and
    // 4 are matched by the request's own sub-tag first.
    const int32_t replyType = reply.isObject() && jsonMember(reply, "Type").isInt() ? jsonReadInt(reply, "Type", type) : type;
    if (type == 0) {
        m_levels.clear();
        const Json::Value& list = jsonMember(reply, "data");
        if (list.isArray()) {
            for (const Json::Value& element : list) {
                Level level;
                level.name = jsonReadString(element, "name");
                level.date = jsonReadString(element, "date");
                level.id = jsonReadInt(element, "id", 0);
                m_levels.push_back(level);
            }
        }
        report(0, 0);
    } else if (type == 2) {
        m_savedLevelId = jsonReadInt(reply, "levelId", 0);
        report(0, 2);
    } else if (type == 4) {
        static const char* const kUploadNames[] = {"Settings", "", "Assets", "Level 0"};
        const uint64_t which = result.info.userValue;
        // The value is unsigned, so a negative upload type, widened to a huge number, also fails
        // the range test and gives an empty name.
        const char* name = which < 4 ? kUploadNames[which] : "";
        appHooks().showToast(std::string("Upload Done: ") + name);
        report(4, 3);
    } else if (replyType == 3) {
        const std::string urls[2] = {jsonReadString(reply, "UploadUrl0"), jsonReadString(reply, "UploadUrl1")};
        const int32_t uploadType = jsonReadInt(reply, "Type", 0);
        for (int i = 0; i < 2; ++i) {
            // Each URL belongs to the upload buffer of the same index, and an empty URL skips it.
            // The PUT carries sub-tag 4, so its reply ends in the branch above, where the user
            // value picks the name for the toast.
            if (!urls[i].empty()) {
                f::NetworkRequest* put = m_controller->sendTo(TypeAdmin, 4, static_cast<uint64_t>(uploadType), urls[i],
                                                              f::NetworkRequest::MethodPut,
                                                              f::NetworkRequest::ContentText, m_upload[i].data(),
                                                              static_cast<int32_t>(m_upload[i].size()));
                (void)put;
            }
        }
    }
}

bool ApiAdmin::onError(const f::NetworkRequestInfo& info, const f::NetworkError&) {
    return reportFailure(info, webResultIs(info, {0, 1, 5}));
}

} // namespace kv::Online
