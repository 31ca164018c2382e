/*
 * Carries out numbered debug actions on a player's home, avatar, chests and shop. execute first
 * refuses bad requests and production environments, and only when applying does it announce the
 * action and enter runAction, whose switch calls the home or the avatar modifier directly or goes
 * through a helper for chests, score and shop. Some cases also tell the avatar's change listener.
 * The production query is one pointer shared by all commands, so it has to be set before commands
 * run for that refusal to take effect.
 */
#include "logic/commands/debug/LogicDebugCommand.h"

#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_Gems.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_SpecialChest.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/shop/LogicShopItems.h"
#include "codec/ByteStream.h"

namespace {

constexpr int32_t kDebugSource = 11;
constexpr int32_t kDebugChestSource = 4;
constexpr int32_t kDebugHudColour = -1;
// The win rate and battles per day serve the fixed-length actions 27 to 31, while action 26 brings
// its own in m_value2 and m_value3. The donation and sleep figures are used by 26 to 31 and by 34.
constexpr int32_t kDebugProgressWinRate = 52;
constexpr int32_t kDebugProgressBattlesPerDay = 12;
constexpr int32_t kDebugProgressDonationsPerDay = 3;
constexpr int32_t kDebugProgressSleepHours = 6;

// Null until setProductionQuery is called, and a null query counts as not being in production.
LogicDebugCommand::ProductionQuery g_debugProductionQuery = nullptr;

struct DebugActionName {
    int32_t action;
    const char* name;
};

// Used for the on-screen message. The action numbers have gaps, so getActionName compares the
// action field and never indexes the table by number.
constexpr DebugActionName kDebugActionNames[] = {
    {0, "DEBUG_ACTION_FAST_FORWARD_TIME"},
    {1, "DEBUG_ACTION_ADD_GOLD"},
    {2, "DEBUG_ACTION_CLEAR_ALL_RESOURCES"},
    {3, "DEBUG_ACTION_ADD_CHEST"},
    {4, "DEBUG_ACTION_ADD_ALL_SPELLS"},
    {6, "DEBUG_ACTION_WIN_BATTLE"},
    {7, "DEBUG_ACTION_LOSE_BATTLE"},
    {8, "DEBUG_ACTION_REQUEST_FULL_UPDATE"},
    {9, "DEBUG_ACTION_PAUSE_RESUME"},
    {10, "DEBUG_ACTION_SHUFFLE_SPELLS"},
    {11, "DEBUG_ACTION_DRAW_BATTLE"},
    {12, "DEBUG_ACTION_INCREASE_SPELL_LEVELS"},
    {14, "DEBUG_ACTION_LEVEL_UP"},
    {15, "DEBUG_ACTION_FINISH_TUTORIAL"},
    {25, "DEBUG_ACTION_ADD_DIAMONDS"},
    {26, "DEBUG_ACTION_2D_PROGRESS"},
    {27, "DEBUG_ACTION_7D_PROGRESS"},
    {28, "DEBUG_ACTION_30D_PROGRESS"},
    {29, "DEBUG_ACTION_90D_PROGRESS"},
    {30, "DEBUG_ACTION_360D_PROGRESS"},
    {31, "DEBUG_ACTION_3YEAR_PROGRESS"},
    {33, "DEBUG_ACTION_ADD_TROPHIES"},
    {34, "DEBUG_ACTION_RESET_PROGRESS"},
    {35, "DEBUG_ACTION_REMOVE_DIAMONDS"},
    {36, "DEBUG_ACTION_REMOVE_GOLD"},
    {38, "DEBUG_ACTION_ADD_MAX_SPELLS"},
    {45, "DEBUG_ACTION_CLEAR_CHESTS"},
    {51, "DEBUG_ACTION_ADD_ALMOST_MAX_SPELLS"},
    {52, "DEBUG_ACTION_ALMOST_LEVEL_UP"},
    {56, "DEBUG_ACTION_MIN_LEVEL_SPELLS"},
    {60, "DEBUG_ACTION_REMOVE_ALL_SPELLS"},
    {61, "DEBUG_ACTION_ADD_ALL_AVAILABLE_SPELLS"},
    {68, "DEBUG_ACTION_ADD_ALL_SKINS"},
    {70, "DEBUG_ACTION_ADD_STAR_CHEST_COUNTER"},
    {71, "DEBUG_ACTION_ADD_CHEST_TYPE_3"},
    {72, "DEBUG_ACTION_ADD_CHEST_TYPE_4"},
    {73, "DEBUG_ACTION_ADD_CHEST_TYPE_5"},
    {74, "DEBUG_ACTION_ADD_CHEST_TYPE_6"},
    {75, "DEBUG_ACTION_ADD_CHEST_TYPE_7"},
    {76, "DEBUG_ACTION_ADD_CHEST_TYPE_8"},
    {77, "DEBUG_ACTION_CHANGE_SHOP_SEED"},
    {78, "DEBUG_ACTION_ADD_CLAN_CHEST_COUNTER"},
    {79, "DEBUG_ACTION_SHOP_CYCLE_REPORT"},
};

// Days of simulated play of the progress actions 27..31.
int32_t debugProgressDays(int32_t action)
{
    switch (action) {
    case 27: return 7;
    case 28: return 30;
    case 29: return 90;
    case 30: return 360;
    // Three years of 365 days, whereas action 30 counts 360 days.
    case 31: return 1095;
    default: return 0;
    }
}

// The next day number: one on, back to 1 past the limit or below -1.
int32_t debugNextDay(int32_t day, int32_t limit)
{
    const int32_t next = day + 1;
    // With limit 7, day 6 gives 7 and day 7 wraps to 1. Day -1 gives 0, while -2 fails the lower
    // bound and gives 1.
    return day < -1 || next > limit ? 1 : next;
}

// One point of the sign of step on each card in turn, collection first and
// deck after, until count points are placed or a whole pass places none.
void debugSpreadCardScore(LogicHome* home, int32_t count, int32_t step)
{
    LogicSpellCollection* collection = home->getSpellCollection();
    LogicSpellDeck* deck = home->getSpellDeck();
    // Five points upwards over three cards take two passes: the first gives each card one, the
    // second reaches two cards, so they gain 2, 2 and 1.
    while (count > 0) {
        int32_t placed = 0;
        auto place = [&](LogicSpell* spell) {
            // The count test stops a pass midway once all points are placed. When stepping down, a
            // card at 0 is passed over and uses up none of the count, so its point goes to another
            // card.
            if (count == 0 || spell == nullptr || (step < 0 && spell->getScore() == 0)) {
                return;
            }
            spell->addScore(step);
            --count;
            ++placed;
        };
        for (int32_t i = 0; collection != nullptr && i < collection->getSpellCount(); ++i) {
            place(collection->getSpellAt(i));
        }
        for (int32_t i = 0; deck != nullptr && i < LogicSpellDeck::getSize(); ++i) {
            place(deck->getSpell(i));
        }
        // Without this the loop would never end when there are no cards, or when stepping down
        // with all of them at 0.
        if (placed == 0) {
            return;
        }
    }
}

} // namespace

