/*
 * Sends a clan query to the server and shows the clans that come back as rows that can be sorted
 * and opened. The name lives in the text node, while the options, type and region are members that
 * search() packs into one record. Answers do not return from that call: update() sees a shared
 * refresh flag and copies the global clan list into m_results, from which the list widget draws by
 * index. Any change to m_results must be followed by showResults(), because the widget is given a
 * row count. A second copy, m_socialList, is filled separately for the clan tab and leaves these
 * rows alone.
 */
#include "menus/clan/StateMenuClanSearch.h"

#include <algorithm>
#include <cstring>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanStream.h"
#include "menus/clan/ClanNodes.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/social/ScreenSocial.h"
#include "screens/social/SocialNodes.h"

namespace kv {

namespace {

constexpr int32_t kTextOpenOnly = 546;
constexpr int32_t kTextAnyType = 545;
constexpr int32_t kTextAnyRegion = 912;
constexpr int32_t kTextNoneFound = 973;
// Indexed by sort mode: 0 is the server's order, 1 by name, 2 by score, 3 by members.
constexpr int32_t kSortTexts[] = {1775, 971, 972, 592};
// The mode that follows each mode, so presses run 0, 2, 3, 1 and back to 0.
constexpr int32_t kNextSort[] = {2, 0, 3, 1};

// -1: equal.
int32_t compareNames(const std::string& a, const std::string& b)
{
    // Only the shared length is compared, so the shorter name is not read past its end. For "ab"
    // and "abc" the two shared bytes match and the sizes decide, giving -1; 0 means the names are
    // equal.
    const size_t shared = std::min(a.size(), b.size());
    const int32_t bytes = std::memcmp(a.data(), b.data(), shared);
    if (bytes != 0) {
        return bytes < 0 ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Ties on the name go to the higher score, then to the smaller clan. Like the other two orders it
// returns false for equal entries, which std::sort requires.
bool ClanSearchEntry::lessByName(const ClanSearchEntry& a, const ClanSearchEntry& b)
{
    if (const int32_t names = compareNames(a.name, b.name); names != 0) {
        return names < 0;
    }
    if (a.score != b.score) {
        return a.score > b.score;
    }
    return a.memberCount < b.memberCount;
}

// Highest score first; equal scores fall back to the name, then to the smaller clan.
bool ClanSearchEntry::lessByScore(const ClanSearchEntry& a, const ClanSearchEntry& b)
{
    if (a.score != b.score) {
        return a.score > b.score;
    }
    if (const int32_t names = compareNames(a.name, b.name); names != 0) {
        return names < 0;
    }
    return a.memberCount < b.memberCount;
}

// Fewest members first, so 10 comes before 12. Equal counts put the higher score first, and equal
// scores then order the names from last to first.
bool ClanSearchEntry::lessByMembers(const ClanSearchEntry& a, const ClanSearchEntry& b)
{
    if (a.memberCount != b.memberCount) {
        return a.memberCount < b.memberCount;
    }
    if (a.score != b.score) {
        return a.score > b.score;
    }
    return compareNames(a.name, b.name) > 0;
}

// One value shared by all instances, which therefore outlives the menu. Callers get a reference
// they can write through, which is why the readers clamp it to 0..3 before using it as an index.
int32_t& StateMenuClanSearch::sortMode()
{
    static int32_t mode = 0;
    return mode;
}

StateMenuClanSearch::StateMenuClanSearch() : MenuState(Id, "Clan Search", "/ui/menu/clan/clanSearch.txt")
{
    m_closeForm = CloseForm::B;
}

StateMenuClanSearch::~StateMenuClanSearch()
{
    // The keyboard layer has this object as its listener, so it is let go before the object
    // disappears.
    closeKeyboard();
    m_itemHolder.removeAllChildren(true, true);
}

void StateMenuClanSearch::bindNodes()
{
    // Widgets are looked up from the outside in, since the later lookups search below m_search,
    // the text field or a button.
    m_search = bind("SEARCH");
    f::UINode* results = bind("SEARCH_RESULTS");
    for (f::UINode* node : {m_search, results}) {
        if (node != nullptr) {
            node->flags |= f::UINode::NoPressScale;
        }
    }
    f::UINode* field = bind("TEXTFIELD", m_search);
    bindUIFunctor(field, this, &StateMenuClanSearch::onTextFieldPressed);
    m_text = bind("TEXT", field);
    m_cursor = bind("CURSOR", field);
    m_searchButton = bind("BUTTON_SEARCH", m_search);
    bindUIFunctor(m_searchButton, this, &StateMenuClanSearch::onSearchPressed);
    for (int32_t option = 0; option < OptionCount; ++option) {
        const std::string prefix = "OPT" + std::to_string(option);
        f::UINode* add = bind((prefix + "_ADD").c_str(), m_search);
        f::UINode* dec = bind((prefix + "_DEC").c_str(), m_search);
        for (f::UINode* button : {add, dec}) {
            if (button != nullptr) {
                // Both buttons of an option share one pair of handlers, which recover the option
                // from this value: 502 - 500 gives option 2.
                button->userValue = static_cast<uint64_t>(OptionUserValue + option);
            }
        }
        bindUIFunctor(add, this, &StateMenuClanSearch::onOptionIncrease);
        bindUIFunctor(dec, this, &StateMenuClanSearch::onOptionDecrease);
    }
    m_typeButton = bind("BUTTON", bind("TYPE_NODE", m_search));
    bindUIFunctor(m_typeButton, this, &StateMenuClanSearch::onTypePressed);
    f::UINode* location = bind("TF_LOCATION", m_search);
    bindUIFunctor(location, this, &StateMenuClanSearch::onRegionPressed);
    m_regionText = bind("TEXT", location);
    // The value labels come from the layout, so the options kept in m_options are written into
    // them again after each bind.
    writeOptions();
    m_list = dynamic_cast<f::UINodeItemList*>(bind("SEARCH_CONTENT"));
    f::UINode* sortButton = bind("SORT_BUTTON");
    bindUIFunctor(sortButton, this, &StateMenuClanSearch::onSortPressed);
    m_sortText = bind("TEXT", sortButton);
    // The row template is loaded into a holder of its own, outside the menu's tree. Emptying the
    // holder first keeps a repeated bind from stacking up a second template.
    m_itemHolder.removeAllChildren(true, true);
    std::string error;
    f::UILayoutLoader::loadFile("/ui/menu/clan/itemClanSearch.txt", &m_itemHolder, true, &error);
    m_itemTemplate = m_itemHolder.findChild("ITEM_SEARCH", true);
    // The layout has no line for an empty answer: one of our own at the
    // top of the list's place.
    m_emptyText = nullptr;
    if (results != nullptr &&
        f::UILayoutLoader::loadText(R"({"childs": [{"Text": {"name": "NONE_FOUND", "def": "Title", "text": "",
                                        "pos": {"x": -40, "y": -150}, "size": {"x": 900, "y": 44}}}]})",
                                    results, false, &error)) {
        m_emptyText = results->findChild("NONE_FOUND", false);
        mainnodes::setText(m_emptyText, socialnodes::textByIndex(kTextNoneFound));
    }
    // Gives the newly bound list its provider and row count, including rows kept from an earlier
    // opening.
    showResults();
}

