/*
 * Shows one arena as a popup with two pages: what unlocks there, and its chests with clan figures.
 * bindNodes loads the item templates and binds the sections; setArena then clones those templates
 * into each section's DATA node, stacks the sections from the top and sizes the panel. The fill
 * methods read m_arena, and the two counts they return decide which sections are visible, both in
 * setArena and later in showPage. Without loaded templates the card and event fills return 0 and
 * their sections stay hidden. Entering afresh picks the page, and taps on cards and events find
 * their item again through the node's nameHash.
 */
#include "menus/progress/StateMenuArenaInfo.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/common/BattleStats.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/ItemConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicRarityData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/main/MainNodes.h"
#include "screens/profile/PlayerUI.h"

namespace kv {

namespace {

// Most of these are indices for getTextByIndex, read through arenaText or arenaRich. kTextRare and
// kTextEpic are instead handed as numbers to setInfoRow.
constexpr int32_t kTextLeague = 1779;
constexpr int32_t kTextArena = 1706;
constexpr int32_t kTextSeasonLevel = 1676;
constexpr int32_t kTextRewardGold = 939;
constexpr int32_t kTextRequest = 940;
constexpr int32_t kTextDonate = 941;
constexpr int32_t kTextRare = 511;
constexpr int32_t kTextEpic = 512;
// Frames of a tab's ICON sprite: kTabOn goes to the tab of the page being shown, kTabOff to the
// other.
constexpr int32_t kTabOn = 161;
constexpr int32_t kTabOff = 157;
// Flag bit added to the FRAME node of cards the player doesn't own.
constexpr uint32_t kGreySprite = 0x200;
constexpr int32_t kRequestHours = 6;
// State id that onCard pushes after preparing StateMenuCardInfo.
constexpr int32_t kCardInfoState = 1;

struct ChestKind {
    int32_t kind;
    int32_t frame;
};
// The chest row from left to right, each kind with the frame of its picture. fillChests centres
// exactly six entries with its 2.5, so a change in length needs a change there too.
constexpr ChestKind kChests[] = {{1, 115}, {2, 108}, {3, 107}, {4, 106}, {6, 104}, {7, 103}};

std::string arenaText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

std::string arenaRich(int32_t index) { return f::Ui::parseRichText(arenaText(index)); }

// A null node or one that isn't a sprite fails the cast and is left alone, so callers can pass a
// lookup result unchecked.
void setFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) sprite->frame = frame;
}

// Empties a section's DATA node before a refill; otherwise a second setArena would add its items
// on top of the previous arena's.
void clearData(f::UINode* section)
{
    if (f::UINode* data = mainnodes::find(section, "DATA")) data->removeAllChildren(true, true);
}

// A missing node counts as height 0, so a section without its header simply starts with its data.
float heightOf(const f::UINode* section, const char* name)
{
    const f::UINode* node = mainnodes::find(section, name);
    return node != nullptr ? node->h : 0.0f;
}

// Null while there is no client logic, so callers have to check the result.
LogicGameHome* currentHome()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

}  // namespace

StateMenuArenaInfo::StateMenuArenaInfo() : MenuState(Id, "Arena Info", "/ui/menu/arena/arenaInfo.txt")
{
    m_closeOnOutsideTap = true;
}

StateMenuArenaInfo::~StateMenuArenaInfo() { m_templates.removeAllChildren(true, true); }

// Does nothing if state Id isn't registered or is of another type. It doesn't open the popup;
// pushing it is left to the caller.
void StateMenuArenaInfo::prepare(int32_t arena)
{
    if (auto* state = dynamic_cast<StateMenuArenaInfo*>(f::StateMachine::getState(Id))) state->setArena(arena);
}

