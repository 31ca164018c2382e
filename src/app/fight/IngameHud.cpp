/*
 * Drives the battle HUD from the match state: two health bars, crowns flying to the score bases,
 * player panels, and markers over units in the world. bind takes the nodes from a layout, reset
 * clears the last battle, start sets up a match, and update then moves the crowns. The health bars
 * are refreshed elsewhere: their nodes carry a custom renderer that calls renderHealth whenever
 * they are drawn, using the match pointer that start and update store and leave and unload clear.
 * Both paths share the two HudSide records, where record 0 stands for the local team and record 1
 * for the other. drawUnitOverlays is separate and rebuilds its list on every call.
 */
#include "app/fight/IngameHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/fight/FightNodes.h"
#include "app/states/StateRegistry.h"
#include "app/fight/FightSound.h"
#include "app/flow/FlowServices.h"
#include "battle/common/BattleStats.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleWorld.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"

namespace kv {

using namespace fightui;

// Static, so the counts survive leave and unload. start takes them from the match scores,
// updateCrowns adds newly earned crowns, and reset zeroes them.
int32_t IngameHud::ownCrowns = 0;
int32_t IngameHud::opponentCrowns = 0;

namespace {

IngameHud::OverlayDrawer g_hudOverlayDrawer = nullptr;

constexpr int32_t kHudDigitFrames[32] = {443, 454, 452, 453, 442, 451, 447, 446, 441, 445, 421,
                                         431, 425, 427, 420, 424, 419, 418, 417, 423, 406, 422,
                                         411, 414, 405, 413, 444, 444, 444, 444, 444, 444};

void hudSound(int32_t index, float parameter) { playFightSound(index, parameter); }

std::string hudText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

// Symmetric ease: 0.25 gives 0.125 and 0.75 gives 0.875, with both halves meeting at 0.5.
float hudEaseInOutQuad(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}

// Slow start, steep end: 0.5 gives 2^-5, about 0.03. Zero is handled apart because the power alone
// would give 2^-10 there, a small jump at the start.
float hudEaseInExpo(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
}

// How far a full damage flash lightens a health bar towards white.
constexpr float kHealthFlashLift = 0.06f;

}  // namespace

float criticalPulse(int32_t ticksSinceHit)
{
    // The phase is minus a quarter turn, so the sine begins at -1 and the pulse at 0.2 - 0.2 = 0.
    // It peaks about 17 ticks later.
    return 0.2f + 0.2f * std::sin(static_cast<float>(ticksSinceHit) * 0.18849431f - 1.5707964f);
}

int32_t hudLevelDigitFrame(int32_t level)
{
    if (level == 127) {
        return kHudDigitFrames[0];
    }
    // Level 0 reads entry 1, frame 454, and level 30 reads entry 31. Negative levels and those
    // from 31 up also land on entry 31, so the index stays inside the table.
    const int32_t entry = level >= 0 && level < 31 ? level + 1 : 31;
    return kHudDigitFrames[entry];
}

void IngameHud::setOverlayDrawer(OverlayDrawer drawer) { g_hudOverlayDrawer = drawer; }

IngameHud::IngameHud() : m_renderer(this) {}

// Looks up the nodes of both sides and records their resting geometry and colours, which later
// code scales and offsets from. A lookup may yield null, so direct accesses to these nodes are
// guarded. The y shift and the recorded positions build on the nodes' current values, so bind
// expects a freshly loaded layout.
void IngameHud::bind(f::UINode* root, float bottomInset)
{
    m_root = root;
    m_bottomInset = bottomInset;
    for (int i = 0; i < 2; ++i) {
        HudSide& s = m_sides[i];
        s = HudSide{};
        s.health = find(root, i == 0 ? "HEALTHLEFT" : "HEALTHRIGHT");
        if (s.health != nullptr) {
            // The hash becomes the side's tag, 500 or 501. RendererHealthTower::render reads it
            // back to tell which record a node belongs to.
            s.health->nameHash = 500u + static_cast<uint32_t>(i);
            s.health->setCustomRenderer(&m_renderer);
            s.health->y -= bottomInset;
        }
        for (int k = 0; k < 3; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "TOWER%d", k);
            HudSide::Segment& seg = s.segments[k];
            seg.node = find(s.health, name);
            seg.bar = find(seg.node, "BAR");
            seg.counter = find(seg.node, "COUNTER");
            // setSegment moves the bar as it shrinks and measures from this resting x, so it has
            // to be taken before the first change.
            seg.barX = seg.bar != nullptr ? seg.bar->x : 0.0f;
        }
        // The layout's team colours: white counters read on the bar and on
        // the ground it leaves as it shrinks.
        if (const f::UINode* first = s.segments[0].node) {
            const float c[4] = {first->r, first->g, first->b, first->a};
            std::copy(c, c + 4, s.groundColour);
        }
        if (const f::UINode* bar = s.segments[0].bar) {
            const float c[4] = {bar->r, bar->g, bar->b, bar->a};
            std::copy(c, c + 4, s.baseColour);
            std::copy(c, c + 3, s.halfColour);
            s.halfColour[3] = 0.5f;
        }
        // The size of the third segment's bar serves as the full size of all three.
        if (const f::UINode* bar = s.segments[2].bar) {
            s.barSize[0] = bar->w;
            s.barSize[1] = bar->h;
        }
        s.bgCrit = find(s.health, "BG_CRIT");
        s.barCrit = find(s.health, "BAR_CRIT");
        // renderHealth overwrites the node's width and x, so the full width and resting x are kept
        // here.
        s.fullCritWidth = s.barCrit != nullptr ? s.barCrit->w : 0.0f;
        s.critX = s.barCrit != nullptr ? s.barCrit->x : 0.0f;
        char name[16];
        std::snprintf(name, sizeof name, "VPBASE_%d", i);
        s.scoreBase = find(root, name);
        s.crownIcon = find(s.scoreBase, "VP");
        s.crownText = find(s.scoreBase, "VPTEXT");
        for (int k = 0; k < 3; ++k) {
            // Side 0 gets VP0_1 to VP0_3 and side 1 gets VP1_1 to VP1_3. They stay hidden until a
            // flight launches them.
            std::snprintf(name, sizeof name, "VP%d_%d", i, k + 1);
            s.crowns[k].node = find(root, name);
            show(s.crowns[k].node, false);
        }
    }
    m_playerData = find(root, "PLAYER_DATA");
    m_opponentData = find(root, "OPPONENT_DATA");
    m_player2v2 = find(root, "PLAYER_2V2");
    m_opponent2v2 = find(root, "OPPONENT_2V2");
}

