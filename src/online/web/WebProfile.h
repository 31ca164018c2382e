#pragma once

#include <cstdint>
#include <vector>

namespace Json {
class Value;
}

namespace kv {

// What web API replies tell about the player; screens read it and poll and
// clear the change bits of `flags`.
struct WebProfile {
    static constexpr int32_t kChestSlots = 6;
    enum Flag : int32_t {
        FlagChestStored = 0x2,
        FlagUnitReceived = 0x4,
        FlagStatisticsRead = 0x8,
        FlagClanChanged = 0x40,
        // The store's products arrived: the shop rebuilds its offers.
        FlagProductsLoaded = 0x400,
        FlagReset = 0x800,
        FlagDonationsChanged = 0x2000000,
        FlagDonationsChanged2 = 0x4000000,
        FlagAvatarEvent = 0x8000000,
    };

    struct Chest {
        uint8_t type = 0;
        uint8_t co = 0;
        uint8_t level = 0;
        uint8_t slot = 0;
        int32_t startTime = 0;   // server Unix seconds, 0 while the timer is off
        int32_t secondsLeft = 0;
        int32_t endTime = 0;     // local Unix seconds
    };

    struct Reward {
        int32_t type = 0;
        int32_t id = 0;
        float progress = 0.0f;
        int32_t amount = 0;
        int32_t amountLeft = 0;
        int32_t totalBefore = 0;
        int32_t totalAfter = 0;
    };

    uint8_t level = 0;
    float experience = 0.0f;
    float gold = 0.0f;
    float gems = 0.0f;
    float trophies = 0.0f;
    float bestTrophies = 0.0f;
    Chest chests[kChestSlots];
    std::vector<Reward> rewards;
    int32_t flags = 0;

    // Start-up: statistics to zero and the reset bit.
    void reset();
    // A chest record from a reply object ("LV", "CO", "T", "SE", "TI", "S").
    static Chest readChest(const Json::Value& object);
    // Into its slot with the stored bit; false (nothing stored) for a slot
    // outside 0-5.
    bool storeChest(const Chest& chest, int32_t slot);
    // Replaces the reward list from an array (anything else is ignored);
    // gold and gems rewards are added to the totals.
    void readRewards(const Json::Value& array);
    // A user reply: "Data" (or the reply itself), its chests "CH" and
    // statistics "R".
    void readUser(const Json::Value& reply);
};

WebProfile& webProfile();

} // namespace kv