void StateMenuClanSearch::unload()
{
    // Goes first because the keyboard was created on this menu's panel.
    closeKeyboard();
    m_itemHolder.removeAllChildren(true, true);
    m_itemTemplate = nullptr;
    m_list = nullptr;
    // These point into the layout, so they are cleared before the base class unloads it. m_results
    // and m_options are not touched and remain for the next opening.
    m_search = m_searchButton = m_text = m_cursor = m_typeButton = m_regionText = m_sortText = m_emptyText = nullptr;
    MenuState::unload();
}

void StateMenuClanSearch::onOpen(bool resumed)
{
    // Returning from a state pushed on top, such as the region list, must keep the region and type
    // already chosen.
    if (resumed) {
        return;
    }
    screenServices().playSound(OpenSound, 1.0f);
    mainnodes::setText(bind("TEXT", m_typeButton), socialnodes::textByIndex(kTextOpenOnly));
    m_type = 0;
    m_regionCode = 0;
    // Has to precede takeClanList() below, which sets it again. Until an answer is taken, an empty
    // list does not show the "none found" text.
    m_answered = false;
    mainnodes::setText(m_regionText, socialnodes::textByIndex(kTextAnyRegion));
    updateSortLabel();
    // The clan tab may have taken the joinable clans during the fade-in:
    // a first opening shows them rather than nothing.
    if (m_results.empty() && !clanList().empty()) {
        takeClanList(false);
    }
}