// Hides both sides and forgets the crowns and flashes of the last battle. Call it before start,
// which reads the shown flags and sets the crown counts again.
void IngameHud::reset()
{
    for (HudSide& s : m_sides) {
        show(s.health, false);
        show(s.scoreBase, false);
        for (HudSide::Crown& c : s.crowns) {
            show(c.node, false);
            c.flags = 0;
            c.progress = c.hold = c.spin = 0.0f;
        }
        s.crownCooldown = 0.0f;
        // These flags say whether start may show the node, not whether it is visible now. Setting
        // them to 1 undoes an earlier hideHealthBar or hideScoreBases.
        s.healthShown = 1;
        s.scoreBaseShown = 1;
    }
    m_unitFlash.clear();
    m_flash[0] = m_flash[1] = 0.0f;
    m_crownSounds = 0;
    ownCrowns = opponentCrowns = 0;
}

void IngameHud::setSegment(HudSide& s, int32_t index, float fraction, float value)
{
    HudSide::Segment& seg = s.segments[index];
    show(seg.node, true);
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (seg.bar != nullptr) {
        // x moves by half of the lost width, away from the field's middle, so a node placed by its
        // centre keeps its outer edge still. A bar 100 wide at fraction 0.4 becomes 40 wide and
        // shifts 30 to the left on side 0, or 30 to the right on side 1.
        seg.bar->w = s.barSize[0] * fraction;
        seg.bar->x = seg.barX + (s.barSize[0] - seg.bar->w) * (&s == &m_sides[0] ? -0.5f : 0.5f);
    }
    // Counters show a tenth of the health, rounded up, so any health left reads as at least 1: a
    // value of 95 shows 10 and a value of 1 shows 1.
    setText(seg.counter, formatGroupedNumber(static_cast<int32_t>(std::ceil(value * 0.1f))));
}

// Splits a team's health over three equal segments: those below the topmost filled one are full,
// the topmost shows the rest, and those above are hidden. With a maximum of 3000 and 2500 left,
// segments 0 and 1 show 100 each and segment 2 is half full and shows 50. It also starts the
// damage flash by comparing with the previous call's health.
void IngameHud::showSegments(HudSide& s, int32_t team, const Match& match, bool initial)
{
    const MatchTeam& t = match.teams[team & 1];
    // Health is fixed point with 12 fraction bits; from here on whole units are used.
    const int32_t health = t.health >> 12;
    const int32_t share = (t.maxHealth / 3) >> 12;
    const int32_t record = &s == &m_sides[0] ? 0 : 1;
    // The damage flash: a drop flashes fully, a rise briefly.
    const float value = static_cast<float>(health);
    // The initial call only records the value, so setting up a damaged team does not flash. A rise
    // starts its weak flash only when none is running, so healing cannot cut a damage flash short.
    if (!initial && value != s.lastValue) {
        if (value < s.lastValue) {
            m_flash[record] = 1.0f;
        } else if (m_flash[record] == 0.0f) {
            m_flash[record] = 0.2f;
        }
    }
    s.lastValue = value;
    if (share <= 0) {
        // No maximum: an empty bar rather than a division by zero.
        for (int k = 0; k < 3; ++k) {
            show(s.segments[k].node, k == 0);
        }
        setSegment(s, 0, 0.0f, 0.0f);
        return;
    }
    // Less than one whole unit counts as destroyed and hides the whole bar. The test follows the
    // zero-share case, so a team without a maximum keeps its empty bar.
    if (health < 1) {
        show(s.health, false);
        show(s.bgCrit, false);
        show(s.barCrit, false);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        show(s.segments[k].node, false);
    }
    // The comparisons are strict, so an exact multiple fills the lower segment rather than opening
    // an empty one: 2000 with a share of 1000 gives top 1 and a rest of 1000.
    int top = health > 2 * share ? 2 : health > share ? 1 : 0;
    for (int k = 0; k < top; ++k) {
        setSegment(s, k, 1.0f, static_cast<float>(share));
    }
    // The share is rounded down, so at full health the rest can slightly exceed it: a maximum of
    // 1000 gives shares of 333 and a rest of 334. setSegment clamps the fraction, while the
    // counter uses the true rest.
    const int32_t rest = health - top * share;
    setSegment(s, top, static_cast<float>(rest) / static_cast<float>(share), static_cast<float>(rest));
}