// x is measured from the middle of the grid and y from its top. With 7 items, 5 per row, index 6
// falls in row 1, column 1; that row holds min(5, 7 - 5) = 2 items, so x = cellW - 0.5 * cellW =
// half a cell right of the middle and y = 1.5 * cellH. Index 5 lands half a cell left. perRow must
// not be 0.
StateMenuArenaInfo::Cell StateMenuArenaInfo::gridCell(int32_t index, int32_t count, int32_t perRow, float cellW,
                                                      float cellH)
{
    const int32_t row = index / perRow;
    const int32_t column = index % perRow;
    const int32_t inRow = std::min(perRow, count - row * perRow);
    Cell cell;
    cell.x = cellW * static_cast<float>(column) - cellW * static_cast<float>(inRow - 1) * 0.5f;
    cell.y = (static_cast<float>(row) + 0.5f) * cellH;
    return cell;
}

// Indexed by event number. An index outside the table gives -1 just like the gaps in it: event 2
// has frame 224, while events 1 and 16 have none and fillEvents drops them.
int32_t StateMenuArenaInfo::eventIcon(int32_t event)
{
    static const int32_t icons[] = {230, -1, 224, 223, 225, 235, -1, 226, 234, -1, 229, 228, 227, -1, 231, 233};
    return event >= 0 && event < static_cast<int32_t>(std::size(icons)) ? icons[event] : -1;
}

// Arena 4 gives frame 12. The thirteenth entry, for arena 12, is 0, which is also the answer for
// an arena outside the table.
int32_t StateMenuArenaInfo::islandFrame(int32_t arena)
{
    static const int32_t frames[] = {4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5, 0};
    return arena >= 0 && arena < static_cast<int32_t>(std::size(frames)) ? frames[arena] : 0;
}

void StateMenuArenaInfo::loadTemplates()
{
    // A repeated load must start empty, or findChild would have older copies of the same templates
    // to find.
    m_templates.removeAllChildren(true, true);
    std::string error;
    for (const char* layout : {"/ui/menu/card/cardActive.txt", "/ui/menu/arena/event.txt", "/ui/menu/arena/egg.txt",
                               "/ui/menu/arena/eggSeason.txt"}) {
        f::UILayoutLoader::loadFile(layout, &m_templates, true, &error);
    }
}

// Templates come first because the fill methods clone from them. The sections are looked up inside
// ARENAINFO, but the tabs directly under the panel. Both tabs share onTab, which tells them apart
// by the sender.
void StateMenuArenaInfo::bindNodes()
{
    loadTemplates();
    f::UINode* base = panel();
    m_arenaInfo = bind("ARENAINFO", base);
    m_info = bind("INFO", m_arenaInfo);
    m_eggs = bind("EGGS", m_arenaInfo);
    m_cards = bind("CARDS", m_arenaInfo);
    m_trophies = bind("TROPHIES", m_arenaInfo);
    m_events = bind("EVENTS", m_arenaInfo);
    m_season = bind("SEASON", m_arenaInfo);
    m_tribe = bind("TRIBE", m_arenaInfo);
    m_tab0 = bind("TAB0", base);
    m_tab1 = bind("TAB1", base);
    bindUIFunctor(m_tab0, this, &StateMenuArenaInfo::onTab);
    bindUIFunctor(m_tab1, this, &StateMenuArenaInfo::onTab);
}

// The templates go with the layout; the next bindNodes loads them again.
void StateMenuArenaInfo::unload()
{
    m_templates.removeAllChildren(true, true);
    MenuState::unload();
}

// Scale at which five cards fill the width of DATA: the 0.2 is 1 / CardsPerRow, so the two must
// change together. A DATA width of 500 and a template width of 200 give 500 * 0.2 / 200 = 0.5. The
// fallback of 1 also keeps a template without width from being divided by.
float StateMenuArenaInfo::cardScale() const
{
    const f::UINode* templ = m_templates.findChild("CARD", false);
    const f::UINode* data = mainnodes::find(m_cards, "DATA");
    if (templ == nullptr || data == nullptr || templ->w <= 0.0f) return 1.0f;
    return data->w * 0.2f / templ->w;
}