void LogicDebugCommand::setProductionQuery(ProductionQuery query)
{
    g_debugProductionQuery = query;
}

bool LogicDebugCommand::isProductionBuild()
{
    // Fixed at compile time by the KV_DEBUG_COMMANDS macro, unlike isProductionEnvironment, which
    // asks the query on each call.
    return KV_DEBUG_COMMANDS == 0;
}

bool LogicDebugCommand::isProductionEnvironment()
{
    return g_debugProductionQuery != nullptr && g_debugProductionQuery();
}

LogicDebugCommand::LogicDebugCommand() : m_action(-1), m_value1(0), m_value2(-1), m_value3(-1) {}

LogicDebugCommand::LogicDebugCommand(int32_t action) : m_action(action), m_value1(0), m_value2(-1), m_value3(-1) {}

LogicDebugCommand::~LogicDebugCommand() = default;

void LogicDebugCommand::destruct()
{
    // Puts back the values the default constructor gives, so a destructed command holds no action,
    // arguments or text from its earlier use.
    m_action = -1;
    m_value1 = 0;
    m_value2 = -1;
    m_value3 = -1;
    m_text = String();
    LogicCommand::destruct();
}

const char* LogicDebugCommand::getActionName(int32_t action)
{
    for (const DebugActionName& entry : kDebugActionNames) {
        if (entry.action == action) {
            return entry.name;
        }
    }
    // A number in one of the table's gaps, such as 5, has no name, and execute then prints nothing
    // for it.
    return nullptr;
}