void StateMenuClanSearch::update(float dt)
{
    MenuState::update(dt);
    // The cursor changes every half second: at 1200 ms the quotient is 2, which is even, so it
    // shows; at 1700 ms it is 3 and it hides.
    const bool blink = (f::uiHost().milliseconds() / 500) % 2 == 0;
    mainnodes::show(m_cursor, m_keyboard != nullptr && blink);
    if (m_cursor != nullptr && m_text != nullptr) {
        const auto* label = dynamic_cast<const f::UINodeItemText*>(m_text);
        const float width = label != nullptr && !label->text.empty() ? label->getTextWidth() : 0.0f;
        // Treats x as the centre of a node. With the text at x 0 and 200 wide, a cursor 10 wide
        // and 50 of typed text, this gives 0 + 50 - 95 = -45, so the cursor's left edge sits at
        // -50, where the text ends.
        m_cursor->x = m_text->x + width + (m_cursor->w - m_text->w) * 0.5f;
    }
    // Checked on each update, so the button follows the text whether it was typed or emptied by
    // openKeyboard().
    const bool typed = !mainnodes::textOf(m_text).empty();
    socialnodes::setTouchable(m_searchButton, typed);
    socialnodes::setGrid(m_searchButton, typed ? "But:GreenSmall" : "But:GraySmall");
    int32_t& flags = socialRefreshFlags();
    if ((flags & 0x4) != 0) {
        // Cleared through the reference, so the other bits stay set for their own readers and one
        // answer is taken only once.
        flags &= ~0x4;
        takeClanList(false);
    }
}

// The common way out for back, an outside tap, joining and leaving a clan. The clan tab is told
// through its own button handler, with a made-up Up event and no sender.
void StateMenuClanSearch::closeSearch()
{
    closeKeyboard();
    close();
    if (ScreenSocial* social = ScreenSocial::instance()) {
        social->leaveSearchMode(nullptr, f::UIFunctorBase::Up, nullptr);
    }
}

void StateMenuClanSearch::touchUp(int32_t id, int32_t x, int32_t y)
{
    // Widgets get the touch first; only one that none of them handled can close the menu.
    if (!UIInput::touchUp(id, x, y) && outsideTapAllowed()) {
        closeSearch();
    }
}

// ---- Options, type, region --------------------------------------------------------

void StateMenuClanSearch::changeOption(int32_t option, int32_t direction)
{
    if (option < 0 || option >= OptionCount) {
        return;
    }
    if (option == 0) {
        // Moves in steps of 100 and stops at 0 and 2000, so pressing on at either end changes
        // nothing.
        m_options[0] = std::clamp(m_options[0] + 100 * direction, 0, 2000);
    } else {
        m_options[option] = std::clamp(m_options[option] + 5 * direction, 0, MemberLimit);
    }
    // Option 2 is the low end and option 1 the high end of one range.
    if (option == 1 && m_options[1] < m_options[2]) {
        // The end just moved wins and drags the other along. With both ends at 20, lowering option
        // 1 to 15 also sets option 2 to 15, so the low end never passes the high end.
        m_options[2] = m_options[1];
    } else if (option == 2 && m_options[2] > m_options[1]) {
        m_options[1] = m_options[2];
    }
    writeOptions();
}

void StateMenuClanSearch::writeOptions()
{
    for (int32_t option = 0; option < OptionCount; ++option) {
        const std::string name = "OPT" + std::to_string(option) + "_VALUE";
        mainnodes::setText(bind(name.c_str(), m_search), std::to_string(m_options[option]));
    }
}

void StateMenuClanSearch::onOptionIncrease(f::UINode* sender, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && sender != nullptr) {
        // userValue holds OptionUserValue plus the option; changeOption() ignores a result outside
        // the options.
        changeOption(static_cast<int32_t>(sender->userValue) - OptionUserValue, 1);
    }
}

