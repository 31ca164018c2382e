/*
 * Keeps one player list per source in a function-local static and folds the lists into a single
 * one keyed by player id. An answer comes in as beginSource, which picks and empties a list, then
 * one addPlayer per entry; the entry that brings the list to its announced size sets a mark in the
 * web profile. refresh does nothing until the mark is set, then rebuilds the merged list from
 * scratch. Status updates change the source lists, so getSocialStatus, which reads the merged
 * list, shows them only after the next refresh, while countOnlineFriends reads the sources
 * directly.
 */
#include "online/social/SocialData.h"

#include <algorithm>
#include <unordered_map>

#include "online/social/LoginProviders.h"
#include "online/web/OnlineController.h"
#include "online/web/WebProfile.h"

namespace kv {
namespace {

// Bit of the web profile's change word that marks the merged list for rebuilding.
constexpr int32_t kSocialRebuildFlag = 0x800;

struct SocialDataGlobals {
    std::vector<SocialPlayer> sources[SocialData::SOURCE_COUNT];
    // The clamped count given to beginSource; addPlayer compares the list's size with it to know
    // when the list is complete.
    int32_t announced[SocialData::SOURCE_COUNT] = {};
    int32_t current = -1;
    std::vector<SocialPlayer> merged;
    SocialPlayer own;
    bool ownSet = false;
    int32_t maximum = 0;
};

SocialDataGlobals& socialGlobals()
{
    static SocialDataGlobals globals;
    return globals;
}

bool isValidSource(int32_t index) { return index >= 0 && index < SocialData::SOURCE_COUNT; }

// A value outside 1-3, 0 included, turns into -1, which fillMissing skips as not known.
int32_t mapWireStatus(int32_t wireStatus)
{
    return wireStatus >= 1 && wireStatus <= 3 ? wireStatus - 1 : -1;
}

// Two rules apply. A known picture or status replaces what earlier sources gave, so the last
// source merged wins. Numbers and texts are taken only while the merged one is unset: a clanValueA
// of -1 gives way to 0, that 0 still gives way to 7, and 7 then stays. The name and secondValue
// remain those of the first entry.
void fillMissing(SocialPlayer& merged, const SocialPlayer& from, uint8_t bit)
{
    merged.sources |= bit;
    if (from.picture != 0)
        merged.picture = from.picture;
    if (from.status != -1)
        merged.status = from.status;
    auto fillInt = [](int32_t& to, int32_t value) {
        if (to <= 0 && value >= 0)
            to = value;
    };
    fillInt(merged.valueA, from.valueA);
    fillInt(merged.valueB, from.valueB);
    fillInt(merged.score, from.score);
    fillInt(merged.clanValueA, from.clanValueA);
    fillInt(merged.clanValueB, from.clanValueB);
    auto fillText = [](std::string& to, const std::string& value) {
        if (to.empty() && !value.empty())
            to = value;
    };
    fillText(merged.clanName, from.clanName);
    fillText(merged.facebookId, from.facebookId);
    fillText(merged.gameCenterId, from.gameCenterId);
    fillText(merged.googleId, from.googleId);
}

// A nameless entry takes the display name its Game Center or Facebook id has
// with the login providers.
std::string providerDisplayName(const SocialPlayer& player)
{
    const char* name = nullptr;
    if (!player.gameCenterId.empty())
        name = LoginProviders::findFriendName(LoginProviders::kGameCenter, player.gameCenterId);
    if (name == nullptr && !player.facebookId.empty())
        name = LoginProviders::findFriendName(LoginProviders::kFacebook, player.facebookId);
    // Both lookups can leave the pointer null, and a std::string must not be built from null.
    return name != nullptr ? std::string(name) : std::string();
}

} // namespace

int32_t socialSourceOfFriendListKind(int32_t kind) { return kind >= 1 && kind <= 4 ? kind : -1; }

namespace SocialData {

void beginSource(int32_t index, int32_t count)
{
    SocialDataGlobals& globals = socialGlobals();
    if (!isValidSource(index)) {
        globals.current = -1;
        return;
    }
    globals.current = index;
    std::vector<SocialPlayer>& list = globals.sources[index];
    list.clear();
    // A negative count would turn into a huge size in reserve: -5 becomes 0, and 1500 becomes
    // 1000.
    const int32_t announced = std::clamp(count, 0, MAX_ANNOUNCED_PLAYERS);
    globals.announced[index] = announced;
    list.reserve(static_cast<size_t>(announced));
}

int32_t currentSource() { return socialGlobals().current; }

void addPlayer(const SocialPlayer& player)
{
    SocialDataGlobals& globals = socialGlobals();
    if (!isValidSource(globals.current))
        return;
    std::vector<SocialPlayer>& list = globals.sources[globals.current];
    list.push_back(player);
    // The stored copy is completed, as the caller's player is const.
    if (list.back().name.empty())
        list.back().name = providerDisplayName(list.back());
    // Equality places the mark once per filling: with 3 announced, the third player sets it and
    // the first two do not.
    if (static_cast<int32_t>(list.size()) == globals.announced[globals.current])
        markForRebuild();
}

const std::vector<SocialPlayer>& source(int32_t index)
{
    // A static empty list keeps the returned reference valid for an index out of range.
    static const std::vector<SocialPlayer> none;
    return isValidSource(index) ? socialGlobals().sources[index] : none;
}

void setOwnPlayer(const SocialPlayer& player)
{
    socialGlobals().own = player;
    socialGlobals().ownSet = true;
}

void updateStatus(int64_t playerId, int32_t wireStatus, bool list1, bool list2)
{
    const int32_t status = mapWireStatus(wireStatus);
    // Clan members, source 0, get their status from the member records instead.
    for (int32_t index : {1, 2}) {
        if ((index == 1 && !list1) || (index == 2 && !list2))
            continue;
        for (SocialPlayer& player : socialGlobals().sources[index]) {
            if (player.playerId == playerId)
                player.status = status;
        }
    }
    markForRebuild();
}

// Only this bit is touched, since the word carries other changes too.
void markForRebuild() { webProfile().flags |= kSocialRebuildFlag; }
bool isMarked() { return (webProfile().flags & kSocialRebuildFlag) != 0; }

bool refresh()
{
    if (!isMarked())
        return false;
    SocialDataGlobals& globals = socialGlobals();
    size_t total = 1;
    for (const auto& list : globals.sources)
        total += list.size();
    globals.merged.clear();
    globals.merged.reserve(total);
    // Ids already merged, to their index: the lists reach 1000 players each.
    std::unordered_map<int64_t, size_t> byId;
    byId.reserve(total);
    if (globals.ownSet) {
        // Works on a copy, so the stored own player keeps its status and source bits as they were
        // set.
        SocialPlayer own = globals.own;
        own.status = -1;
        own.sources = OWN_AVATAR_BIT;
        byId.emplace(own.playerId, 0);
        globals.merged.push_back(std::move(own));
    }
    int32_t maximum = globals.maximum;
    // Runs downwards so that the clan, index 0, comes last and its picture and status win in
    // fillMissing.
    for (int32_t index = SOURCE_COUNT - 1; index >= 0; --index) {
        const uint8_t bit = SOURCE_BITS[index];
        for (const SocialPlayer& player : globals.sources[index]) {
            maximum = std::max(maximum, player.score);
            auto found = byId.find(player.playerId);
            if (found != byId.end()) {
                fillMissing(globals.merged[found->second], player, bit);
                continue;
            }
            // The size before push_back is the index the new entry gets; swapping the two lines
            // would store an index one too high.
            byId.emplace(player.playerId, globals.merged.size());
            globals.merged.push_back(player);
            // Bits add up over the sources: a player in list 1 and in the clan ends with 0x10 |
            // 0x8 = 0x18.
            globals.merged.back().sources |= bit;
        }
    }
    globals.maximum = maximum;
    Online::appHooks().publishSocialMaximum(maximum);
    webProfile().flags &= ~kSocialRebuildFlag;
    return true;
}

const std::vector<SocialPlayer>& mergedPlayers() { return socialGlobals().merged; }
int32_t maximumScore() { return socialGlobals().maximum; }
// The source lists stay, so the next rebuild raises the maximum again from the scores they still
// hold.
void resetMaximum()
{
    socialGlobals().maximum = 0;
    Online::appHooks().publishSocialMaximum(0);
}

int32_t getSocialStatus(int64_t playerId)
{
    for (const SocialPlayer& player : socialGlobals().merged) {
        if (player.playerId == playerId)
            return player.status;
    }
    return -1;
}

// Status 1 counts in any case, 2 on request, 0 and -1 not at all. The lists are not matched
// against each other, so a player in two of them adds two.
int32_t countOnlineFriends(bool includeState2, bool includeClan)
{
    int32_t count = 0;
    auto counts = [includeState2](const SocialPlayer& player) {
        return player.status == 1 || (includeState2 && player.status == 2);
    };
    for (int32_t index : {1, 2, 0}) {
        if (index == 0 && !includeClan)
            continue;
        for (const SocialPlayer& player : socialGlobals().sources[index])
            count += counts(player) ? 1 : 0;
    }
    return count;
}

void clear()
{
    SocialDataGlobals& globals = socialGlobals();
    for (auto& list : globals.sources)
        list.clear();
    std::fill(std::begin(globals.announced), std::end(globals.announced), 0);
    globals.current = -1;
    globals.merged.clear();
    // The own record itself stays, but refresh leaves it out until setOwnPlayer is called again.
    globals.ownSet = false;
    globals.maximum = 0;
}

} // namespace SocialData
} // namespace kv
