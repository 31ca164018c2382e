/*
 * Runs the overlay at the start of a battle, in which two banners and two leader packs slide in,
 * wait and slide out. One timer and one direction flag, shared by the whole process, describe the
 * slide, and both renderers and the state compute positions from them. The state's update advances
 * the timer, moves the packs, turns the slide round at a fixed tick and finally pops the overlay,
 * while the banners are moved as they are drawn. Load must come before enter, which records where
 * the packs rest before parking them outside. setupFlags then builds the cloths and restarts the
 * slide.
 */
#include "app/flow/StateGamePreMatch.h"

#include <algorithm>

#include "app/flow/FlowServices.h"
#include "app/flow/FlowUi.h"
#include "app/states/StateRegistry.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/state/StateMachine.h"

namespace kv {

namespace {

constexpr int32_t kPreMatchSoundFlagsIn = 52;
constexpr int32_t kPreMatchSoundStart = 36;
constexpr int32_t kPreMatchSoundFlagsOut = 53;
// The tags are 0 and 1 for banners, 2 and 3 for packs. The lowest bit is the side, and anything
// from 2 up is a pack, which is how render() tells them apart.
constexpr uint64_t kPreMatchTagBanner0 = 0;
constexpr uint64_t kPreMatchTagPack0 = RendererFlagPreMatch::TagPack0;
constexpr uint64_t kPreMatchTagPack1 = 3;

PreMatchClothFactory g_preMatchClothFactory = nullptr;
// These slots own the cloths. They are outside the renderers, so cloth(0) gives the same object
// whichever renderer asks.
std::unique_ptr<PreMatchCloth> g_preMatchCloths[2];
// Advanced once a frame by the state. If each renderer advanced it, the slide would run at double
// speed.
float g_preMatchFlagTimer = 0.0f;
bool g_preMatchSlidingIn = false;

// Returns 0 when the pack or its pole is missing, which makes the parked position of the left pack
// 0 as well.
float preMatchPoleWidth(const f::UINode* pack)
{
    const f::UINode* pole = pack != nullptr ? pack->findChild("POLENODE", false) : nullptr;
    return pole != nullptr ? pole->w : 0.0f;
}

}  // namespace

void setPreMatchClothFactory(PreMatchClothFactory factory) { g_preMatchClothFactory = factory; }

// ---- renderer ---------------------------------------------------------------

PreMatchCloth* RendererFlagPreMatch::cloth(int32_t side) { return g_preMatchCloths[side & 1].get(); }

// The old cloth is dropped first, so a missing factory or a null result leaves the slot empty
// instead of keeping a flag from an earlier match. The slot takes ownership of what the factory
// returns.
void RendererFlagPreMatch::buildCloth(int32_t side)
{
    g_preMatchCloths[side & 1].reset();
    if (g_preMatchClothFactory == nullptr) {
        return;
    }
    PreMatchCloth* cloth = g_preMatchClothFactory();
    if (cloth == nullptr) {
        return;
    }
    cloth->build(10, 7, 10.5f, 10.0f, BannerOut[side & 1], -3.4f, side & 1);
    g_preMatchCloths[side & 1].reset(cloth);
}

void RendererFlagPreMatch::releaseCloths()
{
    g_preMatchCloths[0].reset();
    g_preMatchCloths[1].reset();
}

float& RendererFlagPreMatch::flagTimer() { return g_preMatchFlagTimer; }
bool& RendererFlagPreMatch::slidingIn() { return g_preMatchSlidingIn; }

float RendererFlagPreMatch::slide(float outX, float inX)
{
    // Doubling the seconds makes the slide last 0.5 s. For banner 0 (out -29.6, in -9.6) at 0.25
    // s, t is 0.5: sliding in gives -29.6 + 20 * 0.5 = -19.6, sliding out gives -9.6 - 20 * 0.25 =
    // -14.6.
    const float t = std::clamp(g_preMatchFlagTimer * 2.0f, 0.0f, 1.0f);
    const float x = g_preMatchSlidingIn ? outX + (inX - outX) * t : inX + (outX - inX) * (t * t);
    // The left side has its outer end below the inner one and the right side above it, so the ends
    // are sorted before clamping. std::clamp needs its low bound not to exceed the high one.
    return std::clamp(x, std::min(outX, inX), std::max(outX, inX));
}

void RendererFlagPreMatch::rememberPackRest(int32_t side, float x)
{
    // Only the first call counts. On a later entry the pack may stand at a slid or parked
    // position, and taking that as the rest would make it slide to the wrong place.
    if (!m_packRestKnown[side & 1]) {
        m_packRestKnown[side & 1] = true;
        m_packRest[side & 1] = x;
    }
}

void RendererFlagPreMatch::render(f::UINode* node, f::Matrix4& matrix, const float*)
{
    // Banners only: the packs slide from the state's update, since a pack
    // parked off screen is culled and would never be drawn to move it.
    if (node == nullptr || node->userValue >= kPreMatchTagPack0) {
        return;
    }
    const int32_t side = static_cast<int32_t>(node->userValue & 1u);
    PreMatchCloth* flag = cloth(side);
    if (flag == nullptr) {
        return;
    }
    m_flagX = slide(BannerOut[side], BannerIn[side]);
    // The cloth gets its node and matrix before it draws, since stepAndDraw() receives only the x
    // position.
    flag->placeIn(*node, matrix);
    flag->stepAndDraw(m_flagX);
}

// A renderer knows the rest position of its own side only, so pack 0 must go to renderer 0 and
// pack 1 to renderer 1. With the wrong one the pack would slide to the default rest of 0.
void RendererFlagPreMatch::placePack(f::UINode* pack) const
{
    if (pack == nullptr) {
        return;
    }
    if (pack->userValue == kPreMatchTagPack0) {
        pack->x = slide(-0.5f * preMatchPoleWidth(pack), m_packRest[0]);
    } else if (pack->userValue == kPreMatchTagPack1) {
        pack->x = slide(RightPackOutX, m_packRest[1]);
    }
}

// ---- state ------------------------------------------------------------------

StateGamePreMatch::StateGamePreMatch()
{
    m_renderers[0] = std::make_unique<RendererFlagPreMatch>();
    m_renderers[1] = std::make_unique<RendererFlagPreMatch>();
}

StateGamePreMatch::~StateGamePreMatch()
{
    // The nodes point at the renderers, which are members and outlive this body, so the tree goes
    // first. The cloths follow, before the textures they were given.
    delete m_root;
    RendererFlagPreMatch::releaseCloths();
    releaseBannerTextures();
}

void StateGamePreMatch::releaseBannerTextures()
{
    for (f::TextureOffscreen*& texture : m_bannerTextures) {
        m_flagBanner.release(texture);
    }
}

void StateGamePreMatch::load()
{
    // The root is made once and kept over unload(), which removes only its children. The size is
    // set on each load because the screen metrics may have changed.
    if (m_root == nullptr) {
        m_root = flowui::makeScreenRoot();
        setRootNode(m_root);
    }
    m_root->w = f::g_screenMetrics.uiWidth;
    m_root->h = f::g_screenMetrics.uiHeight;
    flowui::loadLayout(m_root, "/ui/game/preMatch.txt");
    flowui::loadLayout(m_root, "/ui/game/emojis.txt");
    m_base = flowui::bind(m_root, "BASE");
    const char* bannerNames[2] = {"BANNER0", "BANNER1"};
    const char* packNames[2] = {"PACK_00", "PACK_01"};
    for (int32_t side = 0; side < 2; ++side) {
        m_banner[side] = flowui::bind(m_root, bannerNames[side]);
        m_pack[side] = flowui::bind(m_root, packNames[side]);
        if (m_banner[side] != nullptr) {
            m_banner[side]->userValue = kPreMatchTagBanner0 + static_cast<uint64_t>(side);
            m_banner[side]->setCustomRenderer(m_renderers[side].get());
        }
        if (m_pack[side] != nullptr) {
            m_pack[side]->userValue = kPreMatchTagPack0 + static_cast<uint64_t>(side);
            m_pack[side]->setCustomRenderer(m_renderers[side].get());
            f::UINode* pole = flowui::bind(m_pack[side], "POLENODE");
            for (const char* leader : {"LEADER", "LEADER2", "LEADER3"}) {
                flowui::bind(pole, leader);
            }
        }
    }
    m_emojiButton = flowui::bind(m_root, "BUTTON_EMOJI");
    m_emojis.load(m_root, Emojis::PreMatch);
    flowui::setVisible(flowui::bind(m_root, "TEMP"), false);
    flowui::setVisible(flowui::bind(m_root, "TEMP2"), false);
}

void StateGamePreMatch::unload()
{
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
    // These nodes were children of the root and are gone now. Clearing the pointers lets the null
    // tests in enter(), setupFlags() and placePack() skip them.
    m_base = m_emojiButton = nullptr;
    m_emojis.forgetParent();
    m_banner[0] = m_banner[1] = m_pack[0] = m_pack[1] = nullptr;
}

void StateGamePreMatch::enter(bool resumed)
{
    FlowServices& services = flowServices();
    services.reportActiveState("PreMatch");
    // Coming back from a state on top must not restart the slide, the tick count or the sounds.
    if (resumed) {
        return;
    }
    const FlowServices::BattleInfo info = services.battleInfo();
    for (int32_t side = 0; side < 2; ++side) {
        if (m_pack[side] != nullptr) {
            // Has to happen before the packs are parked below, or the parked position would be
            // stored as the rest.
            m_renderers[side]->rememberPackRest(side, m_pack[side]->x);
        }
    }
    if (m_pack[0] != nullptr) {
        // Half the pole's width to the left of zero: a pole 80 wide puts the pack at -40.
        // placePack() uses the same start, so the first frame does not jump.
        m_pack[0]->x = -0.5f * preMatchPoleWidth(m_pack[0]);
    }
    if (m_pack[1] != nullptr) {
        m_pack[1]->x = RendererFlagPreMatch::RightPackOutX;
    }
    m_closing = false;
    m_tick = 0;
    m_ownTime = 0.0f;
    RendererFlagPreMatch::slidingIn() = true;
    RendererFlagPreMatch::flagTimer() = 0.0f;
    // Flags are built only when aiProfile is 0 or less, and the flag sounds follow the same test
    // here and in update().
    if (info.aiProfile <= 0) {
        services.playSound(kPreMatchSoundFlagsIn);
    }
    m_startSoundPlayed = false;
    m_emojis.enter();
    // Against a profiled opponent or in a local battle nobody reads emojis.
    const bool emojis = !(info.aiProfile > 0 || info.mode == 2);
    m_emojis.setButtonVisible(emojis);
    m_emojis.animateButton(emojis, false);
    f::GfxCache::reloadTextureByName("/ui/menu.png");
    f::GfxCache::reloadTextureByName("/card/card.png");
}

void StateGamePreMatch::exit(bool removed)
{
    // When another state merely covers this one, the cloths and textures stay, because a resumed
    // enter() does not rebuild them.
    if (removed) {
        m_emojis.exit();
        RendererFlagPreMatch::releaseCloths();
        releaseBannerTextures();
    }
}

void StateGamePreMatch::setupFlags()
{
    const FlowServices::BattleInfo info = flowServices().battleInfo();
    if (info.aiProfile <= 0) {
        m_flagBanner.setup(MatchFlagBanner::PreMatch, 0, 0);
        releaseBannerTextures();
        for (int32_t side = 0; side < 2; ++side) {
            m_bannerTextures[side] = m_flagBanner.renderTexture(side);
            RendererFlagPreMatch::buildCloth(side);
            if (PreMatchCloth* cloth = RendererFlagPreMatch::cloth(side)) {
                cloth->setTexture(m_bannerTextures[side]);
            }
        }
        // enter() already started the slide, but the flags exist only from here on. Restarting it
        // shows them from the outer end, and the packs start again with them because they share
        // the timer.
        RendererFlagPreMatch::slidingIn() = true;
        RendererFlagPreMatch::flagTimer() = 0.0f;
    }
    // Exactly four players show LEADER2 and LEADER3 in each pack. Any other count shows the single
    // LEADER.
    const bool four = info.playerCount == 4;
    for (f::UINode* pack : m_pack) {
        f::UINode* pole = pack != nullptr ? pack->findChild("POLENODE", false) : nullptr;
        if (pole == nullptr) {
            continue;
        }
        flowui::setVisible(pole->findChild("LEADER", false), !four);
        flowui::setVisible(pole->findChild("LEADER2", false), four);
        flowui::setVisible(pole->findChild("LEADER3", false), four);
    }
}

void StateGamePreMatch::update(float dt)
{
    FlowServices& services = flowServices();
    if (f::UIAnimList* anims = uiAnimList()) {
        anims->update(dt);
    }
    m_emojis.update(Emojis::PreMatch, dt);
    FlowServices::BattleInfo info = services.battleInfo();
    if (info.mode >= 2) {
        services.updateBattle(dt);
    } else {
        services.processBattleTick();
        services.updateBattleEffects(dt);
    }
    // Read again because the battle has just advanced. The first reading was needed to choose how
    // to advance it.
    info = services.battleInfo();
    if (info.present) {
        m_tick = info.tick;
    } else {
        // No match to read (the battle visuals are not running): count the
        // battle's ticks from the frame time.
        m_ownTime += dt;
        // Summed frame times can end just below a whole tick, and the cast would drop it. A
        // quotient of 68.9995 becomes 69.0005 and counts as 69.
        m_tick = static_cast<int32_t>(m_ownTime / BattleRunner::StepSeconds + 1e-3f);
    }
    RendererFlagPreMatch::flagTimer() += dt;
    for (int32_t side = 0; side < 2; ++side) {
        m_renderers[side]->placePack(m_pack[side]);
    }
    // Only profile 1 gets the longer time of 420 ticks. Other positive profiles use 260, although
    // they too go without flags.
    const int32_t duration = info.aiProfile == 1 ? DurationAgainstAi : Duration;
    // Ticks can jump past 69 in a slow frame, so the test is "at least" and the flag keeps the
    // sound to one play.
    if (m_tick >= StartSoundTick && !m_startSoundPlayed) {
        m_startSoundPlayed = true;
        services.playSound(kPreMatchSoundStart);
    }
    // The direction flag doubles as the latch: once it is false this block cannot run again. The
    // timer returns to 0 so the way out begins at the inner position.
    if (m_tick >= SlideOutTick && !m_closing && RendererFlagPreMatch::slidingIn()) {
        RendererFlagPreMatch::slidingIn() = false;
        RendererFlagPreMatch::flagTimer() = 0.0f;
        if (info.aiProfile <= 0) {
            services.playSound(kPreMatchSoundFlagsOut);
        }
    }
    // The overlay still stands at tick 260 and closes at 261. m_closing makes sure the battle
    // start is reported and the state popped only once, even if update() runs again before the pop
    // takes effect.
    if (m_tick > duration && !m_closing) {
        m_closing = true;
        services.onBattleStarted();
        f::StateMachine::pop();
    }
    services.showEventIntro(info.objective, 1, m_tick, duration);
}

void StateGamePreMatch::render() { flowui::drawTree(m_root); }

void StateGamePreMatch::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    UIInput::touchDown(m_root, id, x, y, false, pressure);
}

void StateGamePreMatch::touchUp(int32_t id, int32_t x, int32_t y) { UIInput::touchUp(id, x, y); }

void StateGamePreMatch::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    UIInput::touchMove(id, x, y, dx, dy, pressure);
}

}  // namespace kv
