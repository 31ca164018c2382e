/*
 * Runs a chest opening from the wait for its rewards to the summary row. prepare() starts phase 1,
 * setRewards() fills the shared reward list, and updateReveal() then moves to phase 2, where a tap
 * opens the chest as phase 3. From there the world's animation time drives each reward's reveal,
 * panel and count-up, while tapAction() decides what a tap means. After the last reward m_mode
 * turns 1, the summary cards pop in one by one, and a further tap closes.
 */
#include "menus/chest/StateMenuChestReward.h"

#include <algorithm>
#include <cstdio>

#include "battle/common/BattleStats.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/data/tables/LogicScrollData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/BonusMultiplier.h"
#include "foundation/text/String.h"
#include "logic/cards/LogicSpell.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/chests/LogicRewardBundle.h"
#include "menus/cards/CardProperties.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/hub/StateMain.h"
#include "platform/input/ScriptMarks.h"
#include "menus/shop/ShopSupport.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "online/social/ClanStream.h"
#include "screens/main/MainNodes.h"

namespace kv {

// Shared by the reveal and the summary, and indexed by m_index. setRewards() refills it, and
// countUp() changes the remaining and owned numbers in place.
std::vector<RewardEntry> g_chestRewardEntries;

namespace {

// The live state that the static functions work on; null before one is constructed and after it is
// destroyed.
StateMenuChestReward* g_chestReward = nullptr;

constexpr int32_t kTutorialBubbleState = 33;
constexpr int32_t kChestInfoState = 6;
constexpr int32_t kCardSound = 159;
constexpr int32_t kGoldSound = 146;
constexpr int32_t kGemSound = 147;
constexpr int32_t kCardInfoSound = 169;
constexpr uint32_t kExitRefresh = 0x8000040Cu;
constexpr uint32_t kCloseRefresh = 0x1000000u;
// The clan timeline's card requests show the new counts.
constexpr int32_t kSocialCardRequests = 0x8;

bool knownUnit(int32_t unit) { return unit >= 0 && unit < BattleConfig::UNIT_COUNT; }

}  // namespace

StateMenuChestReward::StateMenuChestReward() : MenuState(Id, "Chest Reward", nullptr)
{
    // Its two layouts come in with the bindings; the panel is bound there.
    m_panelName = nullptr;
    m_closeForm = CloseForm::None;
    m_dimming = Dimming::None;
    g_chestReward = this;
}

StateMenuChestReward::~StateMenuChestReward()
{
    m_world.stop(1);
    dropSummary();
    m_cardRoot.removeAllChildren(true, true);
    m_summaryRoot.removeAllChildren(true, true);
    // Cleared only if it still points here, so destroying an older state does not unhook a newer
    // one.
    if (g_chestReward == this) {
        g_chestReward = nullptr;
    }
}

StateMenuChestReward* StateMenuChestReward::instance() { return g_chestReward; }

StateMenuChestReward::Sounds StateMenuChestReward::soundsOf(int32_t chestType)
{
    switch (chestType) {
        case 1:
            return {12, 11, 14};
        case 2:
            return {6, 5, 8};
        case 4:
            return {18, 17, 20};
        case 5:
        case 6:
        case 7:
            return {23, 22, 25};
        // Types without a case of their own, 0 and 3 among them, share this set.
        default:
            return {28, 27, 30};
    }
}

int32_t StateMenuChestReward::firstSoundOf(int32_t chestType)
{
    switch (chestType) {
        case 0:
            return 10;
        case 3:
            return 26;
        case 4:
            return 16;
        case 6:
            return 21;
        case 7:
            return 4;
        // No first sound, as for types 1, 2 and 5; updateReveal() skips a negative id.
        default:
            return -1;
    }
}

// About a tenth of what is left, but at least 1: 57 left gives a step of 5, 19 left a step of 1.
// For a positive remainder the step is never larger than the remainder, so the count ends exactly
// at 0.
int32_t StateMenuChestReward::countStep(int32_t remaining) { return remaining / 10 > 1 ? remaining / 10 : 1; }

float StateMenuChestReward::countDelay(int32_t remaining)
{
    // Also keeps the division below away from zero.
    if (remaining <= 0) {
        return 0.2f;
    }
    const float share = 1.0f / static_cast<float>(remaining);
    // The wait grows as the count runs out: 10 left gives 0.01 seconds, 3 left about 0.11, and 2
    // left would give 0.25 but is held at 0.2. Large amounts therefore race at first and slow down
    // at the end.
    return std::min(share * share, 0.2f);
}

// Decides from its arguments alone and changes nothing; touchUp() carries the result out. The
// order of the tests matters, since the later ones rely on the phase and the time window having
// been ruled out.
StateMenuChestReward::Tap StateMenuChestReward::tapAction(int32_t phase, float t, int32_t index, int32_t count,
                                                          bool opened, bool summaryBuilt, bool summaryDone)
{
    // The rewards have not been taken over yet, so there is nothing to open.
    if (phase == 1) {
        return Tap::Nothing;
    }
    if (phase == 2) {
        return Tap::Open;
    }
    // Holds for the last reward as well, which is why it stands before the index test.
    if (t >= RevealTime && t < CountTime) {
        return Tap::SpeedUp;
    }
    // Another reward follows. With three rewards this covers indexes 0 and 1, while index 2 falls
    // through to the summary rules.
    if (index < count - 1) {
        // The count-up has this window to itself, so a tap cannot skip it.
        if (t >= CountTime && t <= NextTime) {
            return Tap::Nothing;
        }
        if (t > NextTime) {
            return Tap::Next;
        }
        // Reached only before RevealTime. A negative time asks for a rewind of the opening as well
        // as the higher speed.
        return t >= 0.0f ? Tap::SpeedUp : Tap::RewindAndSpeedUp;
    }
    // The last reward, or an empty list, has to play past NextTime before the summary may come.
    if (t <= NextTime || !opened) {
        return Tap::Nothing;
    }
    if (!summaryBuilt) {
        return Tap::Summary;
    }
    // Taps are ignored until the last summary card has popped in.
    return summaryDone ? Tap::Close : Tap::Nothing;
}

// Clears the progress of one opening. The phase is left to the callers, and m_mode and
// m_summaryProgress are set by enter().
void StateMenuChestReward::reset()
{
    m_speed = 1.0f;
    m_index = 0;
    m_count = 0;
    m_countTimer = 0.0f;
    m_hapticCooldown = 0.0f;
    m_lastHaptic = -1;
    m_opened = m_firstSound = m_summaryBuilt = m_summaryDone = m_revealed = m_dataReady = m_storyScroll = false;
    f::ScriptMarks::lowerAll("chest-reward ");
}

// Call this before the state is entered, since enter() reads the type and boost, and before
// setRewards(), because the reset here clears the data-ready flag that setRewards() raises.
void StateMenuChestReward::prepare(int32_t source, int32_t chestType, int32_t boost)
{
    StateMenuChestReward* state = g_chestReward;
    if (state == nullptr) {
        return;
    }
    state->reset();
    state->m_phase = 1;
    state->m_source = source;
    state->m_type = chestType;
    state->m_boost = boost;
    state->m_sounds = soundsOf(chestType);
    if (chestType == 1) {
        screenServices().raisePopupFlags(0x8);
    }
}

void StateMenuChestReward::setRewards(const LogicRewardBundle* bundle)
{
    // Emptied before any check, so a null bundle leaves no rewards from an earlier chest. The
    // data-ready flag is then not raised, and a waiting chest goes on waiting.
    g_chestRewardEntries.clear();
    StateMenuChestReward* state = g_chestReward;
    LogicGameHome* home = shop::home();
    if (bundle == nullptr || home == nullptr) {
        return;
    }
    if (const LogicRewardBundle::SpellList* spells = bundle->getSpells()) {
        for (const LogicSpell* spell : *spells) {
            // A card the rules do not know is left out; the rest still show.
            if (spell == nullptr || !knownUnit(spell->getDataId())) {
                continue;
            }
            const LogicSpell* owned = home->getSpellByData(spell->getDataId());
            // The owned count is taken as the total before the win: 12 held and 5 won counts from
            // 12 up to 17. A card not owned yet starts at 0.
            const int32_t have = owned != nullptr ? owned->getCount() : 0;
            g_chestRewardEntries.push_back(
                {1, spell->getDataId(), 0, spell->getCount(), spell->getCount(), have, have + spell->getCount()});
            // The list is filled even without a live state; only the preloading and the flags need
            // one.
            if (state != nullptr) {
                state->m_world.preloadUnit(spell->getDataId());
            }
        }
    }
    const LogicAvatar* avatar = home->getAvatar();
    if (bundle->getGold() != 0) {
        // The avatar's total is taken as already holding the win, unlike the card counts: 500 gold
        // with 120 won counts from 380 up to 500. Gems and scrolls work the same way.
        const int32_t gold = avatar->getGold();
        g_chestRewardEntries.push_back({0, 0, 0, bundle->getGold(), bundle->getGold(), gold - bundle->getGold(), gold});
    }
    if (bundle->getDiamonds() != 0) {
        const int32_t gems = avatar->getDiamonds();
        g_chestRewardEntries.push_back(
            {0, 1, 0, bundle->getDiamonds(), bundle->getDiamonds(), gems - bundle->getDiamonds(), gems});
    }
    // Zero is a valid scroll index; only a negative one means that there is no scroll.
    if (bundle->getScroll() >= 0) {
        const int32_t scrolls = home->getStoryScrolls() != nullptr ? home->getStoryScrolls()->getCount() : 0;
        g_chestRewardEntries.push_back({0, 2, bundle->getScroll(), 1, 1, scrolls - 1, scrolls});
        if (state != nullptr) {
            // Makes close() go on to the story scroll state instead of popping.
            state->m_storyScroll = true;
        }
    }
    if (state != nullptr) {
        // Raised only once the list is complete, because updateReveal() fixes the reward count as
        // soon as it sees the flag.
        state->m_dataReady = true;
    }
}

// True from prepare() until updateReveal() has taken the rewards over, not merely until they
// arrive.
bool StateMenuChestReward::isPending() { return g_chestReward != nullptr && g_chestReward->m_phase == 1; }

void StateMenuChestReward::bindNodes()
{
    std::string error;
    f::UILayoutLoader::loadFile("/ui/menu/chest/chestReward.txt", root(), true, &error);
    f::UILayoutLoader::loadFile("/ui/menu/chest/chestSummary.txt", root(), true, &error);
    setPanel(bind("BASE"));
    m_info = bind("INFO");
    m_cardsNode = bind("CARDS_NODE");
    if (f::UINode* progress = m_info != nullptr ? m_info->findChild("PROGRESS", true) : nullptr) {
        // The bar is drawn from m_progress, which showRewardInfo() fills for the current reward.
        progress->setCustomRenderer(&m_progress);
    }
    // These two roots hold only templates to clone from; they stay apart from the tree that is
    // drawn.
    resetScreenRoot(m_summaryRoot);
    resetScreenRoot(m_cardRoot);
    f::UILayoutLoader::loadFile("/ui/menu/chest/chestSummaryCard.txt", &m_summaryRoot, true, &error);
    f::UILayoutLoader::loadFile("/ui/menu/card/card.txt", &m_cardRoot, true, &error);
    for (f::UINode* templ : {m_summaryRoot.findChild("CARD", false), m_cardRoot.findChild("CARD", false)}) {
        if (templ != nullptr) {
            // A factor the copies keep under their pop-in and press scales,
            // so a card rests at 0.8 widths, its place in the row.
            templ->scaleFactor = 0.8f;
            if (f::UINode* frame = templ->findChild("FRAME", false)) {
                frame->scale = 0.8f;
            }
        }
    }
}

void StateMenuChestReward::dropSummary()
{
    // The summary's cards hang in the layout: detached first, so the layout
    // going away never frees them a second time.
    for (CardEntry& entry : m_summary) {
        if (m_cardsNode != nullptr && entry.node != nullptr) {
            m_cardsNode->removeChild(entry.node);
        }
        f::UINode::deleteTree(entry.node);
    }
    m_summary.clear();
}

void StateMenuChestReward::unload()
{
    // Has to run first: the summary cards are detached from m_cardsNode, which must still exist.
    // The pointers into the layout are cleared only after the base class has unloaded.
    dropSummary();
    m_summaryRoot.removeAllChildren(true, true);
    m_cardRoot.removeAllChildren(true, true);
    MenuState::unload();
    m_info = m_cardsNode = nullptr;
    setPanel(nullptr);
}

void StateMenuChestReward::showInfo(bool shown)
{
    if (shown) {
        // The node must be visible before it can be seen playing in. Playing out does not hide it
        // here; updateSummary() does that once it has faded.
        f::UINode::setShown(m_info, true);
    }
    if (f::UIAnimList* list = anims(); list != nullptr && m_info != nullptr) {
        list->play(m_info, shown, 0.0f);
    }
}

void StateMenuChestReward::enter(bool resumed)
{
    if (!resumed) {
        if (f::StateMachine::findInStack(kTutorialBubbleState) >= 0) {
            f::StateMachine::removeFromStack(kTutorialBubbleState, false);
        }
        m_animType = 3;
        if (f::UIAnimList* list = anims(); list != nullptr && m_info != nullptr) {
            // The info panel gets its own animation, so it can come and go with each reward while
            // the main panel stays.
            list->add(m_info, 0, true, 0.0f);
        }
        f::UINode* boost = bind("BOOST", panel());
        f::UINode::setShown(boost, m_boost > 0);
        if (m_boost > 0) {
            char text[64];
            std::snprintf(text, sizeof(text), shop::text(1691).c_str(), formatBonusMultiplier(m_boost).c_str());
            mainnodes::setText(boost, text);
        }
        // Nothing moves until the opening tap sets a speed.
        m_speed = 0.0f;
        if (StateMain* hub = StateMain::instance()) {
            hub->unloadBgWorld();
        }
        // The type and boost come from prepare().
        m_world.start(m_type, m_boost > 0 ? 1 : 0);
        m_summaryProgress = 0.0f;
        m_mode = 0;
    }
    m_firstSound = false;
    MenuState::enter(resumed);
}

void StateMenuChestReward::exit(bool removed)
{
    MenuState::exit(removed);
    // When another state only covers this one, as the card information does from the summary, the
    // chest and its cards are kept.
    if (!removed) {
        return;
    }
    // Closed before the opening tap: the wait ends with the popup.
    screenServices().stopSoundEvent(m_waitingSound);
    if (f::UIAnimList* list = anims(); list != nullptr && m_info != nullptr) {
        list->remove(m_info, true);
    }
    m_world.stop(0);
    hubflags::raise(kExitRefresh);
    screenServices().raisePopupFlags(0x2);
    const int32_t source = m_source;
    const int32_t type = m_type;
    const int32_t boost = m_boost;
    const Sounds sounds = m_sounds;
    reset();
    m_source = source;
    m_type = type;
    m_boost = boost;
    m_sounds = sounds;
    // With phase 0 isPending() is false again, and the next chest has to start with prepare().
    m_phase = 0;
    // Repeated from close(), for a removal that did not go through it.
    StateMenuPopupGems::holdQueue(false);
    dropSummary();
    // m_slots points at the nodes just freed, and m_pending runs parallel to it, so both go with
    // them.
    m_slots.clear();
    m_pending.clear();
}

void StateMenuChestReward::onPause() { screenServices().stopSoundEvent(m_waitingSound); }

int32_t StateMenuChestReward::storyScrollRarity(int32_t index)
{
    const LogicScrollData* record =
        index >= 0 && index < LogicStaticTables::getScrollCount() ? LogicStaticTables::getScroll(index) : nullptr;
    // An index outside the table gives rarity 0, and a rarity outside 0 to 3 is clamped, so the
    // frame lookup gets a value in that range.
    return record != nullptr ? std::clamp(record->m_rarity, 0, 3) : 0;
}

void StateMenuChestReward::update(float dt)
{
    if (f::UIAnimList* list = anims()) {
        list->update(dt);
    }
    // Only the opened chest may run. This also overrides any speed left from before the opening
    // tap.
    if (m_phase != 3) {
        m_speed = 0.0f;
    }
    m_world.update(dt, m_speed);
    if (m_mode == 0) {
        updateReveal(dt);
    } else {
        updateSummary(dt);
    }
}

void StateMenuChestReward::render()
{
    // The world is drawn first, so the panels and cards lie over it.
    m_world.render();
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::UINode::render(root(), f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

void StateMenuChestReward::updateReveal(float dt)
{
    // The steps below hang on this time, not on counted frames. Rewinding the world for the next
    // reward is what lets them run again.
    const float t = m_world.getAnimTime();
    ScreenServices& services = screenServices();
    if (!m_firstSound) {
        m_firstSound = true;
        if (const int32_t sound = firstSoundOf(m_type); sound >= 0) {
            services.playSound(sound, 1.0f);
        }
    }
    // A speed-up asked for early lasts only up to here, so the approach to the reveal plays at
    // normal speed. One asked for after RevealTime is kept.
    if (t > 1.0f && t < RevealTime && m_speed > 1.0f) {
        m_speed = 1.0f;
    }
    // The time stays past the mark for many frames, so m_revealed limits this to once per reward;
    // the step to the next reward clears it.
    if (t > RevealTime && m_index < m_count && !m_revealed) {
        m_revealed = true;
        const RewardEntry& entry = g_chestRewardEntries[static_cast<size_t>(m_index)];
        ChestReward reward;
        reward.kind = entry.kind;
        reward.id = entry.id;
        reward.item = entry.item;
        reward.amount = entry.amount;
        m_world.showReward(reward);
        services.playSound(m_sounds.reveal, 0.5f);
    }
    const f::UIAnimList* list = anims();
    if (t > InfoTime && m_info != nullptr && list != nullptr && list->getDirection(m_info) == 1 &&
        m_index < m_count) {
        // Filled before it plays in, so the panel never appears with the previous reward's texts.
        showRewardInfo(false);
        const RewardEntry& entry = g_chestRewardEntries[static_cast<size_t>(m_index)];
        if (entry.kind == 1) {
            // The sound event gets a value that rises with rarity: 0.05 for rarity 0, 0.35 for
            // rarity 3.
            const float rarity = static_cast<float>(UICard::unitRarity(entry.id));
            services.playSoundEvent(kCardInfoSound, rarity * 0.1f + 0.05f, 1.0f);
        }
        showInfo(true);
    }
    if (t > CountTime) {
        countUp(dt);
    }
    // The reward count is fixed here, so the list must keep its size from now on. Until this point
    // m_count is 0, which keeps the blocks above from indexing the list.
    if (m_phase == 1 && m_dataReady) {
        m_count = static_cast<int32_t>(g_chestRewardEntries.size());
        m_index = 0;
        m_revealed = false;
        showInfo(false);
        m_phase = 2;
        f::ScriptMarks::raise("chest-reward ready");
        // The handle is about to be overwritten, so a sound still running under it has to be
        // stopped first.
        services.stopSoundEvent(m_waitingSound);
        m_waitingSound = services.playSoundEvent(m_sounds.waiting, 1.0f, 1.0f);
    }
}

bool StateMenuChestReward::hapticDue(int32_t card, int32_t rarity, bool hapticsOn, int32_t lastCard, float cooldown)
{
    // A story scroll passes whatever its rarity; cards must reach the rarity threshold.
    const bool rareEnough = card == StoryScrollHaptic || rarity >= LogicStaticData::getHapticRarityThreshold();
    // showRewardInfo() asks again on every count step, so the comparison with the last card keeps
    // one reward from buzzing repeatedly.
    return rareEnough && hapticsOn && lastCard != card && cooldown <= 0.0f;
}

void StateMenuChestReward::tapHand(int32_t card, int32_t rarity)
{
    ScreenServices& services = screenServices();
    if (hapticDue(card, rarity, services.hapticsOn(), m_lastHaptic, m_hapticCooldown)) {
        services.haptic(1);
        // countUp() runs this down, so another card can trigger a haptic only after a second of
        // count-up time.
        m_hapticCooldown = 1.0f;
        m_lastHaptic = card;
    }
}

// Called in full when a reward's panel opens, then with refreshOnly on each count step. A refresh
// updates the counter, bar and upgrade look but leaves the name, level and amount alone.
void StateMenuChestReward::showRewardInfo(bool refreshOnly)
{
    if (m_index >= m_count || m_info == nullptr) {
        return;
    }
    const RewardEntry& entry = g_chestRewardEntries[static_cast<size_t>(m_index)];
    f::UINode* info = m_info;
    auto node = [info](const char* name) { return info->findChild(name, true); };
    // Hidden up front for both kinds; only a card with enough copies shows it again below.
    f::UINode::setShown(node("UPGRADE"), false);
    std::string counter = groupedNumberText(entry.owned);
    f::UINode* bar = node("BAR_NODE");
    f::UINode* progress = node("PROGRESS");
    f::UINode* progressBack = node("PROGRESSBG");
    LogicGameHome* home = shop::home();
    std::string name;
    if (entry.kind == 1) {
        // Cards use a shorter bar than resources, 137.5 against 186 wide. Both branches set every
        // size because the same nodes serve one reward after another.
        if (bar != nullptr) {
            bar->x = 101.5f;
        }
        if (progress != nullptr) {
            progress->w = 137.5f;
        }
        if (progressBack != nullptr) {
            progressBack->w = 139.5f;
        }
        const LogicSpell* spell = home != nullptr ? home->getSpellByData(entry.id) : nullptr;
        // Levels count from 0 and are shown one higher. A card the home does not have is treated
        // as level 0.
        const int32_t level = spell != nullptr ? spell->getLevel() : 0;
        const bool maxed = spell != nullptr && spell->isMaxLevel();
        const bool isNew = spell != nullptr && spell->isNew();
        const int32_t needed = LogicStaticData::getUnitUpgradeCardCount(level + 1, entry.id);
        counter += " / " + std::to_string(needed);
        name = screenServices().cardName(entry.id);
        const int32_t rarity = UICard::unitRarity(entry.id);
        tapHand(entry.id, rarity);
        if (!refreshOnly) {
            mainnodes::setText(node("LEVEL"), std::to_string(level + 1));
            f::UINode::setShown(node("LEVEL"), true);
            cardprops::setSpriteFrame(node("FRAME"), UICard::rarityFrame(rarity));
            f::UINode* rarityNode = node("RARITY");
            mainnodes::setText(rarityNode, Localization::getText(UICard::rarityTextId(rarity)));
            if (rarityNode != nullptr) {
                const f::Color colour = UICard::rarityLightColor(rarity);
                rarityNode->r = colour.r;
                rarityNode->g = colour.g;
                rarityNode->b = colour.b;
                // Marks the colour set above as the node's own.
                rarityNode->flags |= f::UINode::OwnColour;
            }
            f::UINode::setShown(rarityNode, true);
        }
        m_progress.m_cardId = entry.id;
        m_progress.m_count = entry.owned;
        m_progress.m_needed = needed;
        m_progress.m_canUpgrade = !maxed;
        UICard::setCardPicture(node("PIC"), entry.id);
        f::UINode::setShown(node("PIC"), true);
        // The plain badge stays while copies are short or the card is at its top level. With 20
        // needed, 19 owned shows the badge and 20 the upgrade look, so the change can happen in
        // the middle of the count-up.
        const bool shield = entry.owned < needed || maxed;
        if (shield) {
            cardprops::setSpriteFrame(node("LEVEL_SHIELD"), UICard::rarityBadgeFrame(rarity));
        }
        f::UINode::setShown(node("LEVEL_SHIELD"), shield);
        f::UINode::setShown(node("LEVEL_UPGRADE"), !shield);
        f::UINode::setShown(node("UPGRADE"), !shield);
        if (f::UINode* levelNode = node("LEVEL")) {
            levelNode->y = shield ? 92.0f : 89.0f;
        }
        f::UINode* newBackground = node("NEW_BG");
        if (!isNew) {
            f::UINode::setShown(newBackground, false);
        } else if (newBackground != nullptr && !mainnodes::shown(newBackground)) {
            f::UINode::setShown(newBackground, true);
            screenServices().playSound(NewCardSound, 1.0f);
        }
    } else {
        if (bar != nullptr) {
            bar->x = 119.5f;
        }
        if (progress != nullptr) {
            progress->w = 186.0f;
        }
        if (progressBack != nullptr) {
            progressBack->w = 188.0f;
        }
        static const int32_t texts[] = {530, 1787, 1788};
        static const int32_t pictures[] = {0, 1, 3};
        // Entry ids 0, 1 and 2 are gold, gems and story scroll, and they index both tables. The
        // clamp keeps an unexpected id inside them.
        const int32_t resource = std::clamp(entry.id, 0, 2);
        if (resource == 2) {
            tapHand(StoryScrollHaptic, 0);
        }
        name = shop::text(texts[resource]);
        cardprops::setSpriteFrame(node("PIC"), pictures[resource]);
        f::UINode::setShown(node("RARITY"), false);
        m_progress.m_cardId = 0;
        m_progress.m_count = entry.owned;
        // The target is the total after the win, so the bar starts partly filled, for example 380
        // of 500, and is full when the count ends.
        m_progress.m_needed = entry.ownedAfter;
        m_progress.m_canUpgrade = true;
        cardprops::setSpriteFrame(node("FRAME"),
                                  UICard::rarityFrame(resource == 2 ? storyScrollRarity(entry.item) : 0));
        // An earlier card reward may have left these visible.
        for (const char* hidden : {"LEVEL_SHIELD", "LEVEL_UPGRADE", "LEVEL", "NEW_BG"}) {
            f::UINode::setShown(node(hidden), false);
        }
    }
    mainnodes::setText(node("PROGRESS_TXT"), counter);
    if (!refreshOnly) {
        mainnodes::setText(node("TEXT"), name);
        mainnodes::setText(node("AMOUNT"), "x " + groupedNumberText(entry.amount));
    }
}

void StateMenuChestReward::countUp(float dt)
{
    // Runs before the early returns, so the cooldown goes on falling after a reward has finished
    // counting.
    if (m_hapticCooldown > 0.0f) {
        m_hapticCooldown -= dt;
    }
    if (m_index >= m_count) {
        return;
    }
    RewardEntry& entry = g_chestRewardEntries[static_cast<size_t>(m_index)];
    if (entry.remaining == 0) {
        return;
    }
    // At most one step is made per frame, and only once the wait from the previous step has run
    // out.
    if (m_countTimer > dt) {
        m_countTimer -= dt;
        return;
    }
    const int32_t step = countStep(entry.remaining);
    // What leaves remaining goes into owned, so their sum stays the same and the count ends on
    // ownedAfter.
    entry.remaining -= step;
    entry.owned += step;
    // A story scroll has no counting sound, hence -1.
    const int32_t sound = entry.kind == 1 ? kCardSound : entry.id == 0 ? kGoldSound : entry.id == 1 ? kGemSound : -1;
    if (sound >= 0) {
        screenServices().playSound(sound, 1.0f);
    }
    showRewardInfo(true);
    // The wait depends on what is left after this step: 4 left gives 0.0625 seconds.
    m_countTimer += countDelay(entry.remaining);
}

void StateMenuChestReward::touchUp(int32_t id, int32_t x, int32_t y)
{
    // Controls under the finger come first; only a tap that none of them took moves the chest on.
    if (UIInput::touchUp(id, x, y)) {
        return;
    }
    const float t = m_world.getAnimTime();
    ScreenServices& services = screenServices();
    switch (tapAction(m_phase, t, m_index, m_count, m_opened, m_summaryBuilt, m_summaryDone)) {
        case Tap::Nothing:
            break;
        case Tap::Open:
            m_phase = 3;
            services.playSound(m_sounds.open, 1.0f);
            services.stopSoundEvent(m_waitingSound);
            // Without this flag tapAction() would never allow the summary.
            m_opened = true;
            m_speed = 1.0f;
            break;
        case Tap::SpeedUp:
            m_speed = 3.0f;
            break;
        case Tap::RewindAndSpeedUp:
            m_world.rewindOpening(1);
            m_speed = 3.0f;
            break;
        case Tap::Next:
            m_speed = 1.0f;
            // Takes the animation back so that the reveal, info and count marks are passed again
            // for the next reward.
            m_world.rewindOpening(0);
            ++m_index;
            m_revealed = false;
            showInfo(false);
            break;
        case Tap::Summary:
            showInfo(false);
            // Moves the index past the last reward, so the guards on m_count keep the reveal code
            // from touching one again.
            ++m_index;
            buildSummary();
            m_mode = 1;
            break;
        case Tap::Close:
            close();
            break;
    }
}

void StateMenuChestReward::close()
{
    StateMenuChestReward* state = g_chestReward;
    // A second tap while the states are changing must not pop or replace twice.
    if (state == nullptr || f::StateMachine::isTransitioning()) {
        return;
    }
    ScreenServices& services = screenServices();
    services.refreshChestSlots();
    hubflags::raise(kCloseRefresh);
    socialRefreshFlags() |= kSocialCardRequests;
    // The chest's own information popup may still lie in the stack, and it is taken out so that
    // closing does not lead back to it.
    if (f::StateMachine::findInStack(kChestInfoState) >= 0) {
        f::StateMachine::removeFromStack(kChestInfoState, false);
    }
    if (f::UIAnimList* list = anims()) {
        if (state->panel() != nullptr) {
            list->play(state->panel(), false, 0.0f);
        }
        if (state->m_info != nullptr) {
            list->play(state->m_info, false, 0.0f);
        }
    }
    // With a scroll among the rewards its state takes this one's place.
    if (state->m_storyScroll) {
        f::StateMachine::requestReplace(StoryScrollState, 2);
    } else {
        f::StateMachine::requestPop();
    }
    StateMenuPopupGems::holdQueue(false);
}

// Works in two passes. The first makes one record per reward; the second binds and places the
// nodes once the records have their final addresses in m_summary.
void StateMenuChestReward::buildSummary()
{
    const f::UINode* cardTemplate = m_cardRoot.findChild("CARD", false);
    const f::UINode* resourceTemplate = m_summaryRoot.findChild("CARD", false);
    m_summary.clear();
    for (int32_t i = 0; i < m_count; ++i) {
        const RewardEntry& entry = g_chestRewardEntries[static_cast<size_t>(i)];
        CardEntry record;
        if (entry.kind == 1) {
            // How many of the card were won ("x N"), not the collection's count.
            record.unitId = entry.id;
            record.progress.m_count = -1;
            record.progress.m_needed = -1;
            record.progress.m_canUpgrade = true;
            if (cardTemplate != nullptr) {
                record.node = cardTemplate->clone();
                UICard::Options options;
                options.flags = UICard::AmountText | UICard::ScoreLook | UICard::NoExperience | UICard::NoMana;
                options.amount = entry.amount;
                UICard::setupCard(entry.id, record.node, &record.progress, options);
                // Carries the unit id in the node itself; onSummaryCard() subtracts the base again
                // to get it back.
                record.node->nameHash = static_cast<uint32_t>(entry.id + UICard::CardNameBase);
                record.node->flags |= f::UINode::AnimatedScale;
            }
        } else if (resourceTemplate != nullptr) {
            record.unitId = -1;
            record.node = resourceTemplate->clone();
            record.node->flags |= f::UINode::NoPressScale;
            mainnodes::setText(record.node->findChild("PROGRESS_TXT", false), "x " + groupedNumberText(entry.amount));
            static const int32_t pictures[] = {0, 1, 3};
            cardprops::setSpriteFrame(record.node->findChild("PIC", false), pictures[std::clamp(entry.id, 0, 2)]);
            const int32_t rarity = entry.id == 2 ? storyScrollRarity(entry.item) : 0;
            cardprops::setSpriteFrame(record.node->findChild("FRAME", false), UICard::rarityFrame(rarity));
            record.progress.m_count = 1;
            record.progress.m_needed = 1;
            record.progress.m_canUpgrade = true;
        }
        // Added even when the template was missing and the node is null, so one index fits the
        // rewards, the records, the slots and the pending flags.
        m_summary.push_back(std::move(record));
    }
    // The cards are drawn at 0.8, but their names, raised to the readable
    // floor on smaller windows, run wider: a card and a half of room each.
    const float width = cardTemplate != nullptr ? cardTemplate->w * 1.2f : 0.0f;
    const float first = width * 0.5f;
    m_slots.assign(m_summary.size(), nullptr);
    // One pending flag per reward (not a fixed ten).
    m_pending.assign(m_summary.size(), 1);
    float x = first;
    for (size_t i = 0; i < m_summary.size(); ++i) {
        CardEntry& record = m_summary[i];
        if (record.node == nullptr) {
            // Without a node there is nothing to pop in, and a flag left set would make
            // updateSummary() use a null slot.
            m_pending[i] = 0;
            continue;
        }
        // setupCard() was given the progress of a local record that no longer exists, so the node
        // is attached again to the stored one. m_summary must not grow after this, or its records
        // could move.
        UICardProgress::attachProgressNode(record);
        m_slots[i] = record.node;
        // Hit tests take a node's unscaled size, and the copies are drawn at
        // 0.8: their own rectangles are not what shows. A pad the size of the
        // drawn card takes the taps instead.
        record.node->flags &= ~static_cast<uint32_t>(f::UINode::Touchable);
        auto* pad = new f::UINode();
        pad->setName("TAP_AREA");
        // Matches what is seen: a card 100 wide at a factor of 0.8 gets a pad 80 wide.
        pad->w = record.node->w * record.node->scaleFactor;
        pad->h = record.node->h * record.node->scaleFactor;
        pad->flags |= f::UINode::Touchable | f::UINode::NoPressScale;
        record.node->addChild(pad);
        // Only cards lead to the card information; gold, gems and scrolls get no handler.
        if (g_chestRewardEntries[i].kind == 1) {
            bindUIFunctor(pad, this, &StateMenuChestReward::onSummaryCard);
        }
        record.node->anchorX = 0.0f;
        // Kept hidden until updateSummary() reaches its turn.
        f::UINode::setShown(record.node, false);
        if (m_cardsNode != nullptr) {
            m_cardsNode->addChild(record.node);
        }
        record.node->x = x;
        x += width;
    }
    if (m_cardsNode != nullptr) {
        // The cards stand from the node's left edge (their anchor): the node
        // itself centred holds the row in the middle of the screen.
        m_cardsNode->w = width * static_cast<float>(m_summary.size());
        m_cardsNode->x = 0.0f;
    }
    m_summaryBuilt = true;
}

void StateMenuChestReward::updateSummary(float dt)
{
    // Faded out, the reward's panel leaves the summary: a 9-grid shrunk to
    // nothing still draws its frame's corners, a grey bar over the row.
    if (m_info != nullptr && m_info->a <= 0.01f) {
        f::UINode::setShown(m_info, false);
    }
    // Each card takes a quarter of a second to pop in.
    m_summaryProgress += dt * 4.0f;
    size_t slot = m_pending.size();
    // The first flag still set marks the card now popping in, so the cards appear strictly in
    // order.
    for (size_t i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i] != 0) {
            slot = i;
            break;
        }
    }
    if (slot == m_pending.size()) {
        if (!m_summaryDone) {
            f::ScriptMarks::raise("chest-reward summary");
        }
        // From here tapAction() answers a tap with Close.
        m_summaryDone = true;
        return;
    }
    m_summaryProgress = std::min(m_summaryProgress, 1.0f);
    f::UINode* node = m_slots[slot];
    f::UINode::setShown(node, true);
    // Rises fast and settles gently: halfway through the scale is already 0.75, and at the end it
    // is exactly 1. The opacity rises evenly.
    node->scale = (2.0f - m_summaryProgress) * m_summaryProgress;
    node->a = m_summaryProgress;
    if (m_summaryProgress >= 1.0f) {
        screenServices().playSound(m_sounds.reveal, 1.0f);
        m_pending[slot] = 0;
        // The next card starts from zero; any time beyond the end of this one was cut off above.
        m_summaryProgress = 0.0f;
    }
}

void StateMenuChestReward::onSummaryCard(f::UINode* sender, int32_t event, void*)
{
    // The sender is the card's tap pad; the card itself shows the press.
    f::UINode* card = sender != nullptr ? sender->parent : nullptr;
    if (card == nullptr) {
        return;
    }
    if (event == f::UIFunctorBase::Down || event == f::UIFunctorBase::Up || event == f::UIFunctorBase::Cancel) {
        // Growing on Down has to be undone on Cancel as well as Up, or a card would stay enlarged
        // when the finger slides off.
        card->setScale(event == f::UIFunctorBase::Down ? 1.1f : 1.0f);
    }
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // Opened as view only, and prepared before the push because the card information state has to
    // know its card when it is entered.
    StateMenuCardInfo::prepare(static_cast<int32_t>(card->nameHash) - UICard::CardNameBase, true);
    f::StateMachine::push(StateMenuCardInfo::Id, 1);
}

}  // namespace kv