void StateMenuClanSearch::onOptionDecrease(f::UINode* sender, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && sender != nullptr) {
        changeOption(static_cast<int32_t>(sender->userValue) - OptionUserValue, -1);
    }
}

void StateMenuClanSearch::onTypePressed(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(TypeSound, 1.0f);
    if (m_type == 1) {
        mainnodes::setText(bind("TEXT", m_typeButton), socialnodes::textByIndex(kTextOpenOnly));
        m_type = 0;
    } else {
        mainnodes::setText(bind("TEXT", m_typeButton), socialnodes::textByIndex(kTextAnyType));
        m_type = 1;
    }
}

void StateMenuClanSearch::onRegionPressed(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        screenServices().pushState(RegionState, 1);
    }
}

// Called with the row picked in the region list. The code goes into the next search; the name is
// only shown.
void StateMenuClanSearch::setRegion(int32_t code, const std::string& name)
{
    m_regionCode = code;
    mainnodes::setText(m_regionText, name);
}

// ---- Search and results --------------------------------------------------------------

void StateMenuClanSearch::onSearchPressed(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        search();
    }
}

void StateMenuClanSearch::search()
{
    const std::string name = mainnodes::textOf(m_text);
    // Without a name there is nothing to filter by, so the joinable clans are requested and the
    // options, type and region play no part. sort() can get here with an empty field even though
    // the search button is then disabled.
    if (name.empty()) {
        th::Alliance::askForJoinableAlliances();
        return;
    }
    th::Alliance::SearchRecord record;
    record.nameFilter = name.c_str();
    // Option 2 is the low end of the member range and option 1 the high end, as changeOption()
    // keeps them.
    record.minimumMembers = m_options[2];
    record.maximumMembers = m_options[1];
    record.searchValueB = m_options[0];
    record.minimumScore = 0;
    record.searchValueA = 0;
    record.location = m_regionCode;
    record.joinableOnly = static_cast<uint8_t>(m_type);
    th::Alliance::searchAlliances(record);
}

void StateMenuClanSearch::takeClanList(bool forSocialScreen)
{
    // The clan tab's copy is filled without redrawing or marking an answer, so the search rows
    // stay as they were.
    std::vector<ClanSearchEntry>& target = forSocialScreen ? m_socialList : m_results;
    target.clear();
    for (const ClanListEntry& clan : clanList()) {
        // The values follow the field order of ClanSearchEntry; reordering that struct would mix
        // up score and memberCount without a compile error.
        target.push_back({clan.badge, clan.name, clan.score, clan.memberCount, clan.clanId});
    }
    if (!forSocialScreen) {
        m_answered = true;
        showResults();
    }
}

void StateMenuClanSearch::showResults()
{
    mainnodes::show(m_emptyText, m_answered && m_results.empty());
    if (m_list == nullptr) {
        return;
    }
    // The count is passed as a plain number, so the list must be set up again whenever m_results
    // changes size.
    m_list->setProvider(this, static_cast<int32_t>(m_results.size()), 1, false);
    m_list->gap = 2.0f;
    bindUIFunctor(static_cast<f::UINode*>(m_list), this, &StateMenuClanSearch::onResultSelected);
}

void StateMenuClanSearch::updateSortLabel()
{
    const int32_t mode = std::clamp(sortMode(), 0, 3);
    mainnodes::setText(m_sortText, socialnodes::textByIndex(kSortTexts[mode]));
}

void StateMenuClanSearch::onSortPressed(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        sort();
    }
}

void StateMenuClanSearch::sort()
{
    int32_t& mode = sortMode();
    // The label and the switch below both work from the new mode, so it is stored first. From 0
    // the first press gives 2, by score.
    mode = kNextSort[std::clamp(mode, 0, 3)];
    updateSortLabel();
    switch (mode) {
        case 1:
            std::sort(m_results.begin(), m_results.end(), ClanSearchEntry::lessByName);
            break;
        case 2:
            std::sort(m_results.begin(), m_results.end(), ClanSearchEntry::lessByScore);
            break;
        case 3:
            std::sort(m_results.begin(), m_results.end(), ClanSearchEntry::lessByMembers);
            break;
        default:
            // Mode 0 has no order of its own to restore, so the server is asked again. The present
            // rows stay until update() takes the answer.
            search();
            break;
    }
    showResults();
}

