/*
 * Turns social, clan, trial and shop offer happenings into named events with text attributes. The
 * loggers build a flat list of alternating names and values and hand it to sendSocialEvent, which
 * sends the custom event and, when asked, reports the same name for attribution. Numbers become
 * decimal text or a bucket first. No state is kept here; player level and trophy texts are fetched
 * at the moment of the call.
 */
#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsState.h"

namespace kv {
namespace {

// A string_view must not be built from a null pointer. Returning an empty text also keeps the
// value slot filled, so names and values stay paired.
const char* socialText(const char* text)
{
    return text != nullptr ? text : "";
}

// Attributes must come in pairs: name, value, name, value. The views may point into temporary
// strings that die at the end of the caller's statement, so they must not be kept beyond this
// call. With tracked set, attribution receives the name alone, without the attributes.
void sendSocialEvent(const char* name, std::initializer_list<std::string_view> attributes, bool tracked = false)
{
    if (attributes.size() == 0) {
        Analytics::sendCustomEventAndLog(name);
    } else {
        Analytics::sendCustomEventAndLog(name, Analytics::makeAttributeList(attributes));
    }
    if (tracked) {
        Analytics::trackAttributionEvent(name);
    }
}

} // namespace

void Analytics::logFacebookConnected(const char* from)
{
    sendSocialEvent("Facebook connected", {"From", socialText(from)}, true);
}

void Analytics::logNewsOpened(const char* opener)
{
    sendSocialEvent("News opened", {"Opener", socialText(opener)});
}

void Analytics::logSocialMediaButton(const char* name, const char* from)
{
    sendSocialEvent("Social Media Button Pressed", {"Name", socialText(name), "From", socialText(from)});
}

void Analytics::logAccountAlreadyBound(const char* answer, const char* type, const char* platform)
{
    sendSocialEvent("Account Already Bound",
                    {"Answer", socialText(answer), "Type", socialText(type), "Platform", socialText(platform)});
}

void Analytics::logFriendlyDirectAction(const char* action)
{
    sendSocialEvent("Friendly Fraxle Direct", {"Action", socialText(action)});
}

void Analytics::logReminderAction(const char* action)
{
    sendSocialEvent("Reminder", {"Action", socialText(action)});
}

void Analytics::logLeaderboardOpened(const char* type)
{
    sendSocialEvent("Leaderboard opened", {"Type", socialText(type)});
}

void Analytics::logCreateClan()
{
    sendSocialEvent("Create Clan", {"Total Trophies", getTotalTrophiesBucket()}, true);
}

void Analytics::logJoinClan()
{
    sendSocialEvent("Join Clan", {"Total Trophies", getTotalTrophiesBucket()}, true);
}

void Analytics::logKickClanMember(int32_t score)
{
    // Buckets the score passed in, while the create and join reports use getTotalTrophiesBucket.
    sendSocialEvent("Kick Clan Member", {"Total Trophies", bucketHundreds(score)});
}

void Analytics::logClanChestAvailable(int32_t level)
{
    sendSocialEvent("Clan Chest Available", {"Level", analyticsDecimal(level)});
}

void Analytics::logClanChestInactive()
{
    // The empty braces make an empty list, which selects the overload without attributes.
    sendSocialEvent("Clan Chest InActive", {});
}

void Analytics::logClanChestActive(int32_t level)
{
    sendSocialEvent("Clan Chest Active", {"Level", analyticsDecimal(level)});
}

void Analytics::logClanChestCompleted(int32_t level)
{
    sendSocialEvent("Clan Chest Completed", {"Level", analyticsDecimal(level)});
}

void Analytics::logClanChestClaimed(int32_t level)
{
    sendSocialEvent("Clan Chest Claimed", {"Level", analyticsDecimal(level)});
}

void Analytics::logScrollUnlocked(int32_t scrollId)
{
    sendSocialEvent("Scroll Unlocked", {"Scroll ID", analyticsDecimal(scrollId)});
}

void Analytics::logEmojiImageUsed(int32_t id)
{
    sendSocialEvent("Emoji Image Used", {"Emoji ID", analyticsDecimal(id), "Player Level", getPlayerLevelText()});
}

void Analytics::logEmojiTextUsed(int32_t id)
{
    sendSocialEvent("Emoji Text Used", {"Emoji Text ID", analyticsDecimal(id), "Player Level", getPlayerLevelText()});
}

void Analytics::logEmojisMuted()
{
    sendSocialEvent("Emojis Muted", {"Player Level", getPlayerLevelText()});
}

void Analytics::logVidlarkOpened()
{
    sendSocialEvent("Vidlark opened", {}, true);
}

void Analytics::logBattleLogOpened()
{
    // The name is misspelt on purpose: the back end counts it under this name.
    sendSocialEvent("BatteLog opened", {}, true);
}

void Analytics::logDataReceivedOnMainEnter(int32_t bytes)
{
    // The attribute is a size bucket computed from the byte count, not the exact count.
    sendSocialEvent("Data Received on State Main Enter", {"kb", dataSizeBucket(bytes)});
}

void Analytics::logReachedLand(int32_t land)
{
    // A negative land sends neither the custom event nor the attribution event.
    if (land < 0) {
        return;
    }
    const std::string number = analyticsDecimal(land);
    sendSocialEvent("Reached Land", {"Land", number});
    // Sent by hand because the tracked flag would pass the name without its number. Land 3 gives
    // the custom event "Reached Land" with Land = 3, and the attribution event "Reached Land 3".
    trackAttributionEvent("Reached Land " + number);
}

void Analytics::logTrialEvent(int32_t kind, int32_t trialId, int32_t difficulty)
{
    // The order is the numbering of kind: 2 gives "Trial Failed". A new entry also needs the upper
    // bound of 4 below raised. A kind out of range is still sent, as "Trial NOT SET".
    static const char* const kTrialEvents[] = {"Trial Started", "Trial Quit", "Trial Failed", "Trial Completed",
                                               "Trial Finished"};
    const char* name = kind >= 0 && kind <= 4 ? kTrialEvents[kind] : "Trial NOT SET";
    // The difficulty is reported two higher than it is passed: trial 7 with difficulty 1 gives
    // "ID: 7 Difficulty: 3". Widening to 64 bits before the addition keeps the largest int32_t
    // from overflowing.
    const std::string data =
        "ID: " + analyticsDecimal(trialId) + " Difficulty: " + analyticsDecimal(int64_t(difficulty) + 2);
    sendSocialEvent(name, {"Data", data}, true);
}

void Analytics::logChallengeTryBought(int32_t gemCost)
{
    sendSocialEvent("PVP Challenge Try Bought", {"GemCost", analyticsDecimal(gemCost)});
}

void Analytics::logChallengeEnteredMatchmaking(int32_t eventId)
{
    sendSocialEvent("PVP Challenge Entered Matchmaking", {"EventID", analyticsDecimal(eventId)});
}

void Analytics::logSpecialOfferAvailable(int32_t shopId)
{
    sendSocialEvent("Special Offer Available", {"ShopId", analyticsDecimal(shopId)});
}

void Analytics::logSpecialOfferShown(int32_t shopId, int32_t fromPopup)
{
    // Any nonzero fromPopup counts as the popup, not just 1.
    sendSocialEvent("Special Offer Shown",
                    {"ShopId", analyticsDecimal(shopId), "Source", fromPopup != 0 ? "PopUp" : "Shop"});
}

void Analytics::logSpecialOfferShownUnitChest(int32_t shopId, int32_t unitId, int32_t fromPopup)
{
    // The unit id travels under the attribute name SpellId.
    sendSocialEvent("Special Offer Shown Unit Chest",
                    {"ShopId", analyticsDecimal(shopId), "SpellId", analyticsDecimal(unitId), "Source",
                     fromPopup != 0 ? "PopUp" : "Shop"});
}

void Analytics::logSpecialOfferDaysNext(int32_t next, int32_t starterPack, int32_t chest, int32_t pack)
{
    // The values 1, 2, 3 and 4 combine to "1- 2- 3- 4", with a space after each hyphen and none
    // before. The same four also go out as separate attributes below.
    const std::string combined = analyticsDecimal(next) + "- " + analyticsDecimal(starterPack) + "- " +
                                 analyticsDecimal(chest) + "- " + analyticsDecimal(pack);
    sendSocialEvent("Special Offer Days Next", {"NextCombined", combined, "Next", analyticsDecimal(next),
                                                "NextStarterPack", analyticsDecimal(starterPack), "NextChest",
                                                analyticsDecimal(chest), "NextPack", analyticsDecimal(pack)});
}

} // namespace kv