// Prepares both sides, the panels and the slide-in animations for a match. The match is kept by
// pointer, so it must stay alive until leave or unload clears it.
void IngameHud::start(const Match& match, bool mirrored, bool withAnimation, float delay)
{
    m_renderer.match = &match;
    m_localSide = match.localPlayer >= 0 ? (match.localPlayer & 1) : 0;
    for (int i = 0; i < 2; ++i) {
        HudSide& s = m_sides[i];
        // The exclusive or turns a record index into a team: with local side 1, record 0 is team 1
        // and record 1 is team 0.
        const int32_t team = m_localSide ^ i;
        // Without an animated start the bars are put back to full size, colour and position here,
        // since an earlier battle may have left them shrunk or hidden.
        if (!withAnimation) {
            for (HudSide::Segment& seg : s.segments) {
                show(seg.node, true);
                show(seg.bar, true);
                show(seg.counter, true);
                if (seg.bar != nullptr) {
                    seg.bar->x = seg.barX;
                    seg.bar->w = s.barSize[0];
                    seg.bar->h = s.barSize[1];
                    setColour(seg.bar, s.baseColour[0], s.baseColour[1], s.baseColour[2], s.baseColour[3]);
                }
            }
            if (s.barCrit != nullptr) {
                s.barCrit->w = 0.0f;
            }
            show(s.barCrit, true);
            show(s.bgCrit, true);
        }
        const MatchTeam& t = match.teams[team];
        const int32_t share = t.maxHealth / 3;
        s.lastValue = static_cast<float>(share >> 12);
        for (HudSide::Segment& seg : s.segments) {
            setText(seg.counter, formatGroupedNumber((share >> 12) / 10));
            setColour(seg.node, s.groundColour[0], s.groundColour[1], s.groundColour[2], s.groundColour[3]);
        }
        // Must come before showSegments, which hides the node again when the team has no health
        // left.
        show(s.health, s.healthShown != 0);
        showSegments(s, team, match, true);
        s.crownCooldown = 0.0f;
    }
    // Kept so that followFraming can place the bars again under the same conditions. Both must be
    // set before placeHealthBars runs.
    m_mirrored = mirrored;
    m_animatedStart = withAnimation;
    placeHealthBars();
    // Crowns already earned (a reconnect) show as counted, without flights.
    ownCrowns = match.teams[m_localSide].score;
    opponentCrowns = match.teams[m_localSide ^ 1].score;
    // Each score base counts the crowns taken from its own side, so the local side's base shows
    // the opponent's crowns.
    setText(m_sides[0].crownText, formatGroupedNumber(opponentCrowns));
    setText(m_sides[1].crownText, formatGroupedNumber(ownCrowns));
    for (int i = 0; i < 2; ++i) {
        HudSide& s = m_sides[i];
        show(s.scoreBase, s.scoreBaseShown != 0);
        const int32_t earned = match.teams[m_localSide ^ i ^ 1].score;
        for (int k = 0; k < 3; ++k) {
            HudSide::Crown& c = s.crowns[k];
            c.progress = c.hold = c.spin = 0.0f;
            // Settled crowns carry every flag, so updateCrowns neither counts nor flies them
            // again. With a score of 2, crowns 0 and 1 are settled and crown 2 can still be
            // launched.
            c.flags = k < earned ? (HudSide::Earned | HudSide::Launched | HudSide::Finished | HudSide::Counted |
                                    HudSide::TextSet)
                                 : 0;
            show(c.node, false);
        }
    }
    // The single and the four-player panels exclude each other, and the player's own single panel
    // appears only in mode 3. Both own-side panels stay out of the animation list below and simply
    // appear.
    const bool fourPlayers = match.settings.playerCount == 4;
    show(m_opponentData, !fourPlayers);
    show(m_playerData, !fourPlayers && match.mode == 3);
    show(m_player2v2, fourPlayers);
    show(m_opponent2v2, fourPlayers);
    if (f::UIAnimList* list = uiAnimList()) {
        list->add(m_sides[0].scoreBase, f::UIAnimList::SlideTop, true, 0.0f);
        list->add(m_sides[1].scoreBase, f::UIAnimList::SlideTop, true, 0.0f);
        list->add(m_sides[0].health, f::UIAnimList::SlideLeft, true, 0.0f);
        list->add(m_sides[1].health, f::UIAnimList::SlideRight, true, 0.0f);
        list->add(m_opponentData, f::UIAnimList::SlideBottom, true, 0.0f);
        list->add(m_opponent2v2, f::UIAnimList::SlideBottom, true, 0.0f);
        for (f::UINode* n : {m_sides[0].scoreBase, m_sides[1].scoreBase, m_sides[0].health, m_sides[1].health}) {
            list->play(n, true, delay);
        }
        // The opponent's panel gets a delay one smaller than the bars and score bases.
        list->play(fourPlayers ? m_opponent2v2 : m_opponentData, true, delay - 1.0f);
    }
    hudSound(54, 1.0f);
}

