/*
 * Plays a level-up as a timed sequence: the new level number replaces the old one, then health and
 * damage count up, then the popup may be tapped away. prepare() works out the values and leaves
 * them in a shared variable, and a fresh enter() copies them, so prepare() has to run before the
 * popup opens. update() drives the phases Swap, Counting and Done from m_time, which restarts at
 * each change of phase. exit() frees the avatar node when the popup is removed.
 */
#include "menus/progress/StateMenuPlayerLevelUp.h"

#include <algorithm>
#include <string>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/localisation/Localization.h"
#include "foundation/util/Easing.h"
#include "menus/hub/StateMain.h"
#include "screens/main/MainNodes.h"
#include "screens/ScreenServices.h"
#include "visual/menu/UINodeItemAvatar.h"

namespace kv {

namespace levelup {

// Holds the result of the latest prepare() until the next fresh entry; before the first call it is
// all zeros.
StateMenuPlayerLevelUp::Values g_prepared;

std::string grouped(int32_t value) { return Localization::getText(formatGroupedNumber(value)); }

// A stored statistic as the cards show it.
int32_t whole(int64_t stored) { return static_cast<int32_t>((stored >> 12) / 10); }

}  // namespace levelup

StateMenuPlayerLevelUp::StateMenuPlayerLevelUp() : MenuState(Id, "Level Up", "/ui/menu/popup/playerLevelUp.txt")
{
    m_animType = 0;
    m_dimming = Dimming::Transition;
    m_closeOnOutsideTap = true;
}

// Level 5 gives indices 4 and 3. Level 1 has no level before it, so both indices are 0 and the
// gains come out as 0.
StateMenuPlayerLevelUp::Values StateMenuPlayerLevelUp::valuesFor(int32_t level)
{
    Values v;
    v.newLevel = level - 1;
    v.oldLevel = level < 2 ? 0 : level - 2;
    auto fill = [](int32_t index, int32_t& hp, int32_t& dmg) {
        hp = dmg = 0;
        if (index < 0 || index >= BattleConfig::PLAYER_LEVEL_COUNT) return;
        // The product is formed in 64 bits and scaled down afterwards. A stored total of 4096000
        // becomes 1000 after the shift and 100 after the division.
        hp = levelup::whole(3 * static_cast<int64_t>(BattleConfig::getPlayerLevel(index).m_towerHealth));
        dmg = levelup::whole(BattleConfig::getUnitLevelStats(DamageUnit, index).m_damageUnit);
    };
    fill(v.oldLevel, v.oldHp, v.oldDmg);
    fill(v.newLevel, v.newHp, v.newDmg);
    return v;
}

void StateMenuPlayerLevelUp::prepare(int32_t level) { levelup::g_prepared = valuesFor(level); }

int32_t StateMenuPlayerLevelUp::counted(int32_t from, int32_t to, float c)
{
    // Adding 0.5 before the cast rounds values of zero or more to the nearest whole: from 100 to
    // 111 at c = 0.5 gives 105.5, shown as 106.
    return static_cast<int32_t>((1.0f - c) * static_cast<float>(from) + c * static_cast<float>(to) + 0.5f);
}

void StateMenuPlayerLevelUp::bindNodes()
{
    f::UINode* base = panel();
    m_avatarPlace = bind("AVATAR", base);
    m_level = bind("LEVEL", base);
    m_levelNew = bind("LEVEL_NEW", base);
    m_levelBg = bind("LEVEL_BG", base);
    m_valueHp = bind("VALUE_HP", base);
    m_addHp = bind("ADD_HP", base);
    m_valueDmg = bind("VALUE_DMG", base);
    m_addDmg = bind("ADD_DMG", base);
}

bool StateMenuPlayerLevelUp::outsideTapAllowed() const { return m_phase == Done && MenuState::outsideTapAllowed(); }

// The value rises while its gain drains to zero. From 1000 to 1100 at c = 0.25 the texts read 1025
// and +75.
void StateMenuPlayerLevelUp::showNumbers(float c)
{
    const Values& v = m_values;
    mainnodes::setText(m_valueHp, levelup::grouped(counted(v.oldHp, v.newHp, c)));
    mainnodes::setText(m_addHp, "+" + levelup::grouped(counted(v.newHp - v.oldHp, 0, c)));
    mainnodes::setText(m_valueDmg, levelup::grouped(counted(v.oldDmg, v.newDmg, c)));
    mainnodes::setText(m_addDmg, "+" + levelup::grouped(counted(v.newDmg - v.oldDmg, 0, c)));
}

void StateMenuPlayerLevelUp::enter(bool resumed)
{
    MenuState::enter(resumed);
    // A resumed popup keeps its phase, clock and avatar; what follows would start the sequence
    // again.
    if (resumed) return;
    m_values = levelup::g_prepared;
    m_phase = Swap;
    m_time = 0.0f;
    m_avatarStarted = false;
    screenServices().playSound(OpenSound, 1.0f);
    if (m_avatarPlace != nullptr && m_avatar == nullptr) m_avatar = UINodeItemAvatar::create(m_avatarPlace);
    mainnodes::setText(m_level, std::to_string(m_values.oldLevel + 1));
    mainnodes::setText(m_levelNew, std::to_string(m_values.newLevel + 1));
    mainnodes::show(m_level, true);
    mainnodes::show(m_levelNew, false);
    mainnodes::show(m_addHp, true);
    mainnodes::show(m_addDmg, true);
    if (m_levelBg != nullptr) m_levelBg->scale = 1.0f;
    showNumbers(0.0f);
}

void StateMenuPlayerLevelUp::exit(bool removed)
{
    MenuState::exit(removed);
    if (!removed) return;
    if (m_avatar != nullptr) {
        // The renderer is released while its node still exists, and the node leaves its parent
        // before the delete so that the parent keeps no dangling child.
        m_avatar->renderer().release();
        if (m_avatar->parent != nullptr) m_avatar->parent->removeChild(m_avatar);
        delete m_avatar;
        m_avatar = nullptr;
    }
    hubflags::raise(hubflags::ResourceCounters);
}

void StateMenuPlayerLevelUp::update(float dt)
{
    MenuState::update(dt);
    const float t = m_time;
    switch (m_phase) {
        case Swap:
            if (t > 1.8f && t < 2.1f) {
                if (!m_avatarStarted && m_avatar != nullptr) m_avatar->renderer().requestAnimation(2);
                m_avatarStarted = true;
                // Maps the 0.3 seconds of the swap to 0..1: t = 1.95 gives about 0.5.
                const float p = (t - 1.8f) * 3.3333333f;
                mainnodes::show(m_levelNew, true);
                if (m_levelNew != nullptr) {
                    m_levelNew->scale = easingFunction(16)(p, 10.0f, 1.0f, 0.3f);
                    m_levelNew->a = p;
                }
            } else if (t >= 2.1f) {
                m_phase = Counting;
                m_time = 0.0f;
                mainnodes::show(m_level, false);
                mainnodes::show(m_levelNew, true);
                // Final scale and alpha are set outright, because the last frame inside the window
                // need not have landed on p = 1.
                if (m_levelNew != nullptr) {
                    m_levelNew->scale = 1.0f;
                    m_levelNew->a = 1.0f;
                }
                screenServices().playSound(SwapSound, 1.0f);
                // Returning skips the addition of dt below, so Counting begins at exactly 0.
                return;
            }
            break;
        case Counting: {
            // The count is complete after 0.5 seconds, while the phase runs on to 0.9 so the
            // background can finish its two pulses of 0.45 seconds.
            const float c = std::clamp(2.0f * t, 0.0f, 1.0f);
            showNumbers(c);
            if (c > 0.0f && c < 1.0f) screenServices().playSound(CountSound, 1.0f);
            if (m_levelBg != nullptr) {
                if (t <= 0.45f) {
                    m_levelBg->scale = easingFunction(17)(t * 2.2222223f, 1.0f, 0.7f, 0.3f);
                } else if (t <= 0.9f) {
                    m_levelBg->scale = easingFunction(14)(t * 2.2222223f - 1.0f, 0.7f, 1.0f, 0.3f);
                }
            }
            if (t > 0.9f) {
                if (m_levelBg != nullptr) m_levelBg->scale = 1.0f;
                showNumbers(1.0f);
                mainnodes::show(m_addHp, false);
                mainnodes::show(m_addDmg, false);
                m_phase = Done;
                m_time = 0.0f;
                return;
            }
            break;
        }
        default:
            break;
    }
    m_time += dt;
}

}  // namespace kv