// Returns the number of cards placed. A missing home, section, DATA node or template gives 0 as
// well, which setArena takes as a reason to hide the section.
int32_t StateMenuArenaInfo::fillCards()
{
    LogicGameHome* home = currentHome();
    if (home == nullptr || m_cards == nullptr) return 0;
    std::vector<int32_t> owned;
    std::vector<int32_t> locked;
    for (int32_t unit = 0; unit < BattleConfig::UNIT_COUNT; ++unit) {
        // A unit belongs to this arena when its unlock level equals the arena's index.
        if (BattleConfig::getUnit(unit).m_availableAtLevel != m_arena) continue;
        (home->getSpellByData(unit) != nullptr ? owned : locked).push_back(unit);
    }
    auto byRarity = [](int32_t a, int32_t b) {
        return BattleConfig::getUnit(a).m_rarity < BattleConfig::getUnit(b).m_rarity;
    };
    // The stable sort keeps units of equal rarity in the order of their unit numbers, so the grid
    // looks the same on each fill.
    std::stable_sort(owned.begin(), owned.end(), byRarity);
    std::stable_sort(locked.begin(), locked.end(), byRarity);

    clearData(m_cards);
    f::UINode* data = mainnodes::find(m_cards, "DATA");
    const f::UINode* templ = m_templates.findChild("CARD", false);
    if (data == nullptr || templ == nullptr) return 0;
    const float s = cardScale();
    const int32_t count = static_cast<int32_t>(owned.size() + locked.size());
    // Cell sizes are those of the scaled card, since the positions are set in DATA's units and not
    // in the template's.
    const float cw = s * templ->w;
    const float ch = s * templ->h;
    // Runs on across both lists, so locked cards continue in the row where the owned ones end
    // instead of starting a grid of their own.
    int32_t k = 0;
    for (const std::vector<int32_t>* list : {&owned, &locked}) {
        const bool isOwned = list == &owned;
        for (int32_t unit : *list) {
            f::UINode* card = templ->clone();
            if (isOwned) {
                UICard::setCardPictureInNode(unit, card);
            } else {
                UICard::setupSmallCard(unit, card, false);
            }
            card->flags |= f::UINode::Touchable;
            // The unit number travels in nameHash and onCard takes CardIdBase off again: unit 7 is
            // stored as 1007.
            card->nameHash = static_cast<uint32_t>(unit + CardIdBase);
            bindUIFunctor(card, this, &StateMenuArenaInfo::onCard);
            if (f::UINode* frame = card->findChild("FRAME", true)) {
                setFrame(frame, UICard::rarityFrame(BattleConfig::getUnit(unit).m_rarity));
                if (!isOwned) frame->flags |= kGreySprite;
            }
            const Cell cell = gridCell(k++, count, CardsPerRow, cw, ch);
            // The anchors match gridCell's origin: x from the parent's middle, y from its top
            // edge.
            card->anchorX = 0.5f;
            card->anchorY = 0.0f;
            card->x = cell.x;
            card->y = cell.y;
            card->scale = s;
            data->addChild(card);
        }
    }
    // Rounds up to whole rows: 7 cards give (7 + 4) / 5 = 2, 5 cards give 1, and no cards give 0.
    const int32_t rows = (count + CardsPerRow - 1) / CardsPerRow;
    data->h = ch * static_cast<float>(rows);
    data->anchorY = 0.0f;
    // y is the node's centre, so half of its own height is added below the header.
    data->y = heightOf(m_cards, "CARD_HEADER") + data->h * 0.5f;
    // setArena stacks the sections by this height, so it has to be set before the section is
    // placed.
    m_cards->h = heightOf(m_cards, "CARD_HEADER") + data->h;
    return count;
}