// Updates one side's bars each time its health node is drawn. The smoothing and the flash advance
// by a fixed step per drawing, not by elapsed time, so their speed follows the drawing rate.
void IngameHud::renderHealth(const Match& match, int32_t record)
{
    HudSide& s = m_sides[record & 1];
    const int32_t team = m_localSide ^ (record & 1);
    const MatchTeam& t = match.teams[team];
    const bool shown = isTowerHealthShown(t, match);
    float fraction = 0.0f;
    if (shown) {
        fraction = getTowerHealthShownFraction(t, match);
    } else {
        // While the tower health is not shown, the critical bar shows heat instead, full at 40% of
        // a third of the maximum. For a raw maximum of 30000 the scale is 4000, so a heat of 1000
        // fills a quarter. A zero scale gives an empty bar.
        const int32_t scale = (t.maxHealth / 3) * 4 / 10;
        fraction = scale != 0 ? static_cast<float>(t.heat) / static_cast<float>(scale) : 0.0f;
    }
    // Moves a quarter of the way to the target per drawing: from 0 towards 100 it goes 25, 43.75
    // and so on. Widths up to 4.5 are hidden, so no sliver remains while it shrinks.
    s.critWidth = 0.75f * s.critWidth + 0.25f * s.fullCritWidth * std::clamp(fraction, 0.0f, 1.0f);
    show(s.barCrit, s.critWidth > 4.5f);
    if (s.barCrit != nullptr) {
        s.barCrit->w = s.critWidth;
        // The bar empties towards the field's middle.
        s.barCrit->x = s.critX + (s.fullCritWidth - s.critWidth) * (record == 0 ? -0.5f : 0.5f);
    }
    // Side 0 uses frames 258 and 259, side 1 uses 256 and 257; the odd one of each pair is for
    // heat.
    setFrame(s.bgCrit, 0x100 + (record == 0 ? 2 : 0) + (shown ? 0 : 1));
    const float pulse = shown ? criticalPulse(match.tick - t.heatTick) : 0.0f;
    setAdditive(s.bgCrit, pulse);
    setAdditive(s.barCrit, pulse);
    showSegments(s, team, match, false);
    // showSegments has just raised the flash if health changed, so a full flash is first drawn at
    // 0.96 and is gone after 25 drawings.
    float& flash = m_flash[record & 1];
    flash = std::max(flash - 0.04f, 0.0f);
    // The flash lightens the bar a little, never so far that its white
    // counter stops reading (an additive flash turned it white on white).
    const float lift = kHealthFlashLift * flash;
    for (HudSide::Segment& seg : s.segments) {
        // Each channel moves towards white by the lift, so a channel of 0.5 reaches at most 0.53.
        // Mixing from the stored base colour keeps the change from building up between drawings.
        setColour(seg.bar, s.baseColour[0] + (1.0f - s.baseColour[0]) * lift,
                  s.baseColour[1] + (1.0f - s.baseColour[1]) * lift, s.baseColour[2] + (1.0f - s.baseColour[2]) * lift,
                  s.baseColour[3]);
    }
}

void IngameHud::RendererHealthTower::render(f::UINode* node, f::Matrix4&, const float[4])
{
    // The pointer is null before start and after leave or unload; a node drawn then leaves its
    // bars as they are.
    if (match != nullptr && node != nullptr) {
        m_hud->renderHealth(*match, node->nameHash == 501u ? 1 : 0);
    }
}

void IngameHud::followFraming() { placeHealthBars(); }

// Projects each castle front into UI coordinates, stores it as the side's anchor and hangs the
// health bar from it. updateCrowns also launches crowns from that anchor. Side 0 takes the left
// castle unless the view is mirrored.
void IngameHud::placeHealthBars()
{
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    const bool mirrored = m_mirrored;
    const bool withAnimation = m_animatedStart;
    for (int i = 0; i < 2; ++i) {
        HudSide& s = m_sides[i];
        // The side's anchor: its castle front projected to the screen.
        const bool left = (i == 0) != mirrored;
        // Where the camera's framing puts it, drawn frames or not.
        const float point[3] = {left ? -14.982391f : 14.982346f, -7.44675f, 0.0f};
        // The start value lies off screen, so a projection that writes nothing fails the test
        // below and the bar is not moved.
        float sx = -1.0f;
        float sy = -1.0f;
        projectWithBattleCamera(point, sx, sy);
        s.anchor[0] = sx * screen.uiScale;
        s.anchor[1] = sy * screen.uiScale;
        // Flips the anchor about the screen's middle: on a width of 1000, an x of 200 becomes 800.
        if (mirrored && withAnimation) {
            s.anchor[0] = screen.uiWidth - s.anchor[0];
        }
        // If the point is not finite or falls outside the screen, the bar keeps its earlier place,
        // though the anchor is still stored.
        const bool onScreen = std::isfinite(s.anchor[0]) && std::isfinite(s.anchor[1]) && s.anchor[0] > 0.0f &&
                              s.anchor[0] < screen.uiWidth && s.anchor[1] > 0.0f && s.anchor[1] < screen.uiHeight;
        if (onScreen) {
            placeAt(s.health, s.anchor[0] + (i == 0 ? -30.0f : 30.0f), s.anchor[1] + 70.0f - m_bottomInset);
        }
    }
}