int32_t LogicDebugCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    if (m_action >= ACTION_LIMIT) {
        return 1;
    }
    // Like the tests around it, this runs before the mode is looked at, so a checking pass returns
    // the same refusal code as an applying one.
    if (isProductionEnvironment()) {
        return 2;
    }
    // A day count outside what the simulator is meant for (a negative one
    // wrapped into decades of play) is refused like an unknown action.
    if (m_action == 26 && (m_value1 < 0 || m_value1 > MAX_PROGRESS_DAYS)) {
        return 1;
    }
    // From here on the command is accepted. Checking, or having no level, returns 0 without
    // touching any state, and runAction can rely on level being non-null.
    if (!isApplying(mode) || level == nullptr) {
        return 0;
    }
    const char* name = getActionName(m_action);
    // The shop report prints lines of its own, and the six typed chest actions also run without a
    // message.
    const bool silent = m_action == ACTION_SHOP_CYCLE_REPORT ||
                        (m_action >= ACTION_ADD_CHEST_TYPE_3 && m_action <= ACTION_ADD_CHEST_TYPE_8);
    if (name != nullptr && !silent) {
        Debugger::hudPrint(String("LogicDebugCommand ", String(name)), kDebugHudColour);
    }
    runAction(level);
    return 0;
}

void LogicDebugCommand::runAction(LogicRealtimeListener* level)
{
    LogicHome* home = getHome(level);
    LogicClientAvatar* avatar = level->getAvatar();
    LogicAvatarModifier* modifier = level->getAvatarModifier();
    // Home, avatar, modifier and listener may each be null, so every case has to test the ones it
    // uses. canModify covers the avatar and modifier together for the gold and diamond cases.
    LogicAvatarChangeListener* listener = avatar != nullptr ? avatar->getChangeListener() : nullptr;
    const bool canModify = avatar != nullptr && modifier != nullptr;

    switch (m_action) {
    case ACTION_ADD_GOLD:
        if (canModify) {
            modifier->addGold(kDebugSource, m_value1);
        }
        break;
    case ACTION_ADD_CHEST:
        // A negative type asks grantBattleChest to draw one for the avatar.
        grantBattleChest(level, -1);
        break;
    case ACTION_ADD_ALL_SPELLS:
        if (home == nullptr) {
            Debugger::hudPrint("LogicDebugCommand DEBUG_ACTION_ADD_ALL_SPELLS: Not in home", kDebugHudColour);
            break;
        }
        home->unlockAllSpells();
        // The home has already unlocked the spells by now; the listener is only told, so a missing
        // one does not stop the action.
        if (listener != nullptr) {
            listener->allSpellsUnlocked();
        }
        break;
    case ACTION_LEVEL_UP:
    case ACTION_ALMOST_LEVEL_UP:
        if (avatar != nullptr && avatar->getExpLevel() < LogicAvatar::getMaxExpLevel()) {
            // With 100 points required and 40 held, 60 are missing: levelling up adds 60, almost
            // levelling up adds 59 and stops one point short. If only one is missing, the avatar
            // is already at that point and nothing is added.
            const int32_t missing = avatar->getRequiredExpPoints() - avatar->getExpPoints();
            if (m_action == ACTION_LEVEL_UP) {
                avatar->addExpPoints(kDebugSource, missing, 0);
            } else if (missing > 1) {
                avatar->addExpPoints(kDebugSource, missing - 1, 0);
            }
        }
        break;
    case ACTION_FINISH_TUTORIAL:
        if (home != nullptr) {
            home->skipTutorial();
        }
        break;
    case ACTION_ADD_DIAMONDS:
        if (canModify) {
            modifier->addDiamonds(kDebugSource, m_value1);
        }
        break;
    case 26:
        if (home != nullptr) {
            // The day count was limited by execute, so this call must stay behind that check.
            // m_value2 and m_value3 stand where the fixed-length actions pass win rate and battles
            // per day, and go in as they came.
            home->simulateProgress(m_value1, false, true, m_value2, m_value3, kDebugProgressDonationsPerDay,
                                   kDebugProgressSleepHours, true);
        }
        break;
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
        if (home != nullptr) {
            home->simulateProgress(debugProgressDays(m_action), false, true, kDebugProgressWinRate,
                                   kDebugProgressBattlesPerDay, kDebugProgressDonationsPerDay,
                                   kDebugProgressSleepHours, true);
        }
        break;
    case ACTION_ADD_TROPHIES:
        changeScore(level, m_value1);
        break;
    case 34:
        if (home != nullptr) {
            // Passes zero days, no win rate and no battles, with the second and third arguments
            // reversed from the other progress actions.
            home->simulateProgress(0, true, false, 0, 0, kDebugProgressDonationsPerDay, kDebugProgressSleepHours,
                                   true);
        }
        break;
    case ACTION_REMOVE_DIAMONDS:
        if (canModify) {
            // The amount is the avatar's whole balance, so m_value1 plays no part here or in the
            // gold case below.
            modifier->useDiamonds(kDebugSource, avatar->getDiamonds());
        }
        break;
    case ACTION_REMOVE_GOLD:
        if (canModify) {
            modifier->spendGold(kDebugSource, avatar->getGold(), 0);
        }
        break;
    case ACTION_CLEAR_CHESTS:
        if (home == nullptr) {
            Debugger::hudPrint("LogicDebugCommand DEBUG_ACTION_CLEAR_CHESTS: Not in home", kDebugHudColour);
            break;
        }
        home->getClientHome()->clear();
        break;
    case ACTION_ADD_ALL_SKINS:
        if (home == nullptr) {
            Debugger::hudPrint("LogicDebugCommand DEBUG_ACTION_ADD_ALL_SKINS: Not in home", kDebugHudColour);
            break;
        }
        // The listener does all the work of this action; without one nothing happens.
        if (listener != nullptr) {
            listener->allSkinsAdded();
        }
        break;
    case ACTION_ADD_STAR_CHEST_COUNTER:
        // m_value1 is clamped first: -5 becomes 0, and anything above MAX_STAR_COUNT becomes that
        // maximum.
        if (home != nullptr) {
            // A crown counter holds at most the star chest's ten.
            home->getClientHome()->addStars(
                avatar, m_value1 < 0 ? 0 : (m_value1 > LogicClientHome::MAX_STAR_COUNT ? LogicClientHome::MAX_STAR_COUNT : m_value1));
        }
        break;
    case ACTION_CHANGE_SHOP_SEED:
        if (home != nullptr) {
            nextShopDay(home);
        }
        break;
    case ACTION_ADD_CLAN_CHEST_COUNTER:
        if (listener != nullptr) {
            listener->clanChestCounterAdded(m_value1, 0);
        }
        break;
    case ACTION_SHOP_CYCLE_REPORT:
        if (home != nullptr) {
            shopCycleReport(home);
        }
        break;
    default:
        // The six typed chest actions are consecutive, so the chest type follows from the distance
        // to the first: by the numbers in kDebugActionNames, 73 - 71 + 3 gives type 5. Other
        // unhandled actions end here without effect.
        if (m_action >= ACTION_ADD_CHEST_TYPE_3 && m_action <= ACTION_ADD_CHEST_TYPE_8) {
            grantBattleChest(level, m_action - ACTION_ADD_CHEST_TYPE_3 + 3);
        }
        break;
    }
}

