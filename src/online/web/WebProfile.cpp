/*
 * Turns server replies into one shared player profile. readUser stores the chests and overwrites
 * the statistics, while readRewards adds granted gold and gems onto the current totals. Chest
 * times depend on the clock offset that readReplyHeader keeps, so the header has to be read first
 * for a chest to use its own reply's clock.
 */
#include "online/web/WebProfile.h"

#include "online/web/WebJson.h"

#include <json/json.h>

#include <algorithm>

namespace kv {

namespace {

// Keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
uint8_t webByte(int32_t value) {
    return static_cast<uint8_t>(value);
}

} // namespace

WebProfile& webProfile() {
    static WebProfile profile;
    return profile;
}

void WebProfile::reset() {
    level = 0;
    experience = 0.0f;
    gold = 0.0f;
    gems = 0.0f;
    trophies = 0.0f;
    bestTrophies = 0.0f;
    flags |= FlagReset;
}

WebProfile::Chest WebProfile::readChest(const Json::Value& object) {
    using namespace Online;
    Chest chest;
    chest.level = webByte(jsonReadInt(object, "LV", 0));
    chest.co = webByte(jsonReadInt(object, "CO", 0));
    chest.type = webByte(jsonReadInt(object, "T", 0));
    const int64_t seconds = jsonReadInt(object, "SE", 0);
    const int64_t start = jsonReadInt(object, "TI", 0);
    chest.slot = webByte(jsonReadInt(object, "S", 0));
    chest.startTime = static_cast<int32_t>(start);
    const int64_t now = webNow();
    int64_t left = seconds;
    if (start != 0) {
        // Offset plus start is the start on the device's clock. With SE 3600, TI 1000, offset 5
        // and now 1205, 3400 seconds are left and endTime is 4605. A start of 0 skips this and
        // leaves the full duration.
        left = std::max<int64_t>(0, seconds + serverClockOffset() + start - now);
    }
    left = std::clamp<int64_t>(left, INT32_MIN, INT32_MAX);
    chest.secondsLeft = static_cast<int32_t>(left);
    chest.endTime = static_cast<int32_t>(now + left);
    return chest;
}

bool WebProfile::storeChest(const Chest& chest, int32_t slot) {
    if (slot < 0 || slot >= kChestSlots) {
        return false;
    }
    chests[slot] = chest;
    flags |= FlagChestStored;
    return true;
}

void WebProfile::readRewards(const Json::Value& array) {
    using namespace Online;
    if (!array.isArray()) {
        return;
    }
    rewards.clear();
    for (const Json::Value& element : array) {
        Reward reward;
        reward.type = jsonReadInt(element, "Type", 0);
        reward.id = jsonReadInt(element, "Id", 0);
        reward.amount = jsonReadInt(element, "Amount", 0);
        reward.amountLeft = reward.amount;
        if (reward.type == 0 && (reward.id == 0 || reward.id == 1)) {
            float& total = reward.id == 0 ? gold : gems;
            // Entries build on each other: from 100 gold, rewards of 50 and 30 record 100 to 150,
            // then 150 to 180. The clamp keeps the cast within 32 bits.
            reward.totalBefore = static_cast<int32_t>(std::clamp(total, -2.0e9f, 2.0e9f));
            total += static_cast<float>(reward.amount);
            reward.totalAfter = static_cast<int32_t>(static_cast<int64_t>(reward.totalBefore) + reward.amount);
        }
        rewards.push_back(reward);
    }
}

void WebProfile::readUser(const Json::Value& reply) {
    using namespace Online;
    const Json::Value& dataMember = jsonMember(reply, "Data");
    const Json::Value& data = dataMember.isNull() ? reply : dataMember;
    const Json::Value& chestList = jsonMember(data, "CH");
    if (chestList.isArray()) {
        for (const Json::Value& element : chestList) {
            const Chest chest = readChest(element);
            // An element without a slot reads as -1 here and is refused, although readChest gives
            // it slot 0.
            storeChest(chest, jsonReadInt(element, "S", -1));
        }
    }
    const Json::Value& stats = jsonMember(data, "R");
    // Without "R" the old statistics stay; with it, a missing member becomes 0.
    if (stats.isObject()) {
        level = webByte(jsonReadInt(stats, "LV", 0));
        trophies = jsonReadFloat(stats, "TR", 0.0f);
        bestTrophies = jsonReadFloat(stats, "BT", 0.0f);
        experience = jsonReadFloat(stats, "EX", 0.0f);
        gold = static_cast<float>(jsonReadInt(stats, "GO", 0));
        gems = static_cast<float>(jsonReadInt(stats, "GE", 0));
    }
    flags |= FlagStatisticsRead;
}

} // namespace kv