// Steps each earned crown through its flight: a short wait at the anchor, a glide to the screen's
// middle, a pause there, a fast run to the score base, then a shrinking pulse of the base's icon.
// progress runs 0 to 0.6 for the glide, to 1 for the run and to 2 for the pulse, while hold times
// the wait and the pause. The flags make each transition happen once.
void IngameHud::updateCrowns(const Match& match, float dt)
{
    // All crown timers run at 0.8 of dt, so a step of 1 in progress takes 1.25 in dt's unit.
    const float x = 0.8f * dt;
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    for (int team = 0; team < 2; ++team) {
        const int32_t score = std::clamp(match.teams[team].score, 0, 3);
        // The crowns a team earns sit on the record of the other team.
        HudSide& s = m_sides[m_localSide ^ team ^ 1];
        const int32_t record = &s == &m_sides[0] ? 0 : 1;
        for (int k = 0; k < 3; ++k) {
            HudSide::Crown& c = s.crowns[k];
            // Earned is only ever added here, so a falling score does not take a crown back.
            if (k < score) {
                c.flags |= HudSide::Earned;
            }
            if ((c.flags & HudSide::Earned) == 0) {
                continue;
            }
            // Counting happens when the crown is earned, not when it lands, so the totals are
            // right even if the battle ends during a flight.
            if ((c.flags & HudSide::Counted) == 0) {
                c.flags |= HudSide::Counted;
                (team == m_localSide ? ownCrowns : opponentCrowns) += 1;
            }
            if ((c.flags & HudSide::Launched) == 0) {
                // Crowns of one side leave one after another. If two are earned at once, the
                // second stays unlaunched until the cooldown runs out and is tried again on each
                // update.
                if (s.crownCooldown > 0.0f) {
                    continue;
                }
                c.flags |= HudSide::Launched;
                c.start[0] = s.anchor[0];
                c.start[1] = s.anchor[1];
                c.hold = c.progress = c.spin = 0.0f;
                s.crownCooldown = 0.5f;
                show(c.node, true);
            }
            if ((c.flags & HudSide::Finished) != 0) {
                continue;
            }
            // hold is zero only on the first step of a flight, so this sound marks the launch.
            if (c.hold == 0.0f && s.scoreBaseShown != 0) {
                hudSound(196, 1.0f);
                ++m_crownSounds;
            }
            c.hold += x;
            if (c.hold > 0.1f) {
                c.progress += x;
            }
            c.spin += dt;
            const float baseY = s.scoreBase != nullptr ? s.scoreBase->getWorldPosition().y : 0.0f;
            const float baseX = s.scoreBase != nullptr ? s.scoreBase->x : 0.0f;
            // The stopping point is the middle of the screen's width, halfway in height between
            // the start and the score base.
            const float centre[2] = {screen.uiWidth * 0.5f, (c.start[1] + baseY) * 0.5f};
            float p = c.progress;
            if (p <= 0.6f) {
                // Holding this just above 0.1 lets progress run on through the glide while leaving
                // the pause, from 0.1 to 0.5, still to be counted.
                if (c.hold > 0.1f) {
                    c.hold = 0.1f + 1e-6f;
                }
                const float e = hudEaseInOutQuad(p * 1.6666666f);
                if (c.node != nullptr) {
                    c.node->x = c.start[0] + (centre[0] - c.start[0]) * e;
                    c.node->y = c.start[1] + (centre[1] - c.start[1]) * e;
                }
            } else if (p <= 1.0f) {
                // The pause: progress is pinned just past 0.6 until hold has grown beyond 0.5,
                // which takes 0.4 / 0.8 = 0.5 in dt's unit.
                if (c.hold <= 0.5f) {
                    c.progress = p = 0.6f + 1e-6f;
                }
                // Maps 0.6 to 1 onto 0 to 1. At 0.8 the crown has covered only about 3% of the
                // way, so nearly all of the motion falls at the end.
                const float e = hudEaseInExpo((p - 0.6f) * 2.5f);
                if (c.node != nullptr) {
                    c.node->x = centre[0] + (screen.uiWidth * 0.5f + baseX - centre[0]) * e;
                    c.node->y = centre[1] + (baseY - centre[1]) * e;
                }
            }
            if (c.node != nullptr && p <= 1.0f) {
                // The crown grows from 0.5 to 1.5 on its way and spins faster the longer it flies,
                // in opposite directions on the two sides.
                c.node->scale = 0.5f + std::clamp(p, 0.0f, 1.0f);
                c.node->rotation += dt * (c.spin + 12.0f) * (record == 0 ? -1.0f : 1.0f);
            }
            if (p > 1.0f) {
                show(c.node, false);
                // f falls from 1 to 0 during the pulse, so the icon starts at the landed crown's
                // scale of 1.5 and returns to 1.
                const float f = std::max(2.0f - p, 0.0f);
                if (s.crownIcon != nullptr) {
                    s.crownIcon->scale = (f + 2.0f) * 0.5f;
                }
                if ((c.flags & HudSide::TextSet) == 0) {
                    c.flags |= HudSide::TextSet;
                    // The text comes from the crown's index, not the score, so the base counts up
                    // with each landing even when several crowns were earned together.
                    setText(s.crownText, std::to_string(k + 1));
                    if (s.scoreBaseShown != 0) {
                        hudSound(196, record == m_localSide ? 0.2f : 0.1f);
                        ++m_crownSounds;
                    }
                }
                if (p > 2.0f) {
                    c.flags |= HudSide::Finished;
                    if (s.crownIcon != nullptr) {
                        s.crownIcon->scale = 1.0f;
                    }
                }
            }
        }
        s.crownCooldown = std::max(s.crownCooldown - x, 0.0f);
    }
}