void LogicDebugCommand::grantBattleChest(LogicRealtimeListener* level, int32_t type)
{
    LogicHome* home = getHome(level);
    LogicClientAvatar* avatar = level->getAvatar();
    // The slot is tested before a chest is made, so a full home costs no allocation.
    if (home == nullptr || avatar == nullptr || !home->getClientHome()->hasFreeSlot()) {
        return;
    }
    LogicClientHome* clientHome = home->getClientHome();
    // Type 0 is taken as given; only a negative type leads to a draw, which is fed with the home's
    // checksum.
    const int32_t chestType = type >= 0 ? type : avatar->drawBattleChestType(home->getChecksum());
    LogicChest* chest = clientHome->createChest(avatar->getBattleChestDataKind(), chestType, avatar->getChestArena());
    chest->setSource(kDebugChestSource);
    chest->setNew(true);
    // A chest that was placed belongs to the client home from then on. On false it is still owned
    // here and has to be deleted.
    if (!clientHome->putChestInSlot(chest, -1, LogicStaticData::isChestBoostEnabled())) {
        delete chest;
    }
}

void LogicDebugCommand::changeScore(LogicRealtimeListener* level, int32_t change)
{
    LogicClientAvatar* avatar = level->getAvatar();
    if (avatar == nullptr) {
        return;
    }
    LogicAvatarChangeListener* listener = avatar->getChangeListener();
    // Both values are read before the change, as the listener is told only about real differences
    // and needs the old arena.
    const int32_t scoreBefore = avatar->getScore();
    const int32_t arenaBefore = avatar->getArena();
    avatar->changeScore(change);
    if (listener != nullptr && avatar->getScore() != scoreBefore) {
        // Reports the difference actually made to the score, which need not equal the requested
        // change.
        listener->battleStatsChanged(avatar->getScore() - scoreBefore, 0, 0, 0);
    }
    if (listener != nullptr && avatar->getArena() != arenaBefore) {
        listener->arenaChanged(arenaBefore, avatar->getArena());
    }
    LogicHome* home = getHome(level);
    // The cards follow the requested change rather than the score's actual difference: a change of
    // -5 takes up to five points off them, one at a time.
    if (home != nullptr && change != 0) {
        // A change of INT32_MIN has no positive size: it counts as the largest one.
        const int32_t count = change > 0 ? change : (change == INT32_MIN ? INT32_MAX : -change);
        debugSpreadCardScore(home, count, change > 0 ? 1 : -1);
    }
}

