/*
 * Shows a list of named cheats and turns the chosen row into a debug command for the client logic,
 * followed by a toast. Two rows open something instead: a popup list that sets the world override,
 * and a simulation panel whose three choices are sent by its own button. The row number ties the
 * name table to the switch in runCheat, and the table number ties kTables to m_choice and
 * m_labels. The pointer to the world list also marks it as open, so the code that closes the list
 * resets it.
 */
#include "menus/dev/StateMenuCheats.h"

#include <string>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "logic/commands/debug/LogicDebugCommand.h"
#include "screens/ScreenServices.h"
#include "visual/world/BattleStarts.h"

namespace kv {

namespace {

// A text to show and the number that is sent for it.
struct Choice {
    const char* label;
    int32_t value;
};
const Choice kDurations[] = {{"1 Day", 1}, {"3 Days", 3}, {"7 Days", 7}, {"14 Days", 14}, {"30 Days", 30}, {"90 Days", 90}};
const Choice kWinRates[] = {{"40%", 40}, {"45%", 45}, {"48%", 48}, {"49%", 49}, {"50%", 50},
                            {"51%", 51}, {"52%", 52}, {"53%", 53}, {"55%", 55}, {"60%", 60}};
const Choice kBattles[] = {{"8", 8}, {"12", 12}, {"16", 16}, {"20", 20}, {"30", 30}};
// One line of the simulation panel: its choices, how many there are, and the start of the names of
// the buttons that step through them.
struct Table {
    const Choice* entries;
    int32_t count;
    const char* prefix;
};
// The order matches the indices of m_choice and m_labels. The counts are written by hand and must
// equal the array lengths, since onStep wraps by them and a larger one would read past the array.
// The initial choices 2, 6 and 1 stand for "7 Days", "52%" and "12".
const Table kTables[3] = {{kDurations, 6, "DUR_"}, {kWinRates, 10, "WIN_"}, {kBattles, 5, "BAT_"}};

// The position is the row number that runCheat switches on, so a name inserted in the middle needs
// the cases renumbered. Fewer names than CheatCount would leave null pointers at the end.
const char* const kCheatNames[StateMenuCheats::CheatCount] = {
    "Add Gold",       "Add Gems",    "Add All Spells", "Add Trophies",   "Remove Trophies",
    "Select World",   "Reset Progress", "Simulate Days", "Skip Tutorial", "Add Egg",
    "Add Gears",      "Add Gears Clan", "Change Daily Seed", "Shop Cycle Simulation"};

// A null node or one that is not a text item is skipped, so a label absent from the layout does no
// harm.
void setLabel(f::UINode* node, const char* text)
{
    if (auto* label = dynamic_cast<f::UINodeItemText*>(node)) {
        label->setText(text);
    }
}

}  // namespace

StateMenuCheats::StateMenuCheats() : MenuState(Id, "Cheats", "/ui/menu/cheats/cheats.txt")
{
    m_animType = f::UIAnimList::SlideLeft;
}

StateMenuCheats::~StateMenuCheats() = default;

// The world list lies in the root's tree, which goes with it.
void StateMenuCheats::unload()
{
    // A stale pointer would also make openWorldList believe that a list is still open.
    m_worldList = nullptr;
    MenuState::unload();
}

const char* StateMenuCheats::cheatName(int32_t row)
{
    return row >= 0 && row < CheatCount ? kCheatNames[row] : "UNKNOWN CHEAT";
}

void StateMenuCheats::bindNodes()
{
    std::string error;
    // This second layout goes into the same root as the menu's own, and must be loaded before
    // SIMULATE and its children can be bound.
    f::UILayoutLoader::loadFile("/ui/menu/cheats/cheatsSimulate.txt", root(), true, &error);
    m_simulate = bind("SIMULATE");
    bindUIFunctor(bind("BACK"), this, &StateMenuCheats::onBackButton);
    // bind searches the whole root when its parent is null; the check keeps it from picking up a
    // LIST outside the panel.
    m_list = dynamic_cast<f::UINodeItemList*>(panel() != nullptr ? bind("LIST", panel()) : nullptr);
    if (m_list != nullptr) {
        m_list->setProvider(this, CheatCount, 1, false);
        bindUIFunctor<StateMenuCheats>(m_list, this, &StateMenuCheats::onRow);
    }
    if (m_simulate != nullptr) {
        bindUIFunctor(bind("CLOSE", m_simulate), this, &StateMenuCheats::onCloseSimulation);
        bindUIFunctor(bind("GO", m_simulate), this, &StateMenuCheats::onGo);
        // The six buttons share one handler, which tells them apart by these names.
        for (const char* name : {"DUR_PREV", "WIN_PREV", "BAT_PREV", "DUR_NEXT", "WIN_NEXT", "BAT_NEXT"}) {
            bindUIFunctor(bind(name, m_simulate), this, &StateMenuCheats::onStep);
        }
        m_labels[0] = bind("DUR_ID", m_simulate);
        m_labels[1] = bind("WIN_ID", m_simulate);
        m_labels[2] = bind("BAT_ID", m_simulate);
    }
}

void StateMenuCheats::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (!resumed) {
        if (f::UIAnimList* list = anims(); list != nullptr && m_simulate != nullptr) {
            // The panel is only registered here; runCheat plays it in when its row is chosen. exit
            // removes it only when the state is removed, so a resume must not add it again.
            list->add(m_simulate, f::UIAnimList::Fade, true, 0.0f);
        }
        refreshSimulationLabels();
    }
}