void IngameHud::update(const Match& match, float dt)
{
    m_renderer.match = &match;
    updateCrowns(match, dt);
}

// Slides the HUD out but keeps the match pointer, so bars drawn on the way out still update.
void IngameHud::hide()
{
    if (f::UIAnimList* list = uiAnimList()) {
        // The players' panels go too: left up, they sat over the results'
        // buttons.
        for (f::UINode* n : {m_sides[0].scoreBase, m_sides[1].scoreBase, m_sides[0].health, m_sides[1].health,
                             m_opponentData, m_opponent2v2}) {
            if (n != nullptr) {
                list->play(n, false, 0.0f);
            }
        }
    }
    // start never adds this panel to the animation list, so it is hidden directly.
    show(m_playerData, false);
}

void IngameHud::leave()
{
    // Cleared first, so a health node drawn from now on no longer touches the match. The nodes
    // stay bound, and start may be called again without another bind.
    m_renderer.match = nullptr;
    if (f::UIAnimList* list = uiAnimList()) {
        for (f::UINode* n : {m_sides[0].scoreBase, m_sides[1].scoreBase, m_sides[0].health, m_sides[1].health,
                             m_opponentData, m_opponent2v2}) {
            list->remove(n, true);
        }
    }
}

// Drops every pointer into the layout, so it belongs before the layout is freed; bind must run
// again before the next start.
void IngameHud::unload()
{
    m_renderer.match = nullptr;
    for (HudSide& s : m_sides) {
        s = HudSide{};
    }
    m_playerData = m_opponentData = m_player2v2 = m_opponent2v2 = nullptr;
    m_root = nullptr;
}

void IngameHud::hideScoreBases()
{
    for (HudSide& s : m_sides) {
        show(s.scoreBase, false);
        // Besides keeping start from showing the bases, this silences the crown sounds in
        // updateCrowns until reset or bind restores it.
        s.scoreBaseShown = 0;
    }
}

void IngameHud::hideHealthBar(int32_t side)
{
    HudSide& s = m_sides[side & 1];
    show(s.health, false);
    s.healthShown = 0;
}

// Fills a panel's three entries: name with level, clan with icon, and score. Empty names and clans
// get stock texts, and levels are stored from zero, so 1 is added. Hiding the level also hides the
// score and moves the name entry to hiddenX.
void IngameHud::fillPanel(f::UINode* panel, const std::string& name, const std::string& clan, int32_t score,
                          int32_t level, int32_t badge, bool showLevel, float hiddenX)
{
    f::UINode* entries[3] = {find(panel, "NODE0"), find(panel, "NODE1"), find(panel, "NODE2")};
    setText(find(entries[0], "TEXT"), name.empty() ? hudText(903) : name);
    f::UINode* icon0 = find(entries[0], "ICON");
    setText(find(icon0, "LEVELTXT"), std::to_string(level + 1));
    setText(find(entries[1], "TEXT"), clan.empty() ? hudText(757) : clan);
    f::UINode* icon1 = find(entries[1], "ICON");
    // The layout's clan icon; the badge number only says there is a clan.
    show(icon1, badge >= 0);
    setText(find(entries[2], "TEXT"), score > 0 ? formatGroupedNumber(score) : "0");
    show(find(icon0, "LEVELTXT"), showLevel);
    show(icon0, showLevel);
    show(entries[2], showLevel);
    if (!showLevel && entries[0] != nullptr) {
        entries[0]->x = hiddenX;
    }
}

void IngameHud::updateLevelTexts(const Match& match, bool levelEqualised)
{
    const int32_t local = match.localPlayer >= 0 ? match.localPlayer : 0;
    const MatchPlayer& own = match.players[local & 3];
    const MatchPlayer& other = match.players[(local ^ 1) & 3];
    // A player still without a name is "You" (before the tutorial ends), never the opponent's word.
    const std::string ownName =
        own.display.name.empty() ? hudText(flowServices().tutorialComplete() ? 903 : 565) : own.display.name;
    fillPanel(m_playerData, ownName, own.display.clanName, own.rating, own.level, -1, !levelEqualised, -15.0f);
    const int32_t profile = match.aiProfile;
    const bool computer = match.mode == 2;
    // In mode 2 the opponent shows a score of 0 and no clan icon. An AI profile above 0 hides the
    // level and score as well.
    fillPanel(m_opponentData, other.display.name, other.display.clanName, computer ? 0 : other.rating, other.level,
              computer ? -1 : other.display.values[0], !levelEqualised && profile <= 0, 15.0f);
}