void LogicDebugCommand::nextShopDay(LogicHome* home)
{
    LogicShop* shop = home->getShop();
    if (shop == nullptr) {
        return;
    }
    // Seed, weekday and day of year are all taken from the shop before updateShopDay runs, so the
    // new values derive from the old day.
    const int32_t seed = shop->getShopSeed();
    const int32_t weekday = debugNextDay(shop->getShopDay(), 7);
    const int32_t dayOfYear = debugNextDay(shop->getDayOfYear(), 366);
    // Multiplied as unsigned because a large seed would overflow a signed int, which is undefined;
    // unsigned arithmetic wraps instead. A seed of 1000 becomes 7000.
    home->updateShopDay(static_cast<int32_t>(static_cast<uint32_t>(seed) * 7u), weekday);

    LogicShopItems items;
    const LogicShopItems& generated = shop->getCycleItems();
    for (int32_t i = 0; i < generated.size(); ++i) {
        // generated is a reference into the shop, so its items are cloned before setShopDay and
        // setShopItems act on the home that owns the shop.
        items.add(generated.get(i)->clone());
    }
    LogicShopItemInfo* offer = LogicShopItemInfo::clone(shop->getSpecialOffer());
    // Must follow updateShopDay and the cloning above, since the items handed over next are the
    // ones generated for the new day.
    home->setShopDay(shop->getRemainingSeconds(), weekday, dayOfYear);
    home->setShopItems(items, offer);
    // The clones still belong to this method after setShopItems, so they and the offer are freed
    // here; that call must not keep their pointers.
    items.deleteAll();
    delete offer;
}