void StateMenuCheats::exit(bool removed)
{
    MenuState::exit(removed);
    // A state that is not being removed keeps both its animation entry and an open world list.
    if (removed) {
        if (f::UIAnimList* list = anims(); list != nullptr && m_simulate != nullptr) {
            list->remove(m_simulate, true);
        }
        if (m_worldList != nullptr) {
            m_worldList->close();
            m_worldList = nullptr;
        }
    }
}

void StateMenuCheats::onBack()
{
    // Plays the simulation panel out together with the menu, but not while a transition is already
    // running.
    if (f::UIAnimList* list = anims(); list != nullptr && m_simulate != nullptr && !f::StateMachine::isTransitioning()) {
        list->play(m_simulate, false, 0.0f);
    }
    close();
}

void StateMenuCheats::onBackButton(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        onBack();
    }
}

void StateMenuCheats::drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float*, bool pressed,
                               float)
{
    const f::Color row = pressed ? f::Color{0.5f, 0.5f, 0.5f, 0.5f} : f::Color{0.1f, 0.1f, 0.1f, 1.0f};
    f::Draw2D::drawRect(position, size, row);
    const f::Ui::TextDef* def = f::Ui::findTextDef("M:Left");
    if (def == nullptr || def->font == nullptr) {
        return;
    }
    // The position is the centre of the row: at x 200 with a width of 320, the left edge is 40.
    const float left = position.x - size.w * 0.5f;
    const float top = position.y - size.h * 0.5f;
    // The 40 is half of RowHeight, and 0.165 is half of the text scale 0.33, so the text moves up
    // by half its scaled line. A line height of 100 gives 16.5, which puts the text 23.5 below the
    // top.
    const f::Vector3 at{left + 10.0f, top + 40.0f - 0.165f * def->font->header.lineHeight, 0.0f};
    // The width leaves out 20, which is the left margin of 10 and the same on the right.
    def->font->drawTextOutlined(cheatName(index), at, 0.33f, 0.33f, f::Color{1, 1, 1, 1}, f::Color{0, 0, 0, 1},
                                size.w - 20.0f);
}

void StateMenuCheats::onRow(f::UINode*, int32_t event, void*)
{
    // The list calls with the chosen row (-1: none).
    if (event >= 0) {
        runCheat(event);
    }
}

bool StateMenuCheats::submitCheat(int32_t action, int32_t value1, int32_t value2, int32_t value3)
{
    ClientLogic* logic = screenServices().clientLogic();
    if (logic == nullptr) {
        return false;
    }
    LogicDebugCommand command(action);
    command.setValue1(value1);
    command.setValue2(value2);
    command.setValue3(value3);
    // A result of 0 means the command was accepted; any other counts as refused.
    return logic->submitCommand(command) == 0;
}