// Works like fillCards but with a single list, since events have no owned and locked groups.
int32_t StateMenuArenaInfo::fillEvents()
{
    if (m_events == nullptr) return 0;
    std::vector<int32_t> events;
    // Bounded by both the loaded table and the config's array, so that neither is read past its
    // end.
    const int32_t total = std::min(LogicStaticTables::getItemCount(), static_cast<int32_t>(BattleConfig::ITEM_COUNT));
    for (int32_t e = 0; e < total; ++e) {
        // Events without an icon are left out here, so they take no cell and don't count towards
        // showing the section.
        if (BattleConfig::getItem(e).m_availableAtLevel == m_arena && eventIcon(e) >= 0) events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(), [](int32_t a, int32_t b) {
        return BattleConfig::getItem(a).m_rarity < BattleConfig::getItem(b).m_rarity;
    });
    clearData(m_events);
    f::UINode* data = mainnodes::find(m_events, "DATA");
    const f::UINode* templ = m_templates.findChild("EVENT", false);
    if (data == nullptr || templ == nullptr || templ->w <= 0.0f) return 0;
    // 0.125 is 1 / EventsPerRow: eight icons fill the width. The check above keeps the template's
    // width from being 0 here.
    const float s = data->w * 0.125f / templ->w;
    const float cw = s * templ->w;
    const float ch = s * templ->h;
    const int32_t count = static_cast<int32_t>(events.size());
    for (int32_t k = 0; k < count; ++k) {
        const int32_t e = events[k];
        const int32_t rarity = BattleConfig::getItem(e).m_rarity;
        f::UINode* node = templ->clone();
        setFrame(node->findChild("PIC", true), eventIcon(e));
        // The frame tells the rarity: 144 for 0, 141 for 1 and 143 for anything higher.
        setFrame(node->findChild("FRAME", true), rarity == 0 ? 144 : rarity == 1 ? 141 : 143);
        const Cell cell = gridCell(k, count, EventsPerRow, cw, ch);
        node->anchorX = 0.5f;
        node->anchorY = 0.0f;
        node->x = cell.x;
        node->y = cell.y;
        node->scale = s;
        node->flags |= f::UINode::Touchable | f::UINode::NoPressScale;
        // Holds the plain event index, without the base that cards add; onEvent reads it back the
        // same way.
        node->nameHash = static_cast<uint32_t>(e);
        bindUIFunctor(node, this, &StateMenuArenaInfo::onEvent);
        data->addChild(node);
    }
    const int32_t rows = (count + EventsPerRow - 1) / EventsPerRow;
    data->h = ch * static_cast<float>(rows);
    data->anchorY = 0.0f;
    // With 0.62 instead of 0.5 the icons sit 0.12 of the grid's height lower than directly under
    // the header: 12 units for a grid 100 high. The section's own height below doesn't include
    // this shift.
    data->y = heightOf(m_events, "EVENT_HEADER") + 0.62f * data->h;
    m_events->h = heightOf(m_events, "EVENT_HEADER") + data->h;
    return count;
}