void LogicDebugCommand::shopCycleReport(LogicHome* home)
{
    LogicShop* shop = home->getShop();
    LogicShopCycle* cycle = shop != nullptr ? shop->getCycle() : nullptr;
    if (cycle == nullptr) {
        return;
    }
    // The report generates on the shop's own cycle, not on a copy, so it leaves that cycle
    // changed. Clearing the queues first keeps earlier generation from carrying over into the
    // figures.
    shop->clearCycleQueues();
    // Day 0 uses the same value nextShopDay passes to updateShopDay, and each later day adds one:
    // shop seed 10 gives 70, 71, 72. The unsigned type lets both steps wrap.
    const uint32_t seed = static_cast<uint32_t>(shop->getShopSeed()) * 7u;
    const int32_t days = LogicStaticData::getShopCycleSlotCycleDuration();
    const bool epicEvent = LogicStaticData::isShopEpicDayEventEnabled();
    const bool epicForced = LogicStaticData::isShopEpicDayEventForceEnabled();
    const int32_t epicWeekday = LogicStaticData::getShopEpicDayEventWeekdayIndex();
    int32_t byRarity[4] = {0, 0, 0, 0};
    int32_t goldGained = 0;
    int32_t goldCost = 0;
    int32_t gemCost = 0;
    int32_t gemsGained = 0;
    int32_t chests = 0;
    Debugger::print("Day,Offer,Amount,Gold Cost,Gem Cost");
    for (int32_t day = 0; day < days; ++day) {
        const bool epicDay = epicEvent && (epicForced || day == epicWeekday);
        // The weekday argument runs from 0 to 6 and repeats, so day 9 is generated as weekday 2.
        cycle->generateItems(home, static_cast<int32_t>(seed + static_cast<uint32_t>(day)), day % 7, epicDay);
        for (int32_t i = 0; i < cycle->getItemCount(); ++i) {
            const LogicShopCycleItem* item = cycle->getItem(i);
            switch (item->getShopItemType()) {
            case LogicShopCycleItem::TYPE_SPELL: {
                const auto* card = static_cast<const LogicShopCycleItem_Spell*>(item);
                // Guards the four-slot array. A card of another rarity is missing from the rarity
                // counts but still adds to the costs and gets its row. The counts sum cards, not
                // offers: an offer of 20 adds 20.
                if (card->getRarity() >= 0 && card->getRarity() < 4) {
                    byRarity[card->getRarity()] += card->getAmount();
                }
                goldCost += item->getGoldCost();
                gemCost += item->getDiamondCost();
                const String offer = String::format("SpellID: %d Rarity: %d", card->getSpell(), card->getRarity());
                // Follows the five columns of the header line; the offer text contains no comma,
                // so it stays a single field.
                Debugger::print(String::format("%d,%s,%d,%d,%d", day, offer.c_str(), card->getAmount(),
                                               item->getGoldCost(), item->getDiamondCost()));
                break;
            }
            case LogicShopCycleItem::TYPE_GOLD: {
                const auto* gold = static_cast<const LogicShopCycleItem_Gold*>(item);
                goldGained += gold->getAmount();
                Debugger::print(String::format("%d,Gold,%d,%d,%d", day, gold->getAmount(), item->getGoldCost(),
                                               item->getDiamondCost()));
                break;
            }
            case LogicShopCycleItem::TYPE_CHEST:
                // numChests counts these offers alone; special chests are printed but not added to
                // it.
                ++chests;
                Debugger::print(String::format("%d, ChestId: %d", day,
                                               static_cast<const LogicShopCycleItem_Chest*>(item)->getChest()));
                break;
            case LogicShopCycleItem::TYPE_SPECIAL_CHEST:
                Debugger::print(String::format("ChestId: %d, dayIndex: %d",
                                               static_cast<const LogicShopCycleItem_SpecialChest*>(item)->getChest(),
                                               day));
                break;
            case LogicShopCycleItem::TYPE_GEMS: {
                const auto* gems = static_cast<const LogicShopCycleItem_Gems*>(item);
                gemsGained += gems->getAmount();
                Debugger::print(String::format("%d,Gems,%d,0", day, gems->getAmount()));
                break;
            }
            default:
                break;
            }
        }
    }
    Debugger::print(String::format("Summary for %d days", days));
    // The index into byRarity is the rarity number, so these four lines depend on commons to
    // legendaries being 0 to 3.
    Debugger::print(String::format("numCommons,%d", byRarity[0]));
    Debugger::print(String::format("numRares,%d", byRarity[1]));
    Debugger::print(String::format("numEpics,%d", byRarity[2]));
    Debugger::print(String::format("numLegendaries,%d", byRarity[3]));
    Debugger::print(String::format("totalGoldGained,%d", goldGained));
    Debugger::print(String::format("totalGoldCost,%d", goldCost));
    Debugger::print(String::format("totalGemCost,%d", gemCost));
    Debugger::print(String::format("totalGemGained,%d", gemsGained));
    Debugger::print(String::format("numChests,%d", chests));
}

void LogicDebugCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    // The order of these fields is the wire format, and decode has to read them in the same
    // sequence after the base fields.
    encoder.writeVInt(m_action);
    encoder.writeVInt(m_value1);
    encoder.writeVInt(m_value2);
    encoder.writeVInt(m_value3);
    encoder.writeStringReference(m_text);
}

void LogicDebugCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_action = stream.readVInt();
    m_value1 = stream.readVInt();
    m_value2 = stream.readVInt();
    m_value3 = stream.readVInt();
    // MAX_TEXT_LENGTH is handed to the reader as the limit for text coming from the stream.
    m_text = stream.readStringReference(MAX_TEXT_LENGTH);
}

LogicJSONObject* LogicDebugCommand::saveToJSON() const
{
    LogicJSONObject* object = LogicCommand::saveToJSON();
    // The action number is all that is added to the base object, so loadFromJSON leaves the three
    // values and the text as they were.
    object->put("actionIdx", new LogicJSONNumber(m_action));
    return object;
}

void LogicDebugCommand::loadFromJSON(const LogicJSONObject* object)
{
    LogicCommand::loadFromJSON(object);
    const LogicJSONNumber* action = object != nullptr ? object->getJSONNumber("actionIdx") : nullptr;
    // Covers both a null object and a missing key. m_action is not assigned on this path, so it
    // keeps its earlier value.
    if (action == nullptr) {
        Debugger::error("Replay - Load command from JSON failed! actionIdx was not found!");
        return;
    }
    m_action = action->getIntValue();
}