void StateMenuCheats::runCheat(int32_t row)
{
    // Cases that break go on to the toast. The world list, the simulation panel and unknown rows
    // return and show none.
    bool sent = true;
    switch (row) {
        case 0: sent = submitCheat(LogicDebugCommand::ACTION_ADD_GOLD, 10000); break;
        case 1: sent = submitCheat(LogicDebugCommand::ACTION_ADD_DIAMONDS, 500); break;
        case 2: sent = submitCheat(LogicDebugCommand::ACTION_ADD_ALL_SPELLS); break;
        case 3: sent = submitCheat(LogicDebugCommand::ACTION_ADD_TROPHIES, 50); break;
        // There is no separate action for removal: the same one is sent with a negative amount.
        case 4: sent = submitCheat(LogicDebugCommand::ACTION_ADD_TROPHIES, -50); break;
        case 5: openWorldList(); return;
        case 6: sent = submitCheat(34); break;
        case 7:
            if (f::UIAnimList* list = anims(); list != nullptr && m_simulate != nullptr) {
                list->play(m_simulate, true, 0.0f);
            }
            return;
        case 8:
            // Cleared before the command goes out, and it stays cleared even if the command is
            // refused.
            screenServices().clearExpectedTutorialStep();
            sent = submitCheat(LogicDebugCommand::ACTION_FINISH_TUTORIAL);
            break;
        case 9: sent = submitCheat(LogicDebugCommand::ACTION_ADD_CHEST); break;
        case 10: sent = submitCheat(LogicDebugCommand::ACTION_ADD_STAR_CHEST_COUNTER, 3); break;
        case 11: sent = submitCheat(LogicDebugCommand::ACTION_ADD_CLAN_CHEST_COUNTER, 3); break;
        case 12: sent = submitCheat(LogicDebugCommand::ACTION_CHANGE_SHOP_SEED); break;
        case 13: sent = submitCheat(LogicDebugCommand::ACTION_SHOP_CYCLE_REPORT); break;
        default: return;
    }
    // A refused submission says so: the cheat did not happen.
    ToastRequest toast;
    toast.style = 0;
    toast.text = cheatName(row);
    if (!sent) {
        toast.text = toast.text + ": " + Localization::getTextByIndex(RefusedText).c_str();
    }
    screenServices().showToast(toast);
}

void StateMenuCheats::openWorldList()
{
    // A list that is already open is kept, so a second tap on the row does not stack another on
    // top.
    if (m_worldList != nullptr) {
        return;
    }
    f::UILayerPopupList::Style style;
    style.rowHeight = 80.0f;
    style.width = 320.0f;
    style.textColour[0] = style.textColour[1] = style.textColour[2] = 0.4f;
    m_worldList = f::UILayerPopupList::create(root(), nullptr, f::Ui::findTextDef("M:Left"), WorldCount, style);
    if (m_worldList == nullptr) {
        return;
    }
    for (int32_t i = 0; i < WorldCount; ++i) {
        // The row number is the arena's index, which lets onWorld store its event as the world
        // without a lookup.
        m_worldList->setItem(i, LogicStaticData::getArenaName(i).c_str(), i, -1);
    }
    bindUIFunctor<StateMenuCheats>(&m_worldList->list, this, &StateMenuCheats::onWorld);
}

void StateMenuCheats::onWorld(f::UINode*, int32_t event, void*)
{
    // A negative event means that no row was chosen; the override and the list stay as they are.
    if (event < 0 || m_worldList == nullptr) {
        return;
    }
    battleWorldOverride() = event;
    m_worldList->close();
    m_worldList = nullptr;
}

void StateMenuCheats::refreshSimulationLabels()
{
    for (int32_t i = 0; i < 3; ++i) {
        setLabel(m_labels[i], kTables[i].entries[m_choice[i]].label);
    }
}

void StateMenuCheats::onStep(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    const std::string name = sender->getName();
    for (int32_t i = 0; i < 3; ++i) {
        // rfind with position 0 matches only at the start of the name, so "WIN_NEXT" belongs to
        // table 1 alone.
        if (name.rfind(kTables[i].prefix, 0) != 0) {
            continue;
        }
        const int32_t count = kTables[i].count;
        const bool next = name.find("NEXT") != std::string::npos;
        // Both directions wrap around: with 10 entries, next goes from 9 to 0, and previous from 0
        // gives (0 + 10 - 1) % 10 = 9. Adding the count keeps the remainder from going negative.
        m_choice[i] = next ? (m_choice[i] + 1) % count : (m_choice[i] + count - 1) % count;
    }
    refreshSimulationLabels();
}

void StateMenuCheats::onGo(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    if (f::UIAnimList* list = anims(); list != nullptr && m_simulate != nullptr) {
        list->play(m_simulate, false, 0.0f);
    }
    // Sends the values behind the choices, not their indices: the initial choices send 7, 52 and
    // 12. The result is not used, so no toast follows here.
    submitCheat(26, kDurations[m_choice[0]].value, kWinRates[m_choice[1]].value, kBattles[m_choice[2]].value);
}

// The choices are left alone, so the panel shows the same ones when it is opened again.
void StateMenuCheats::onCloseSimulation(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        if (f::UIAnimList* list = anims(); list != nullptr && m_simulate != nullptr) {
            list->play(m_simulate, false, 0.0f);
        }
    }
}

}  // namespace kv