// Does nothing for arenas below WorldArenas. An egg from an earlier league arena then stays in
// DATA, but setArena and showPage hide the section.
void StateMenuArenaInfo::fillSeason()
{
    if (m_arena < WorldArenas || m_season == nullptr) return;
    const f::UINode* templ = m_templates.findChild("EGG_SEASON", false);
    if (templ == nullptr) return;
    f::UINode* egg = templ->clone();
    // The league shown counts from 1 while the chest level further down counts from 0: arena 12 is
    // league 1 with level 0.
    const int32_t league = m_arena - (WorldArenas - 1);
    mainnodes::setText(mainnodes::find(egg, "LEVEL"),
                       Localization::getText(f::SafeFormat::format(arenaText(kTextSeasonLevel).c_str(), {league}).c_str()));
    const int32_t level = m_arena - WorldArenas;
    // The card count comes first because the gold, rare and epic lookups all take it as an
    // argument.
    const int32_t n = LogicStaticTables::getChestCardCount(SeasonChest, level, 0);
    const int32_t minGold = LogicStaticTables::getChestMinGold(SeasonChest, level, n);
    const int32_t maxGold = LogicStaticTables::getChestMaxGold(SeasonChest, level, n);
    const int32_t rare = LogicStaticTables::getChestRareCount(SeasonChest, n);
    const int32_t epic = LogicStaticTables::getChestEpicCount(SeasonChest, n);
    const float none[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    StateMenuShopConfirm::setInfoRow(mainnodes::find(egg, "INFO_UNIT"), "x" + std::to_string(n), 1, -1, -1, none);
    // Equal limits show as one number, \"50\", and different ones as a range, \"50-60\".
    const std::string gold = minGold == maxGold ? std::to_string(minGold)
                                                : std::to_string(minGold) + "-" + std::to_string(maxGold);
    StateMenuShopConfirm::setInfoRow(mainnodes::find(egg, "INFO_GOLD"), gold, 2, -1, -1, none);
    // A rarity row is filled only when the chest has such cards; otherwise the fresh clone keeps
    // the row as the layout made it.
    if (epic > 0) {
        const float purple[4] = {185.0f / 255.0f, 99.0f / 255.0f, 1.0f, 1.0f};
        StateMenuShopConfirm::setInfoRow(mainnodes::find(egg, "INFO_RARITY2"), "x" + std::to_string(epic), 1, 335,
                                         kTextEpic, purple);
    }
    if (rare > 0) {
        const float orange[4] = {195.0f / 255.0f, 92.0f / 255.0f, 30.0f / 255.0f, 1.0f};
        StateMenuShopConfirm::setInfoRow(mainnodes::find(egg, "INFO_RARITY1"), "x" + std::to_string(rare), 1, 336,
                                         kTextRare, orange);
    }
    egg->anchorX = 0.5f;
    egg->anchorY = 0.5f;
    // Removes the egg of the previous arena before the new one is added.
    clearData(m_season);
    if (f::UINode* data = mainnodes::find(m_season, "DATA")) data->addChild(egg);
}

// Needs no count for visibility: the six chests are the same in each arena, and just the card
// numbers depend on m_arena.
void StateMenuArenaInfo::fillChests()
{
    clearData(m_eggs);
    f::UINode* data = mainnodes::find(m_eggs, "DATA");
    const f::UINode* templ = m_templates.findChild("EGG", false);
    if (data == nullptr || templ == nullptr) return;
    float k = 0.0f;
    for (const ChestKind& chest : kChests) {
        f::UINode* egg = templ->clone();
        setFrame(mainnodes::find(egg, "PIC"), chest.frame);
        mainnodes::setText(mainnodes::find(egg, "VALUE"),
                           std::to_string(LogicStaticTables::getChestCardCount(chest.kind, m_arena, 0)));
        egg->anchorX = 0.5f;
        egg->anchorY = 0.0f;
        egg->scale = 1.0f;
        // k runs from 0 to 5, so the offsets go from -2.5 to +2.5 template widths and the row is
        // centred on the middle.
        egg->x = (k - 2.5f) * templ->w;
        egg->y = templ->h * 0.5f;
        data->addChild(egg);
        k += 1.0f;
    }
    data->h = templ->h;
    data->anchorY = 0.0f;
    data->y = heightOf(m_eggs, "EGG_HEADER") + templ->h * 0.5f;
    m_eggs->h = heightOf(m_eggs, "EGG_HEADER") + templ->h;
}

void StateMenuArenaInfo::fillClan()
{
    // A missing rarity row reads as capacity 0, which the divisions below test for before
    // dividing.
    auto capacity = [](int32_t rarity) {
        const LogicRarityData* data = LogicStaticTables::getRarity(rarity);
        return data != nullptr ? data->m_donateCapacity : 0;
    };
    const int32_t size = LogicStaticData::getArenaDonateRequestSize(m_arena);
    // The request size becomes a number of cards by whole division: a size of 25 with a capacity
    // of 10 gives 2, and the rest is dropped.
    const int32_t common = capacity(0) != 0 ? size / capacity(0) : 0;
    const int32_t rare = capacity(1) != 0 ? size / capacity(1) : 0;
    // The rich text is parsed before the numbers go in, so what is inserted isn't parsed as
    // markup. The two donation texts below follow the same order.
    mainnodes::setText(mainnodes::find(m_tribe, "REWARD_GOLD"),
                       f::SafeFormat::format(arenaRich(kTextRewardGold).c_str(),
                                             {LogicStaticData::getArenaBattleRewardGold(m_arena),
                                              LogicStaticData::getDailyWinRewardLimit()})
                           .c_str());
    mainnodes::setText(mainnodes::find(m_tribe, "TRIBE0"),
                       f::SafeFormat::format(arenaRich(kTextRequest).c_str(), {common, rare, kRequestHours}).c_str());
    mainnodes::setText(mainnodes::find(m_tribe, "TRIBE1"),
                       f::SafeFormat::format(arenaRich(kTextDonate).c_str(),
                                             {LogicStaticData::getArenaDonateCount(m_arena, 0),
                                              LogicStaticData::getArenaDonateCount(m_arena, 1)})
                           .c_str());
}

void StateMenuArenaInfo::setArena(int32_t arena)
{
    // Stored first, because the fill methods read m_arena and not the parameter.
    m_arena = arena;
    m_cardCount = fillCards();
    m_eventCount = fillEvents();
    fillSeason();
    mainnodes::setText(mainnodes::find(m_info, "NAME"), LogicStaticData::getArenaName(arena).c_str());
    // Both forms count from 1: arena 3 is formatted with 4, and arena 12 has league number 1
    // appended.
    const std::string land =
        arena >= WorldArenas ? arenaText(kTextLeague) + " " + std::to_string(arena - (WorldArenas - 1))
                             : std::string(f::SafeFormat::format(arenaText(kTextArena).c_str(), {arena + 1}).c_str());
    mainnodes::setText(mainnodes::find(m_info, "LAND"), land);
    f::UINode* island = mainnodes::find(m_info, "ISLAND");
    f::UINode* seasonIcon = mainnodes::find(m_info, "SEASON_EGG_ICON");
    const int32_t needed = LogicStaticData::getArenaNeededPoints(arena);
    // Arena 12 still takes the island branch, with frame 0, although the other sections already
    // treat it as a league arena. The season icon starts with arena 13.
    if (arena <= WorldArenas) {
        mainnodes::show(island, true);
        setFrame(island, islandFrame(arena));
        mainnodes::show(seasonIcon, false);
    } else {
        mainnodes::show(island, false);
        const int32_t frame = PlayerUI::leagueIconFrame(needed);
        // A negative frame means there is no icon for these points, so the node is hidden rather
        // than given an invalid frame.
        mainnodes::show(seasonIcon, frame >= 0);
        if (frame >= 0) setFrame(seasonIcon, frame);
    }
    // An arena that needs no points shows no trophy line at all.
    mainnodes::show(m_trophies, needed != 0);
    if (needed != 0) {
        mainnodes::setText(mainnodes::find(m_trophies, "VALUE"), Localization::getText(formatGroupedNumber(needed)));
    }
    // y is the bottom edge of what has been stacked so far, while a node's y is its centre. With
    // an info height of 200 and cards 300 high, the cards sit at 350 and y becomes 500; events 100
    // high then sit at 500 + 34 + 50 = 584.
    float y = m_info != nullptr ? m_info->h : 0.0f;
    mainnodes::show(m_cards, m_cardCount != 0);
    if (m_cardCount != 0 && m_cards != nullptr) {
        m_cards->y = y + m_cards->h * 0.5f;
        y += m_cards->h;
    }
    mainnodes::show(m_events, m_eventCount != 0);
    if (m_eventCount != 0 && m_events != nullptr) {
        m_events->y = y + 34.0f + m_events->h * 0.5f;
        y += m_events->h;
    }
    mainnodes::show(m_season, arena >= WorldArenas);
    fillChests();
    fillClan();
    // The 34 covers the gap above the events, which y leaves out: in the example above, y = 600
    // and the events end at 634. The chest page isn't measured here; the floor of 500 keeps a
    // short arena from shrinking the panel further.
    const float height = std::max(y + 34.0f, 500.0f);
    if (m_arenaInfo != nullptr) m_arenaInfo->h = height;
    if (panel() != nullptr) panel()->h = height;
}

// Sections that setArena found empty must stay hidden on the first page, so the stored counts are
// tested again here. The sound also plays on opening, because enter comes through here.
void StateMenuArenaInfo::showPage(bool chests)
{
    m_chestsPage = chests;
    screenServices().playSound(PageSound, 1.0f);
    mainnodes::show(m_cards, !chests && m_cardCount > 0);
    mainnodes::show(m_events, !chests && m_eventCount > 0);
    mainnodes::show(m_season, !chests && m_arena >= WorldArenas);
    mainnodes::show(m_eggs, chests);
    mainnodes::show(m_tribe, chests);
    setFrame(mainnodes::find(m_tab0, "ICON"), chests ? kTabOff : kTabOn);
    setFrame(mainnodes::find(m_tab1, "ICON"), chests ? kTabOn : kTabOff);
    // The selected tab stands out by its colour as well.
    if (m_tab0 != nullptr) m_tab0->a = chests ? 0.6f : 1.0f;
    if (m_tab1 != nullptr) m_tab1->a = chests ? 1.0f : 0.6f;
}

void StateMenuArenaInfo::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (!resumed) {
        // Opens on the chest page when the first page would have nothing to show: no cards, no
        // events and an arena below WorldArenas.
        showPage(!(m_cardCount != 0 || m_eventCount != 0 || m_arena >= WorldArenas));
        return;
    }
    // Back from the card information: the cards' scale may have been taken.
    const float s = cardScale();
    if (f::UINode* data = mainnodes::find(m_cards, "DATA")) {
        for (f::UINode* card : data->getChildren()) card->scale = s;
    }
}

