/*
 * Plays the opening of a challenge battle: the hand cards grow in a row at mid-screen beside a
 * tooltip with the challenge's text, then fly to their slots. show records where each card rests
 * and moves it to the row, update runs one clock through growth and flight, and finish puts the
 * cards back from whatever phase was reached. The cards belong to the battle screen, so they are
 * checked against its slots before they are moved. The template tree and the fallback stage belong
 * to the panel.
 */
#include "app/tutorial/ChallengeIntroPanel.h"

#include <algorithm>

#include "app/fight/FightNodes.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "foundation/util/Easing.h"
#include "screens/ToolTip.h"

namespace kv {

using namespace fightui;

ChallengeIntroPanel& challengeIntroPanel()
{
    static ChallengeIntroPanel panel;
    return panel;
}

ChallengeIntroPanel::ChallengeIntroPanel() = default;

ChallengeIntroPanel::~ChallengeIntroPanel() { release(); }

// The tooltip is forgotten before the trees are deleted, because its copy may hang under m_stage.
void ChallengeIntroPanel::release()
{
    // The shown copy belongs to the stage or the battle screen's root.
    ToolTipManager::forget(m_tooltip);
    m_tooltip = 0;
    if (m_root != nullptr) {
        f::UINode::deleteTree(m_root);
        m_root = nullptr;
    }
    if (m_stage != nullptr) {
        f::UINode::deleteTree(m_stage);
        m_stage = nullptr;
    }
    std::fill(std::begin(m_cards), std::end(m_cards), nullptr);
    m_shown = false;
}

// The first given cards keep their slots; the rest start in the centred row. delay is measured on
// the panel's own clock, which runs at 3 * m_speed during growth, so a delay of 3 lasts one second
// at speed 1 with dt in seconds.
void ChallengeIntroPanel::show(Match& match, int32_t given, const std::string& subject, const std::string& text,
                               const std::string& subText, const float subTextColour[4], float delay)
{
    m_speed = 1.0f;
    m_delay = delay;
    m_time = 0.0f;
    m_shown = true;
    StateProtoFootball* screen = battleScreen();
    const MatchPlayer* me = match.localPlayer >= 0 ? &match.players[match.localPlayer] : nullptr;
    m_count = me != nullptr ? std::min(me->deck.count, Cards) : 0;
    given = std::clamp(given, 0, m_count);
    const f::ScreenMetrics& metrics = f::g_screenMetrics;
    for (int32_t i = 0; i < Cards; ++i) {
        m_cards[i] = screen != nullptr && i < m_count ? screen->slot(i).background : nullptr;
        m_state[i] = 0;
        f::UINode* c = m_cards[i];
        if (c == nullptr) {
            continue;
        }
        m_start[i][0] = c->x;
        m_start[i][1] = c->y;
        m_start[i][2] = c->z;
        m_startScale[i] = 1.0f;
        // Row and rest position are the same for a given card, so the later flight leaves it in
        // place.
        if (i < given) {
            std::copy(std::begin(m_start[i]), std::end(m_start[i]), std::begin(m_row[i]));
            m_rowScale[i] = 1.0f;
            continue;
        }
        // A centred row in the middle of the screen, 30 units lower.
        const f::Vector3 world = c->getWorldPosition();
        // With 4 cards, 1 of them given and a width of 92, the step is 100 * 1.2 = 120 and the
        // cards 1 to 3 get -120, 0 and 120.
        const float spread = (c->w + 8.0f) * 1.2f *
                             (static_cast<float>(i - given) - static_cast<float>(m_count - given - 1) * 0.5f);
        // Adding the card's local position and taking off its world position turns the screen
        // point into the coordinates of the card's parent.
        m_row[i][0] = metrics.uiWidth * 0.5f - world.x + c->x + spread;
        m_row[i][1] = metrics.uiHeight * 0.5f - world.y + c->y + 30.0f;
        m_row[i][2] = c->z;
        m_rowScale[i] = 1.2f;
        c->x = m_row[i][0];
        c->y = m_row[i][1];
        c->scale = 0.0f;
    }
    // The layout is read once and kept until release; later calls only put new texts into the
    // template before it is copied.
    if (m_root == nullptr) {
        m_root = f::UINode::create(0);
        std::string error;
        // A missing layout leaves the panel without its tooltip.
        f::UILayoutLoader::loadFile("/ui/menu/tutorial/tut_challenge.txt", m_root, true, &error);
    }
    if (f::UINode* templ = find(m_root, "TUT_CHALLENGE")) {
        setText(find(templ, "SUBJ"), subject);
        setText(find(templ, "TEXT"), text);
        f::UINode* sub = find(templ, "SUBTEXT");
        setText(sub, subText);
        setColour(sub, subTextColour[0], subTextColour[1], subTextColour[2], subTextColour[3]);
        // Centred over the battle screen, a little above the middle; it
        // closes by itself after a while.
        f::UINode* anchor = screen != nullptr ? screen->root() : nullptr;
        // Without a battle screen the tooltip needs some root to hang from, so the panel makes its
        // own stage, which render draws.
        if (anchor == nullptr) {
            if (m_stage == nullptr) {
                m_stage = f::UINode::create(0);
                m_stage->nameHash = f::UINode::ROOT_HASH;
            }
            anchor = m_stage;
        }
        // Closing the earlier tooltip first keeps a repeated show from leaving two on screen.
        closeTooltip();
        ToolTipParams params;
        params.side = 0;
        params.offset[1] = TooltipOffsetY;
        params.closingMode = 1;
        params.minimumTime = TooltipSeconds;
        params.flags = 1 | 4;  // the panel is its own box; the screen holds other tips
        m_tooltip = ToolTipManager::showCopy(anchor, templ, params);
    }
    playFightSound(151);
}

void ChallengeIntroPanel::closeTooltip()
{
    ToolTipManager::dismiss(m_tooltip);
    m_tooltip = 0;
}

bool ChallengeIntroPanel::tooltipShown() const { return m_tooltip != 0 && ToolTipManager::isShown(m_tooltip); }

f::UINode* ChallengeIntroPanel::panel() const { return tooltipShown() ? ToolTipManager::content(m_tooltip) : nullptr; }

void ChallengeIntroPanel::render()
{
    if (m_stage != nullptr) {
        f::UINode::render(m_stage, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void ChallengeIntroPanel::update(Match& match, float dt)
{
    if (!m_shown) {
        return;
    }
    // Done ahead of everything else so that the loops below touch only nodes the battle screen
    // still has.
    for (int32_t i = 0; i < Cards; ++i) {
        if (!cardAlive(i)) {
            m_cards[i] = nullptr;
        }
    }
    // The clock stands still until RevealTick, so growth starts from 0 at that tick however early
    // show was called. targetScale is held at 0 too.
    if (match.tick < RevealTick) {
        for (f::UINode* c : m_cards) {
            if (c != nullptr) {
                c->scale = c->targetScale = 0.0f;
            }
        }
        return;
    }
    if (m_time < m_delay) {
        for (int32_t i = 0; i < Cards; ++i) {
            if (m_cards[i] != nullptr) {
                // Cards grow one after another, each 0.25 clock units behind the last: card 2
                // starts at 0.5 and is full size at 1.5.
                const float k = std::clamp(m_time - 0.25f * static_cast<float>(i), 0.0f, 1.0f);
                m_cards[i]->scale = easingFunction(17)(k, 0.0f, m_rowScale[i], 0.3f);
            }
        }
        m_time += 3.0f * dt * m_speed;
        // Trimming the overshoot makes every flight start from its beginning, whatever the frame
        // length. At a speed above 2 the tooltip is closed at this point instead of waiting for
        // its own time.
        if (m_time > m_delay) {
            m_time = m_delay;
            if (m_speed > 2.0f) {
                closeTooltip();
            }
        }
        return;
    }
    for (int32_t i = 0; i < Cards; ++i) {
        f::UINode* c = m_cards[i];
        // m_state runs from 0, waiting, through 1, flying, to 2, landed; a landed card is left
        // alone from then on.
        if (c == nullptr || m_state[i] == 2) {
            continue;
        }
        // With a delay of 3, card 2 leaves at clock 3.5 and lands just after 4.5. The clock runs
        // at 1.5 * dt here, so one flight takes about two thirds of a second with dt in seconds.
        float fly = m_time - 0.25f * static_cast<float>(i) - m_delay;
        // The landing test comes before the start test, so a card cannot start and land in the
        // same update. fly is set to 1 so that the easing below still puts it exactly at its end.
        if (fly > 1.0f && m_state[i] == 1) {
            m_state[i] = 2;
            playFightSound(149);
            fly = 1.0f;
        }
        if (fly > 0.0f && m_state[i] == 0) {
            m_state[i] = 1;
            // The value falls steeply per card: 1, about 0.32, 0.0625 and 0.004 for cards 0 to 3,
            // so with the 0.05 limit the fourth card flies without a sound.
            const float v = (1.0f - 0.25f * static_cast<float>(i)) * (1.0f - 0.25f * static_cast<float>(i));
            if (v * v > 0.05f) {
                playFightSound(127, 1.0f, v * v);
            }
        }
        const float g = std::min(std::max(fly, 0.0f), 1.0f);
        c->x = easingFunction(16)(g, m_row[i][0], m_start[i][0], 0.3f);
        c->y = easingFunction(17)(g, m_row[i][1], m_start[i][1], 0.3f);
        c->scale = easingFunction(16)(g, m_rowScale[i], m_startScale[i], 0.3f);
    }
    m_time += 1.5f * dt;
}

// Compares pointers only, so a remembered node that has been deleted is not read.
bool ChallengeIntroPanel::cardAlive(int32_t i) const
{
    // The cards belong to the battle screen: once its layout is gone (or
    // rebuilt) the remembered nodes are not touched again.
    const StateProtoFootball* screen = battleScreen();
    return m_cards[i] != nullptr && screen != nullptr && screen->slot(i).background == m_cards[i];
}

// Sets the end position directly, since it may be called in mid-flight. Clearing m_shown makes
// further update calls do nothing.
void ChallengeIntroPanel::finish(Match&)
{
    for (int32_t i = 0; i < Cards; ++i) {
        f::UINode* c = m_cards[i];
        if (cardAlive(i) && m_start[i][0] != 0.0f) {
            c->x = m_start[i][0];
            c->y = m_start[i][1];
            c->scale = 1.0f;
        }
        m_cards[i] = nullptr;
    }
    closeTooltip();
    m_shown = false;
}

// Works on the screen's slots rather than m_cards, so it does not need an earlier show. The
// selection is cancelled before its card disappears.
void ChallengeIntroPanel::hide()
{
    StateProtoFootball* screen = battleScreen();
    if (screen != nullptr) {
        screen->cancelCardSelection();
    }
    for (int32_t i = 0; i < Cards && screen != nullptr; ++i) {
        if (f::UINode* c = screen->slot(i).background) {
            c->scale = c->targetScale = 0.0f;
            // The namespace is spelled out because the member function show hides the free one
            // here.
            fightui::show(c, false);
        }
    }
}

}  // namespace kv