void StateMenuClanSearch::onResultSelected(f::UINode*, int32_t index, void*)
{
    // The index comes from the list widget and is checked against the rows held now.
    if (index < 0 || index >= static_cast<int32_t>(m_results.size())) {
        return;
    }
    screenServices().pushState(ClanInfoState, 1);
    const int64_t clan = m_results[static_cast<size_t>(index)].clanId;
    // The request takes the 64-bit clan id as two halves, high word first.
    th::Alliance::askForAllianceData(th::highWord(clan), th::lowWord(clan));
}

// All rows have the template's height; 70 stands in when the row layout did not load.
float StateMenuClanSearch::getItemHeight(int32_t) { return m_itemTemplate != nullptr ? m_itemTemplate->h : 70.0f; }

void StateMenuClanSearch::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float*, bool pressed,
                                   float scale)
{
    if (m_itemTemplate == nullptr || index < 0 || index >= static_cast<int32_t>(m_results.size())) {
        return;
    }
    // A clan id of 0 means the player has no clan, so no row is marked as their own.
    const int64_t own = socialnodes::clanId();
    const bool ownRow = own != 0 && m_results[static_cast<size_t>(index)].clanId == own;
    socialnodes::setGrid(m_itemTemplate, ownRow ? "AchievementBG:2" : (index % 2 == 0 ? "AchievementBG:0" : "AchievementBG:1"));
    // One template node serves all rows, so its background, texts, position and scale are
    // rewritten before each render.
    fillClanRow(index, m_itemTemplate, false);
    m_itemTemplate->x = position.x;
    m_itemTemplate->y = position.y;
    m_itemTemplate->scale = scale * (pressed ? 0.98f : 1.0f);
    f::UINode::render(m_itemTemplate, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

void StateMenuClanSearch::fillClanRow(int32_t index, f::UINode* row, bool fromSocialList) const
{
    // Index and list must belong together: the clan tab counts with socialRowCount(), this menu
    // with m_results. An index outside the chosen list leaves the row node as it was.
    const std::vector<ClanSearchEntry>& list = fromSocialList ? m_socialList : m_results;
    if (row == nullptr || index < 0 || index >= static_cast<int32_t>(list.size())) {
        return;
    }
    const ClanSearchEntry& entry = list[static_cast<size_t>(index)];
    clannodes::setBadge(row->findChild("ICON", true), entry.badge);
    mainnodes::setText(row->findChild("NAME", true), entry.name);
    mainnodes::setText(row->findChild("SCORE", true), formatGroupedNumber(entry.score));
    mainnodes::setText(row->findChild("MEMBERS", true),
                       std::to_string(entry.memberCount) + "/" + std::to_string(MemberLimit));
    // Keeps the clan id on the node itself, so a row can be traced to its clan without the index.
    row->userValue = static_cast<uint64_t>(entry.clanId);
}

// ---- Keyboard -------------------------------------------------------------------------

void StateMenuClanSearch::onTextFieldPressed(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        openKeyboard();
    }
}

void StateMenuClanSearch::openKeyboard()
{
    // Drops a keyboard that is still open, so m_keyboard never loses track of one when it is
    // overwritten.
    closeKeyboard();
    mainnodes::setText(m_text, "");
    m_keyboard = f::UILayerKeyboard::create(panel(), anims(), "", MaxNameLength, this, 1,
                                            f::UILayerKeyboard::Platform | f::UILayerKeyboard::NoAccessoryBar);
}

void StateMenuClanSearch::closeKeyboard()
{
    if (m_keyboard != nullptr) {
        f::UILayerKeyboard* layer = m_keyboard;
        // Cleared before the destroy call, so if that call led back here it would find null and
        // not destroy the layer twice.
        m_keyboard = nullptr;
        f::UILayerKeyboard::destroyIfUnbound(layer);
    }
}

// The text node is the only store of the typed name; search() reads it back from there.
void StateMenuClanSearch::onTextEdited(const std::string& text, int32_t) { mainnodes::setText(m_text, text); }

// Finishing the text only closes the keyboard; the search itself waits for its button.
void StateMenuClanSearch::onTextEntered(const std::string&, int32_t) { closeKeyboard(); }

}  // namespace kv