void StateMenuArenaInfo::exit(bool removed) { MenuState::exit(removed); }

void StateMenuArenaInfo::onTab(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) return;
    // Any sender other than the second tab selects the first page.
    showPage(sender == m_tab1);
}

void StateMenuArenaInfo::onCard(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) return;
    const int32_t unit = static_cast<int32_t>(sender->nameHash) - CardIdBase;
    LogicGameHome* home = currentHome();
    // Ownership is looked up again at the tap, not remembered from the fill, so a card gained in
    // between opens as owned.
    if (home != nullptr && home->getSpellByData(unit) != nullptr) {
        StateMenuCardInfo::prepare(unit, true);
    } else {
        StateMenuCardInfo::prepareLocked(unit);
    }
    // Comes after the prepare call, so the card state already has its unit when it is pushed.
    f::StateMachine::requestPush(kCardInfoState, 1);
}

void StateMenuArenaInfo::onEvent(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) return;
    const int32_t e = static_cast<int32_t>(sender->nameHash);
    // The description's text key is the item's name with a suffix: an item named X looks up
    // X_DESC.
    const std::string id = std::string(BattleConfig::getItem(e).m_name.c_str()) + "_DESC";
    TooltipRequest tooltip;
    tooltip.at = sender;
    tooltip.text = f::Ui::parseRichText(Localization::getText(id.c_str()));
    tooltip.side = 3;
    tooltip.offset[1] = -30.0f;
    tooltip.minSeconds = 0.0f;
    screenServices().showTooltip(tooltip);
}

}  // namespace kv
