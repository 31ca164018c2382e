/*
 * Runs the achievements popup over a process-wide list, and serves claimable counts that need no
 * open popup. A fresh enter rebuilds the main list and attaches it to the rows, which read it as
 * they draw, so a rebuild changes the shown rows in place. Removal detaches the rows and unload
 * drops their template.
 */
#include "menus/progress/StateMenuAchievements.h"

#include "online/web/WebProfile.h"

namespace kv {

namespace {

AchievementList g_main;
AchievementList g_card;

}  // namespace

StateMenuAchievements::StateMenuAchievements()
    : MenuState(Id, "Achievements", "/ui/menu/achievement/achievement.txt")
{
    m_closeForm = CloseForm::B;
    m_closeOnOutsideTap = true;
    m_hubRuns = true;
}

AchievementList& StateMenuAchievements::mainList() { return g_main; }
AchievementList& StateMenuAchievements::cardList() { return g_card; }

void StateMenuAchievements::rebuildMainList()
{
    achievements::buildList(g_main, achievements::CategoryGlobal, -1);
}

void StateMenuAchievements::buildCardList(AchievementList& list, int32_t referenceId)
{
    achievements::buildList(list, achievements::CategoryUnit, referenceId);
}

int32_t StateMenuAchievements::countClaimable()
{
    rebuildMainList();
    return achievements::countClaimable(g_main);
}

// Counts rows with a claim waiting, and replaces the shared card list's content on the way.
int32_t StateMenuAchievements::countCompleted(int32_t referenceId)
{
    buildCardList(g_card, referenceId);
    return achievements::countClaimable(g_card);
}

bool StateMenuAchievements::claim(int32_t index) { return AchievementRows::claim(g_main, index); }

void StateMenuAchievements::bindNodes()
{
    m_list = bind("MEMBERLIST", panel());
    m_rows.loadTemplate("/ui/menu/achievement/achievement_itemmember.txt");
    webProfile().flags |= AchievementsRebuild;
}

void StateMenuAchievements::unload()
{
    // Detaching touches the list node, so this runs before the base unload.
    m_rows.release();
    m_list = nullptr;
    MenuState::unload();
}

void StateMenuAchievements::refreshList()
{
    rebuildMainList();
    m_rows.attach(m_list, &g_main);
}

void StateMenuAchievements::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (!resumed) refreshList();
}

void StateMenuAchievements::update(float dt)
{
    // A landed claim moves its row to the next tier, target and button now;
    // the hub's bar clears the bit beneath.
    if ((webProfile().flags & AchievementsClaimed) != 0 && m_list != nullptr) {
        const size_t shown = g_main.size();
        rebuildMainList();
        // The node holds the row count it was given, so a new attach is needed just when that
        // count changes.
        if (g_main.size() != shown) {
            m_rows.attach(m_list, &g_main);
        }
    }
    MenuState::update(dt);
}

void StateMenuAchievements::exit(bool removed)
{
    MenuState::exit(removed);
    // An exit without removal keeps the rows attached, since a resumed enter does not attach them
    // again.
    if (removed) m_rows.detach();
}

}  // namespace kv
