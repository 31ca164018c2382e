/*
 * Guides the player with up to three tips: a hand at the card to pick, a hand at the sling and a
 * marker on the target unit. set chooses the goal, update moves and swaps the tips from what the
 * screen reports, and onLaunched counts launches towards the limit. Tips are tracked by handles,
 * where 0 means none. A blink timer delays the hands, and an idle timer brings guidance back when
 * the player stops acting.
 */
#include "battle/modes/TutorialPointer.h"

#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ModeScreen.h"
#include "battle/objects/GameObject.h"

namespace kv {

namespace {

bool pointerTipShown(const ModeScreen& screen, int32_t handle)
{
    // A handle can outlive its tip, so the screen is asked as well; a tip that has gone can then
    // be shown again.
    return handle != 0 && screen.tipExists(handle);
}

void pointerDismiss(ModeScreen& screen, int32_t& handle)
{
    if (handle != 0) {
        screen.dismissTip(handle);
        handle = 0;
    }
}

} // namespace

void TutorialPointer::dismissAll(ModeScreen& screen)
{
    pointerDismiss(screen, m_slingHandTip);
    pointerDismiss(screen, m_cardHandTip);
    pointerDismiss(screen, m_targetTip);
}

void TutorialPointer::set(ModeScreen& screen, int32_t maxLaunches, int32_t cardType, int32_t targetType)
{
    // Repeating the same goal while launches remain changes nothing, so a caller may do so every
    // tick without restarting the blink. Once the launches are used up, the same call starts the
    // goal afresh.
    if (m_launches < maxLaunches && m_cardType == cardType && m_targetType == targetType) {
        return;
    }
    dismissAll(screen);
    // Hands wait for the timer to reach 0.2, so starting at -0.5 delays them by 0.7 after a new
    // goal, against 0.2 after a launch.
    m_blinkTimer = -0.5f;
    m_launches = 0;
    m_maxLaunches = maxLaunches;
    m_cardType = cardType;
    m_targetType = targetType;
    screen.showCardTapHints(cardType < 0);
}

void TutorialPointer::onLaunched()
{
    ++m_launches;
    m_blinkTimer = 0.0f;
}

void TutorialPointer::hide(ModeScreen& screen)
{
    dismissAll(screen);
    m_blinkTimer = 0.0f;
    if (m_cardType >= 0) {
        screen.showCardTapHints(false);
    }
}

void TutorialPointer::update(Match& match, ModeScreen& screen, int32_t variant, float dt)
{
    m_variant = variant;
    float target[3] = {0.0f, 1000.0f, 0.0f};
    if (match.units != nullptr) {
        for (const GameObject* unit : match.units->units()) {
            // Takes units on side 1 or with a negative side. If several match, the last in the
            // list wins; if none does, the target keeps its y of 1000.
            if (unit->unitType == m_targetType && (unit->side == 1 || unit->side < 0)) {
                for (int i = 0; i < 3; ++i) {
                    target[i] = unit->transform.position[i];
                }
            }
        }
    }
    if (m_targetTip != 0) {
        screen.moveTip(m_targetTip, target);
    }
    const bool aiming = screen.isAiming();
    if (m_launches >= m_maxLaunches) {
        if (aiming) {
            m_idleTime = 0.0f;
        } else {
            m_idleTime += dt;
            if (m_idleTime > 8.0f) {
                // After more than 8 idle, one launch is given back: with a limit of 2 the count
                // drops to 1, and the next update shows hints again. Aiming restarts the wait.
                m_launches = m_maxLaunches - 1;
            }
        }
        return;
    }
    m_idleTime = 0.0f;
    m_blinkTimer += dt;
    if (m_targetType != -1 && m_targetTip == 0) {
        ModeScreen::Tip tip;
        tip.clone = "POINTER_TARGET";
        for (int i = 0; i < 3; ++i) {
            tip.world[i] = target[i];
        }
        m_targetTip = screen.showTip(tip);
    }
    const int selected = screen.selectedCard();
    if (aiming && selected >= 0) {
        pointerDismiss(screen, m_slingHandTip);
        // The player is already doing what the hand shows, so it goes away. Each aiming update
        // sets the timer back, so the hands return 0.8 after aiming ends.
        m_blinkTimer = -0.6f;
        return;
    }
    if (m_blinkTimer < 0.2f) {
        return;
    }
    m_blinkTimer = 0.0f;
    // Card type -1 accepts any selected card; otherwise the selection must be that very type.
    const bool matches = m_cardType == -1 ? selected >= 0 : selected == m_cardType;
    if (matches) {
        pointerDismiss(screen, m_cardHandTip);
        if (!pointerTipShown(screen, m_slingHandTip)) {
            ModeScreen::Tip tip;
            tip.clone = "POINTER_HAND";
            tip.anchor = ModeScreen::TIP_SLING;
            tip.offsetY = m_variant == 1 ? 100.0f : 0.0f;
            tip.style = m_variant == 1 ? 6 : 5;
            m_slingHandTip = screen.showTip(tip);
            if (m_cardType >= 0) {
                screen.showCardTapHints(false);
            }
        }
        return;
    }
    pointerDismiss(screen, m_slingHandTip);
    if (pointerTipShown(screen, m_cardHandTip)) {
        return;
    }
    // With no particular card wanted, the hand points at the first slot.
    const int slot = m_cardType < 0 ? 0 : match.players[match.localPlayer & 3].deck.findVisibleHandSlot(m_cardType);
    // The wanted card isn't visible in the hand yet; the timer was reset above, so the search is
    // repeated after another 0.2.
    if (slot < 0) {
        return;
    }
    ModeScreen::Tip tip;
    tip.clone = "POINTER_HAND";
    tip.anchor = ModeScreen::TIP_CARD_SLOT;
    tip.slot = slot;
    tip.offsetY = -80.0f;
    tip.style = 2;
    m_cardHandTip = screen.showTip(tip);
}

} // namespace kv
