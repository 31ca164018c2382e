/*
 * Turns the callbacks of an avatar change listener into lines of text that a test can compare.
 * Every override except getCurrentTimestamp() passes its name and values to log(), which joins
 * them with spaces and appends the line to calls. Pointers are reduced to ids, sizes or 0/1 flags
 * during the call, or left out, so a line stays readable after the objects are gone. named() then
 * picks lines out by how they start.
 */
#pragma once

#include "foundation/text/String.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/shop/LogicShopItems.h"

#include <string>
#include <vector>

// Records the avatar changes the rules report, one line per call
// ("goldAdded 10 3"), and answers a chosen server time.
class RecordingAvatarChangeListener : public LogicAvatarChangeListener {
public:
    // The time is fixed at construction, as nothing here changes it later; without an argument the
    // listener answers -1.
    explicit RecordingAvatarChangeListener(int32_t timestamp = -1) : m_timestamp(timestamp) {}

    // In call order, since log() only appends. Public, so a test can compare it whole or clear it
    // between steps.
    std::vector<std::string> calls;

    void diamondsAdded(int32_t diamonds, int32_t source) override { log("diamondsAdded", {diamonds, source}); }
    void diamondsRemoved(int32_t diamonds, int32_t source) override { log("diamondsRemoved", {diamonds, source}); }
    void diamondsPurchased(int32_t category, int32_t kind, int32_t diamonds, int32_t flag, int32_t id) override
    {
        log("diamondsPurchased", {category, kind, diamonds, flag, id});
    }
    void goldSpent(int32_t source, int32_t itemId, int32_t detail, int32_t gold, int32_t freeGoldUsed,
                   int32_t count) override
    {
        // Values follow the parameter order, so source 1, item 2, detail 3, gold 40, free gold 5
        // and count 1 give "goldSpent 1 2 3 40 5 1".
        log("goldSpent", {source, itemId, detail, gold, freeGoldUsed, count});
    }
    void goldReceived(int32_t gold, int32_t freePart, int32_t source, int32_t d1, int32_t d2, int32_t d3) override
    {
        log("goldReceived", {gold, freePart, source, d1, d2, d3});
    }
    void goldAdded(int32_t gold, int32_t source) override { log("goldAdded", {gold, source}); }
    void commodityCountChanged(int32_t type, int32_t dataId, int32_t count, int32_t source) override
    {
        log("commodityCountChanged", {type, dataId, count, source});
    }
    void modifierNotified(int32_t value) override { log("modifierNotified", {value}); }
    void expPointsAdded(int32_t source, int32_t points) override { log("expPointsAdded", {source, points}); }
    void expLevelsGained(int32_t change, int32_t levels, int32_t extra) override
    {
        log("expLevelsGained", {change, levels, extra});
    }
    void allianceJoined(const LogicLong* id, const String& name, int32_t badge, int32_t role) override
    {
        // The name is joined to the tag, so it comes before the numbers: "Reds" with id 0/7, badge
        // 3 and role 1 gives "allianceJoined Reds 0 7 3 1". The id is read without a check and
        // must not be null.
        log("allianceJoined " + std::string(name.c_str()), {id->higherInt, id->lowerInt, badge, role});
    }
    void allianceLeft() override { log("allianceLeft", {}); }
    void spellDonated(int32_t dataId, int32_t extra, const LogicLong* receiver) override
    {
        // Only the lower half of the receiver's id is kept, so receivers that differ just in the
        // higher half read the same. A null receiver is written as -1.
        log("spellDonated", {dataId, extra, receiver != nullptr ? receiver->lowerInt : -1});
    }
    void spellDonationFailed(int32_t dataId, int32_t extra, const LogicLong* receiver) override
    {
        log("spellDonationFailed", {dataId, extra, receiver != nullptr ? receiver->lowerInt : -1});
    }
    void challengeProgressed(int32_t step, int32_t challengeId, int32_t value) override
    {
        log("challengeProgressed", {step, challengeId, value});
    }
    void seasonResultApplied(int32_t seasonId, int32_t score, int32_t rank, int32_t gain, bool best,
                             int32_t chest) override
    {
        log("seasonResultApplied", {seasonId, score, rank, gain, best ? 1 : 0, chest});
    }
    void clanChestAdded(int32_t value) override { log("clanChestAdded", {value}); }
    void battleRewardsAdded(const LogicCommand*, const LogicChest* chest) override
    {
        // The line tells only whether a chest came, as 1 or 0; its contents and the command are
        // not recorded.
        log("battleRewardsAdded", {chest != nullptr ? 1 : 0});
    }
    // Not logged, so the number of times the rules ask for the time has no effect on calls.
    int32_t getCurrentTimestamp() override { return m_timestamp; }
    // Item count and offer id (-1 for none).
    void shopWillRefresh(const LogicShopItems* items, const LogicShopItemInfo* offer) override
    {
        // A null item list counts as -1, which keeps it apart from an empty one, written as 0.
        log("shopWillRefresh", {items != nullptr ? items->size() : -1, offer != nullptr ? offer->getId() : -1});
    }
    void shopRefreshed(const LogicShopItems* items, int32_t lastOfferId, const LogicShopItemInfo* offer, bool newDay,
                       int32_t seed, int32_t oldItemCount, int32_t maxScore) override
    {
        // Six items, last offer 12, no current offer, a new day, seed 99, 4 old items and a top
        // score of 3000 give "shopRefreshed 6 12 -1 1 99 4 3000".
        log("shopRefreshed", {items != nullptr ? items->size() : -1, lastOfferId,
                              offer != nullptr ? offer->getId() : -1, newDay ? 1 : 0, seed, oldItemCount, maxScore});
    }
    void battleStatsChanged(int32_t score, int32_t wins, int32_t losses, int32_t flag) override
    {
        log("battleStatsChanged", {score, wins, losses, flag});
    }
    void arenaChanged(int32_t oldArena, int32_t newArena) override { log("arenaChanged", {oldArena, newArena}); }
    void matchmakeStarted(bool flag, bool modeIsOne) override { log("matchmakeStarted", {flag ? 1 : 0, modeIsOne ? 1 : 0}); }
    void survivalMatchmakeStarted() override { log("survivalMatchmakeStarted", {}); }
    void allianceMailSent(const String& second, const String& mail) override
    {
        // Both texts go into the name part and the value list is empty, so no number follows: "Hi"
        // and "All" give "allianceMailSent Hi|All".
        log("allianceMailSent " + std::string(second.c_str()) + "|" + std::string(mail.c_str()), {});
    }
    void tutorialStepCompleted(int32_t step) override { log("tutorialStepCompleted", {step}); }
    void spellsRequested(int32_t, int32_t size, int32_t, const LogicIntArray* ids, int32_t) override
    {
        // The size argument is written beside the real length of ids, so a difference between them
        // shows: size 5 with three ids gives "spellsRequested 5 3". The other integers are
        // dropped.
        log("spellsRequested", {size, ids != nullptr ? ids->size() : -1});
    }
    void chestPurchased(int32_t type, int32_t arena, int32_t freeDiamonds, int32_t diamonds, int32_t kind,
                        int32_t marker, int32_t source) override
    {
        log("chestPurchased", {type, arena, freeDiamonds, diamonds, kind, marker, source});
    }
    void crownsAdded(int32_t crowns) override { log("crownsAdded", {crowns}); }
    void crownChestCollected(int32_t crowns) override { log("crownChestCollected", {crowns}); }
    void freeChestCreated(const LogicChest*, int32_t filledSlots) override { log("freeChestCreated", {filledSlots}); }
    void crownChestCreated(const LogicChest*, int32_t filledSlots) override
    {
        log("crownChestCreated", {filledSlots});
    }
    void clanCrownChestRemoved() override { log("clanCrownChestRemoved", {}); }
    void survivalProgressChanged(int32_t which, int32_t value) override
    {
        log("survivalProgressChanged", {which, value});
    }
    void challengeRecordChanged() override { log("challengeRecordChanged", {}); }

    // The calls whose line starts with prefix.
    std::vector<std::string> named(const std::string& prefix) const
    {
        // Holds copies, so the result stays valid when later calls make the calls vector grow.
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            // A line shorter than prefix simply does not match. The test is on raw characters:
            // "goldAdded 1" also finds "goldAdded 10 3", so end the prefix with a space to match a
            // whole number. An empty prefix returns every line.
            if (call.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }

private:
    // The initializer list lets each override pass as many values as it has. With an empty list
    // the line is the bare name, with no trailing space.
    void log(const std::string& name, std::initializer_list<int32_t> values)
    {
        std::string line = name;
        for (int32_t value : values) {
            line += " " + std::to_string(value);
        }
        calls.push_back(line);
    }

    int32_t m_timestamp;
};