void IngameHud::updateLevelTexts2v2(const Match& match, bool levelEqualised)
{
    const int32_t local = match.localPlayer >= 0 ? match.localPlayer : 0;
    // Teammates are two apart, so the parity of a player's index gives the side. With local player
    // 1, own is {1, 3} and others is {2, 0}.
    const int32_t own[2] = {local & 3, (local + 2) & 3};
    const int32_t others[2] = {(local + 1) & 3, (local + 3) & 3};
    for (int panel = 0; panel < 2; ++panel) {
        f::UINode* root = panel == 0 ? m_player2v2 : m_opponent2v2;
        const int32_t* players = panel == 0 ? own : others;
        for (int k = 0; k < 2; ++k) {
            const MatchPlayer& p = match.players[players[k]];
            char name[16];
            // Names and clans alternate: the first player uses NODE0 and NODE1, the second NODE2
            // and NODE3.
            std::snprintf(name, sizeof name, "NODE%d", k * 2);
            f::UINode* nameEntry = find(root, name);
            std::snprintf(name, sizeof name, "NODE%d", k * 2 + 1);
            f::UINode* clanEntry = find(root, name);
            setText(find(nameEntry, "TEXT"), p.display.name.empty() ? hudText(903) : p.display.name);
            setText(find(clanEntry, "TEXT"), p.display.clanName.empty() ? hudText(757) : p.display.clanName);
            f::UINode* level = find(nameEntry, "LEVEL");
            setText(level, std::to_string(p.level + 1));
            show(level, !levelEqualised && match.aiProfile <= 0);
        }
    }
}

float IngameHud::unitFlash(const GameObject* unit)
{
    // A drop of health since the last drawing flashes the bar; it fades by
    // 0.04 a drawing. Kept here: the battle's own objects stay untouched.
    auto it = std::find_if(m_unitFlash.begin(), m_unitFlash.end(), [unit](const UnitFlash& f) { return f.unit == unit; });
    // A unit seen for the first time only records its health, so one that appears already hurt
    // does not flash.
    if (it == m_unitFlash.end()) {
        m_unitFlash.push_back(UnitFlash{unit, unit->health, 0.0f});
        return 0.0f;
    }
    // The fade below runs in the same call, so a hit first returns 0.96. Calling this twice for
    // one unit in a drawing would double the fade.
    if (unit->health < it->health) {
        it->flash = 1.0f;
    }
    it->health = unit->health;
    if (it->flash > 0.0f) {
        it->flash = std::max(it->flash - 0.04f, 0.0f);
    }
    return it->flash;
}

namespace {

// A launch's ghost: a unit of the side at full health, drawn as a preview.
IngameHud::OverlaySource previewSource(int32_t unitType, int32_t level, int32_t side, float scale, const float at[3])
{
    // There is no unit and the health is 0; the preview flag keeps the bar from being drawn from
    // it. The position is only pointed to, so the caller's array must outlive the source.
    return IngameHud::OverlaySource{nullptr, unitType, level, side, 0u, 0u, 0, scale, at, true};
}

}  // namespace

float fieldEdgePull(float distance)
{
    // Both branches give 1 at a distance of 1, and 0 stays 0, so the overlay does not jump. A
    // distance of 4 becomes 2.
    return distance < 1.0f ? std::pow(distance, (2.0f - distance) * 0.5f) : std::sqrt(distance);
}

void IngameHud::pullTowardsField(const Match& match, float anchor[3]) const
{
    // The world's x bounds (16.16 words of its settings; +-15.5 without a
    // world); the pull starts one unit past them.
    const auto bound = [&match](int word, int32_t fallback) {
        const int32_t raw = match.world != nullptr ? static_cast<int32_t>(match.world->settings().words[word]) : fallback;
        return static_cast<float>(raw) / 65536.0f;
    };
    const float lo = bound(14, -1015808) - 1.0f;
    const float hi = bound(15, 1015808) + 1.0f;
    // With the default bounds the pull begins at -16.5, so a unit at -20.5 is 4 past it and shows
    // at -18.5.
    if (anchor[0] < lo) {
        anchor[0] = lo - fieldEdgePull(lo - anchor[0]);
    } else if (anchor[0] > hi) {
        anchor[0] = hi + fieldEdgePull(anchor[0] - hi);
    }
    // The ground height is taken at the pulled x, where the overlay will be, so the pull has to
    // come first.
    const int32_t x = static_cast<int32_t>(std::lround(anchor[0] * 65536.0f));
    anchor[1] = std::max(anchor[1], static_cast<float>(match.groundHeightAt(x)) / 65536.0f);
}

// Turns a unit or preview into an overlay, copying the position so the result does not depend on
// the source. A match unit has no name here, so one limited to its name returns false.
bool IngameHud::fillOverlay(const Match& match, const OverlaySource& u, UnitOverlay& o) const
{
    const int32_t unitType = u.unitType;
    const int32_t level = u.level;
    const bool preview = u.preview;
    // Rejects types outside the table before any configuration lookup uses them as an index; type
    // 28 gets no overlay at all.
    if (unitType == 28 || unitType < 0 || unitType >= BattleConfig::UNIT_COUNT) {
        return false;
    }
    const int32_t localSide = match.localPlayer >= 0 ? (match.localPlayer & 1) : 0;
    const UnitConfig& config = BattleConfig::getUnit(unitType);
    const float raise = 0.8f * u.scale + config.m_uiHealthBarOffset;
    const bool own = u.side == localSide;
    const bool neutral = u.side == -1;
    if (preview && own) {
        o.name = Localization::getText(config.m_name.c_str());
    }
    if ((u.drawFlags & 0x800u) != 0 || unitType == 63 || u.side < -1) {
        // The name alone.
        o.nameOnly = true;
    }
    o.unit = u.unit;
    o.preview = preview;
    std::copy(u.position, u.position + 3, o.anchor);
    if (!preview && (u.stateFlags & 0x200u) == 0) {
        pullTowardsField(match, o.anchor);
    }
    // Added after the pull, so the ground limit applies to the unit's own height and the overlay
    // still sits above it.
    o.anchor[1] += raise;
    o.anchor[2] += 0.001f;
    const int32_t maximum = BattleConfig::getUnitLevelStats(unitType, level).m_health;
    // A match unit at exactly its level's maximum shows no bar. At 300 of 1200 the fill is 0.25,
    // and health above the maximum is drawn as a full bar.
    o.bar = !preview && (u.drawFlags & 0x200u) == 0 && u.health != maximum;
    o.fill = maximum > 0 ? std::clamp(static_cast<float>(u.health) / static_cast<float>(maximum), 0.0f, 1.0f) : 0.0f;
    o.fillFrame = neutral ? 430 : own ? 429 : 428;
    o.frameFrame = neutral ? 398 : own ? 396 : 397;
    o.badgeFrame = neutral ? 434 : own ? 435 : 433;
    o.digitFrame = hudLevelDigitFrame(level);
    o.mirrored = localSide == 1;
    return !o.nameOnly || !o.name.empty();
}

void IngameHud::addPreviewOverlays(const Match& match)
{
    if (match.localPlayer < 0) {
        return;
    }
    const int32_t local = match.localPlayer;
    const SlingController& sling = slingController();
    // The local player's decided launches, each a ghost flying to its drop;
    // the band's pouch follows the ghost while the launch drives it.
    for (const LaunchPreview& p : launchPreviews()) {
        const GameObject* prototype = prototypeCatalogue().unitPrototype(p.unitType);
        // Needs the prototype for its scale. The launch ghost requires that the launch drives the
        // band, and the waiting unit below requires the opposite, so the two do not appear
        // together.
        if (p.player != local || prototype == nullptr || !launchPreviewDrivesBand(local)) {
            continue;
        }
        const float size = prototype->initialTransform.scale[0];
        // Offsets the ghost from the pouch by its size: at 0.6 the shift is 0.2, to the left for
        // even players and to the right for odd ones; at 1 there is none. The resting unit below
        // uses the same offset.
        const float shift = 0.5f - size * 0.5f;
        const float* pouch = sling.pose(local).pouch;
        const float at[3] = {(local & 1) == 0 ? pouch[0] - shift : pouch[0] + shift, pouch[1], 0.0f};
        UnitOverlay o;
        if (fillOverlay(match, previewSource(p.unitType, p.level, local & 1, size, at), o)) {
            m_overlays.push_back(std::move(o));
        }
    }
    // The unit waiting in the local sling.
    const GameObject* held = sling.selectedUnit();
    const MatchPlayer& player = match.players[local & 3];
    if (held == nullptr || launchPreviewDrivesBand(local)) {
        return;
    }
    const int32_t unitType = held->unitType;
    float at[3] = {0.0f, 0.0f, 0.0f};
    // During a real pull the unit sits at the drag start less the stretch; otherwise it rests in
    // the pouch.
    if (sling.isActive() && !sling.isShortPull()) {
        float start[2];
        sling.getDragStart(start);
        at[0] = start[0] - sling.stretch()[0];
        at[1] = start[1] - sling.stretch()[1];
    } else {
        const float f = (local & 1) == 0 ? 1.0f : -1.0f;
        const float* pouch = sling.pose(local).pouch;
        at[0] = pouch[0] + f * (held->transform.scale[0] * 0.5f - 0.5f);
        at[1] = pouch[1];
    }
    UnitOverlay o;
    if (fillOverlay(match, previewSource(unitType, player.getCardLevel(unitType), local & 1, held->transform.scale[0], at),
                    o)) {
        m_overlays.push_back(std::move(o));
    }
}

// Rebuilds the list for one drawing. The returned reference is to the member list, so its contents
// last only until the next call.
const std::vector<UnitOverlay>& IngameHud::drawUnitOverlays(const Match& match)
{
    m_overlays.clear();
    // Without a unit list nothing is handed to the drawer, and the stored flashes are kept.
    if (match.units == nullptr) {
        return m_overlays;
    }
    for (const GameObject* u : match.units->units()) {
        if (u == nullptr) {
            continue;
        }
        const OverlaySource source{u,         u->unitType,           u->level,
                                   u->side,   u->levelFlags,         u->flags,
                                   u->health, u->transform.scale[0], u->transform.position,
                                   false};
        UnitOverlay o;
        if (!fillOverlay(match, source, o) || o.nameOnly) {
            continue;
        }
        o.flash = unitFlash(u);
        m_overlays.push_back(std::move(o));
    }
    // Units gone from the match leave their flash behind.
    std::erase_if(m_unitFlash, [&](const UnitFlash& f) {
        return std::none_of(m_overlays.begin(), m_overlays.end(), [&](const UnitOverlay& o) { return o.unit == f.unit; });
    });
    addPreviewOverlays(match);
    if (g_hudOverlayDrawer != nullptr) {
        g_hudOverlayDrawer(m_overlays);
    }
    return m_overlays;
}

}  // namespace kv
