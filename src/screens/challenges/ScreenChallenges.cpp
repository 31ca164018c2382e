/*
 * Chooses one of three views from the run's time window, the chest state and the server clock, and
 * keeps the tab's nodes in step with it. Each update recomputes the view; a change goes through
 * rebuild, which drops the old nodes, clones a template in build and ends in refresh. Other
 * changes set m_refreshWanted, and the next update that finds a run answers with refresh alone.
 * m_shownWins and m_shownLosses hold what the panel displays, so a run count above them starts an
 * animation that animate finishes by copying the run's count. loadIntoParent has to come first,
 * since build clones from m_templates into m_content.
 */
#include "screens/challenges/ScreenChallenges.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UILayoutLoader.h"
#include "foundation/data/tables/LogicSurvivalModeData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/TimeSpan.h"
#include "foundation/util/Easing.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/ScreenNodes.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/main/MainNodes.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace challengesui {

constexpr const char* kWaitLayout = "/ui/menu/challenge/startPvPLite.txt";
constexpr const char* kItemLayout = "/ui/menu/challenge/startPvPLiteNext.txt";
constexpr int32_t kClaimSound = 138;
constexpr int32_t kInfoSound = 73;
constexpr int32_t kLossSound = 141;
constexpr int32_t kWinSound = 140;
constexpr int32_t kChestText = 1890;
constexpr int32_t kTipText = 1891;
constexpr int32_t kWaitText = 1895;
constexpr int32_t kFinishedText = 1900;
constexpr int32_t kClaimTipText = 1903;
constexpr int32_t kLockText = 1905;
constexpr int32_t kInfoText = 1909;
constexpr int32_t kEaseLinear = 0;
constexpr int32_t kEaseBackOut = 17;

float ease(int32_t curve, float t, float from, float to) { return easingFunction(curve)(t, from, to, 0.3f); }

// Without client logic this gives 0. No unsigned start lies below 0, so viewFor then answers
// Waiting.
int64_t serverNow()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getServerSeconds() : 0;
}

// Nodes of another type, and null, fail the cast and are passed over, so callers need no check of
// their own.
void invalidate(f::UINode* node)
{
    if (auto* label = dynamic_cast<f::UINodeItemText*>(node)) {
        label->invalidateCache();
    }
}

}  // namespace challengesui

ScreenChallenges::ScreenChallenges() = default;

ScreenChallenges::~ScreenChallenges() { m_templates.removeAllChildren(true, true); }

// An index outside 0..15 gets 221, the frame that entries 1, 6, 9 and 13 also use.
int32_t ScreenChallenges::eventPictureFrame(int32_t index)
{
    static const int32_t kFrames[16] = {230, 221, 224, 223, 225, 235, 221, 226, 234, 221, 229, 228, 227, 221, 231, 233};
    return index >= 0 && index < 16 ? kFrames[index] : 221;
}

ScreenChallenges::View ScreenChallenges::viewFor(const LogicSurvivalProgress& run, int64_t now)
{
    // The window's bounds are unsigned seconds on the server's clock.
    const int64_t start = static_cast<uint32_t>(run.getEventStart());
    const int64_t end = static_cast<uint32_t>(run.getEventEnd());
    // Both bounds are exclusive. With a window of 100 to 200, times 101 to 199 give Running or
    // Finished, while 100 and 200 themselves give Waiting. A collected chest matters just inside
    // the window; outside it the answer is Waiting either way.
    if (start < now && now < end) {
        return run.isChestCollected() ? Finished : Running;
    }
    return Waiting;
}

std::string ScreenChallenges::modeName(const LogicSurvivalModeData& mode)
{
    std::string name = Localization::getText(mode.m_name.c_str());
    if (name.find("%s") == std::string::npos) {
        return name;
    }
    // A name made for a card keeps its "%s" when the mode has no card.
    for (int32_t unit : mode.m_deck) {
        // -1 marks an empty deck slot, so a deck of -1, 7, 9 names the mode after card 7.
        if (unit != -1) {
            return screennodes::replacedAll(name, "%s", screenServices().cardName(unit));
        }
    }
    return name;
}

// Looked up afresh on each call and not kept, because the home may be absent; callers test for
// null.
const LogicSurvivalProgress* ScreenChallenges::run() const
{
    LogicGameHome* home = screennodes::gameHome();
    return home != nullptr ? home->getSurvivalProgress() : nullptr;
}

const LogicSurvivalModeData* ScreenChallenges::mode() const
{
    const LogicSurvivalProgress* progress = run();
    return progress != nullptr ? progress->getModeData() : nullptr;
}

// With no home or avatar the level is 0, which is below UnlockLevel, so the panel is built locked.
int32_t ScreenChallenges::expLevel() const
{
    LogicGameHome* home = screennodes::gameHome();
    const LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
    return avatar != nullptr ? avatar->getExpLevel() : 0;
}

// A fresh entry just raises the flag; the work waits for update, where the view is settled before
// refresh reads it.
void ScreenChallenges::enter(bool resumed)
{
    if (!resumed) {
        m_refreshWanted = true;
    }
}

// The view and its content stay in place here. A later refresh makes the chest again through
// updateChest, which creates one whenever m_chest is null and the egg node is found.
void ScreenChallenges::exit(bool removed)
{
    if (removed) {
        releaseChest();
    }
}

void ScreenChallenges::onShow(int32_t) { screenServices().reportScreenShown("Events"); }

void ScreenChallenges::loadIntoParent(f::UINode* page, float)
{
    m_page = page;
    // Emptied before loading so that a second load doesn't leave two copies of each template for
    // findChild to choose from.
    m_templates.removeAllChildren(true, true);
    std::string error;
    f::UILayoutLoader::loadFile(challengesui::kWaitLayout, &m_templates, true, &error);
    f::UILayoutLoader::loadFile(challengesui::kItemLayout, &m_templates, true, &error);
    f::UINode* tooltip = mainnodes::find(page, "TOOLTIP");
    m_tipBase = mainnodes::find(tooltip, "TEXT_BASE");
    m_tipText = mainnodes::find(tooltip, "TEXT");
    m_leader0 = mainnodes::find(tooltip, "LEADER0");
    m_leader1 = mainnodes::find(tooltip, "LEADER1");
    // The bubble's laid-out rectangle is saved because refresh overwrites it. Each resize starts
    // from these numbers, so repeated refreshes don't add up to a drift.
    if (m_tipBase != nullptr) {
        m_tipPos[0] = m_tipBase->x;
        m_tipPos[1] = m_tipBase->y;
        m_tipSize[0] = m_tipBase->w;
        m_tipSize[1] = m_tipBase->h;
    }
    m_content = mainnodes::find(page, "CONTENT");
}

void ScreenChallenges::unload()
{
    // The chest goes before the content is emptied, so m_chest is already null when the tree it
    // was made for is taken down.
    releaseChest();
    m_timer = nullptr;
    m_panel = nullptr;
    if (m_content != nullptr) {
        m_content->removeAllChildren(true, true);
    }
    m_templates.removeAllChildren(true, true);
    // viewFor never returns NotBuilt, so the first update with a run after this is bound to
    // rebuild.
    m_view = NotBuilt;
}

// The screen owns the chest. It is unlinked from its parent before the delete so that the parent
// keeps no pointer to it, and the null left behind makes a repeated call, such as exit followed by
// unload, return at once.
void ScreenChallenges::releaseChest()
{
    if (m_chest == nullptr) {
        return;
    }
    m_chest->clearAnimation();
    if (f::UINode* parent = m_chest->getParent()) {
        parent->removeChild(m_chest);
    }
    delete m_chest;
    m_chest = nullptr;
}

void ScreenChallenges::setTimer(int64_t seconds)
{
    if (m_timer == nullptr) {
        return;
    }
    // Clamped before narrowing: a negative rest shows as 0, and a span beyond 32 bits is capped
    // instead of wrapping.
    const String text = formatTimeSpan(static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, INT32_MAX)), true);
    mainnodes::setText(m_timer, text.c_str());
    challengesui::invalidate(m_timer);
}

void ScreenChallenges::update(float dt)
{
    // The flag is shared with the fly-in code and is cleared when read, so raising it leads to a
    // single refresh. If there is no run yet, m_refreshWanted stays set and the refresh waits for
    // one.
    if (resourceFlyIn().challengesTabDirty) {
        resourceFlyIn().challengesTabDirty = false;
        m_refreshWanted = true;
    }
    const LogicSurvivalProgress* progress = run();
    if (progress == nullptr) {
        return;
    }
    const int64_t now = challengesui::serverNow();
    const int64_t start = static_cast<uint32_t>(progress->getEventStart());
    const int64_t end = static_cast<uint32_t>(progress->getEventEnd());
    const View view = viewFor(*progress, now);
    // Built first, so the new content's timer shows from its first frame.
    if (view != m_view) {
        // Stored before the call because build and refresh both read m_view to decide what to
        // show.
        m_view = view;
        rebuild();
    }
    if (view == Running || view == Finished) {
        if (view == Running) {
            animate(dt);
        }
        // An open window counts down to its end, even once the chest is collected. Before the
        // window the count runs to its start, and after it the timer's parent is hidden.
        setTimer(end - now);
    } else if (now < start) {
        setTimer(start - now);
        mainnodes::show(m_timer != nullptr ? m_timer->getParent() : nullptr, true);
    } else {
        mainnodes::show(m_timer != nullptr ? m_timer->getParent() : nullptr, false);
    }
    // A rebuild has already refreshed and cleared the flag, so a view change isn't followed by a
    // second refresh in the same frame.
    if (m_refreshWanted) {
        refresh();
    }
}

void ScreenChallenges::rebuild()
{
    releaseChest();
    // These pointers lead into the content that is about to be removed. They are cleared first
    // because build returns early for the waiting panel or a missing template, and refresh would
    // then follow stale ones.
    m_timer = nullptr;
    m_panel = nullptr;
    m_losses = nullptr;
    m_play = m_lock = m_lockText = m_claim = nullptr;
    m_bar = m_barBg = m_barGlow = m_barHeader = m_barNode = m_barValue = nullptr;
    for (int32_t i = 0; i < MaxLosses; ++i) {
        m_lossSlots[i] = m_checks[i] = nullptr;
    }
    // -1 means no animation is pending; one that was under way when the view changed is dropped
    // along with its nodes.
    m_lossMark = -1;
    m_winStep = -1;
    m_progress = 0.0f;
    if (m_content != nullptr) {
        m_content->removeAllChildren(true, true);
        build();
    }
    // Runs even without content, since the tooltip belongs to the page and still needs its text
    // and size.
    refresh();
}

void ScreenChallenges::build()
{
    const LogicSurvivalModeData* data = mode();
    // A run without a mode record (its index outside 0..2) has nothing to
    // run: it waits.
    const int32_t view = data == nullptr ? Waiting : m_view;
    if (view == Waiting || view == Finished) {
        const f::UINode* templ = m_templates.findChild("WAIT_PVP", true);
        if (templ == nullptr) {
            return;
        }
        f::UINode* wait = templ->clone();
        m_content->addChild(wait);
        f::UINode* name = mainnodes::find(wait, "NAME");
        f::UINode* picture = mainnodes::find(wait, "PIC");
        if (view == Finished) {
            // data can't be null here: a missing record has already turned the view into Waiting.
            mainnodes::setText(name, modeName(*data));
            if (data->m_event >= 0) {
                screennodes::setFrame(picture, eventPictureFrame(data->m_event));
            }
        }
        mainnodes::setText(mainnodes::find(wait, "TIMER_HEADER"), screennodes::textByIndex(view == Finished ? challengesui::kFinishedText : challengesui::kWaitText));
        m_timer = m_content->findChild("TIMER", false);
        return;
    }

    // Filled slots are packed to the front in deck order. A deck of 5, -1, 7 gives cards 5 and 7
    // with cardCount 2, which selects the N_CARDS2 group below.
    int32_t cards[LogicSurvivalModeData::DECK_SIZE];
    int32_t cardCount = 0;
    for (int32_t unit : data->m_deck) {
        if (unit != -1) {
            cards[cardCount++] = unit;
        }
    }
    const f::UINode* templ = m_templates.findChild("ITEM_PVP", true);
    if (templ == nullptr) {
        return;
    }
    m_panel = templ->clone();
    m_content->addChild(m_panel);
    // Has to follow addChild, because updateChest searches for the egg node from m_content
    // downwards.
    updateChest(run()->getWins());
    f::UINode* event = mainnodes::find(m_panel, "EVENT");
    if (data->m_event >= 0) {
        screennodes::setFrame(mainnodes::find(event, "PIC"), eventPictureFrame(data->m_event));
    }
    mainnodes::setText(mainnodes::find(m_panel, "DESC"), Localization::getText(data->m_description.c_str()));
    screennodes::attach(mainnodes::find(m_panel, "INFO"), this, &ScreenChallenges::onInfo);
    m_losses = mainnodes::find(m_panel, "LOSSES");
    for (int32_t i = 0; i < MaxLosses; ++i) {
        const std::string slot = "LOSSES_" + std::to_string(i);
        m_lossSlots[i] = mainnodes::find(m_losses, slot.c_str());
        m_checks[i] = mainnodes::find(m_lossSlots[i], "CHECK");
        mainnodes::show(m_checks[i], false);
    }
    m_bar = mainnodes::find(m_panel, "PROGRESS_BAR");
    // The laid-out width stands for ten wins; placeBar and animate derive each other width and
    // position from it.
    if (m_bar != nullptr) {
        m_barWidth = m_bar->w;
        m_barPos[0] = m_bar->x;
        m_barPos[1] = m_bar->y;
        m_barPos[2] = m_bar->z;
    }
    m_barBg = mainnodes::find(m_panel, "PROGRESS_BG");
    m_barGlow = mainnodes::find(m_panel, "PROGRESS_BGGLOW");
    m_barHeader = mainnodes::find(m_panel, "PROGRESS_HEADER");
    m_play = mainnodes::find(m_panel, "FRAXLE");
    screennodes::attach(m_play, this, &ScreenChallenges::onPlay);
    m_lock = mainnodes::find(m_panel, "LOCK");
    m_lockText = mainnodes::find(m_panel, "LOCKED_TXT");
    mainnodes::setText(m_lockText, screennodes::replacedAll(screennodes::textByIndex(challengesui::kLockText), "{0}", std::to_string(UnlockLevel)));
    m_claim = mainnodes::find(m_panel, "CLAIM");
    screennodes::attach(m_claim, this, &ScreenChallenges::onClaim);
    // Claim isn't considered here. The refresh that closes rebuild swaps Play for Claim when it is
    // due, and leaves the lock alone below the unlock level.
    setButtons(expLevel() < UnlockLevel ? Locked : Play);

    // The bound is inclusive since a deck may have anything from no cards to DECK_SIZE cards, with
    // one group per count.
    for (int32_t k = 0; k <= LogicSurvivalModeData::DECK_SIZE; ++k) {
        const std::string groupName = "N_CARDS" + std::to_string(k);
        f::UINode* group = m_panel->findChild(groupName.c_str(), false);
        if (group == nullptr) {
            continue;
        }
        // Groups for other counts are unlinked and then deleted, so the one matching group is left
        // in the panel.
        if (k != cardCount) {
            group->getParent()->removeChild(group);
            delete group;
            continue;
        }
        mainnodes::show(group, true);
        for (int32_t i = 0; i < cardCount; ++i) {
            const std::string cardName = "CARD" + std::to_string(i);
            f::UINode* card = group->findChild(cardName.c_str(), false);
            if (card == nullptr) {
                continue;
            }
            screennodes::setFrame(card, UICard::rarityFrame(UICard::unitRarity(cards[i])));
            if (f::UINode* icon = card->findChild("ICON", false)) {
                UICard::setCardPicture(icon, cards[i]);
            }
        }
    }
    mainnodes::setText(mainnodes::find(m_panel, "NAME"), modeName(*data));
    m_barNode = mainnodes::find(m_panel, "PROGRESS_NODE");
    m_barValue = mainnodes::find(m_panel, "PROGRESS_VALUE");
    const LogicSurvivalProgress* progress = run();
    // The shown counts start equal to the run's, so a rebuilt panel displays earlier wins and
    // losses at once instead of replaying their animations.
    m_shownWins = progress->getWins();
    m_shownLosses = progress->getLosses();
    placeBar(std::min(m_shownWins, MaxWins) * 0.1f * m_barWidth);
    m_timer = m_content->findChild("TIMER", false);
}

void ScreenChallenges::placeBar(float width)
{
    if (m_bar == nullptr) {
        return;
    }
    m_bar->w = width;
    // Moving x by half of the lost width keeps the left end still when x is the bar's centre. A
    // full width of 200 at x 0 spans -100 to 100; at width 100, x becomes -50 and the bar spans
    // -100 to 0.
    m_bar->x = m_barPos[0] + (width - m_barWidth) * 0.5f;
    m_bar->y = m_barPos[1];
    m_bar->z = m_barPos[2];
}

void ScreenChallenges::setButtons(int32_t buttonMode)
{
    // Without a running panel these nodes are null and there are no buttons to switch.
    if (m_play == nullptr || m_lock == nullptr) {
        return;
    }
    mainnodes::show(m_play, buttonMode == Play);
    mainnodes::show(m_claim, buttonMode == Claim);
    mainnodes::show(m_lock, buttonMode == Locked);
    mainnodes::show(m_lockText, buttonMode == Locked);
    const bool parts = buttonMode != Locked;
    mainnodes::show(m_losses, parts);
    for (f::UINode* slot : m_lossSlots) {
        mainnodes::show(slot, parts);
    }
    for (f::UINode* node : {m_barGlow, m_barBg, m_barHeader}) {
        mainnodes::show(node, parts);
    }
    // The bar and its count go with their background (not left floating
    // over the lock).
    mainnodes::show(m_panel != nullptr ? m_panel->findChild("PROGRESS_NODE", false) : nullptr, parts);
    // The bar is hidden here but not shown again for the other modes: showWins decides that,
    // because a run with no wins has no bar to show.
    if (!parts) {
        mainnodes::show(m_bar, false);
    }
}

void ScreenChallenges::updateChest(int32_t wins)
{
    const LogicSurvivalModeData* data = mode();
    f::UINode* egg = m_content != nullptr ? m_content->findChild("PVPEGG", false) : nullptr;
    if (data == nullptr || egg == nullptr) {
        return;
    }
    // The first call creates the chest and makes the egg node clickable with the same handler as
    // the claim button. Later calls change the type of the existing chest, so a refresh neither
    // stacks chests nor attaches the handler twice.
    if (m_chest == nullptr) {
        m_chest = UINodeItemChest::create(egg, ChestVariant, data->m_rewardChest, 0, 0.0f);
        screennodes::attach(egg, this, &ScreenChallenges::onClaim);
    } else {
        m_chest->setChestType(data->m_rewardChest);
    }
    if (m_chest != nullptr) {
        // A full chest that is not active spins.
        m_chest->setProgress(wins < MaxWins, 1.0f);
    }
}

void ScreenChallenges::refresh()
{
    m_refreshWanted = false;
    const LogicSurvivalProgress* progress = run();
    if (progress == nullptr) {
        return;
    }
    const int32_t wins = progress->getWins();
    // The waiting view keeps the ordinary tip even if the run still holds ten wins.
    const bool full = (m_view == Running || m_view == Finished) && wins == MaxWins;
    mainnodes::show(m_leader0, !full);
    mainnodes::show(m_leader1, full);
    mainnodes::setText(m_tipText, screennodes::textByIndex(full ? challengesui::kClaimTipText : challengesui::kTipText));
    if (m_tipBase != nullptr) {
        const float textW = mainnodes::drawnTextWidth(m_tipText);
        const float textH = m_tipText != nullptr ? m_tipText->h : 0.0f;
        // The bubble is the text plus a margin, with a lower limit. Text 100 wide gives 190, not
        // 170; text 200 wide gives 270. With a laid-out width of 190, the latter moves the
        // bubble's x by -40, and the text's x is set to the same -40 below.
        const float bubbleW = std::max(textW + 70.0f, 190.0f);
        const float bubbleH = std::max(textH + 60.0f, 100.0f);
        m_tipBase->x = m_tipPos[0] + (m_tipSize[0] - bubbleW) * 0.5f;
        m_tipBase->y = m_tipPos[1] + (m_tipSize[1] - bubbleH) * 0.5f;
        m_tipBase->w = bubbleW;
        m_tipBase->h = bubbleH;
        if (m_tipText != nullptr) {
            m_tipText->x = (m_tipSize[0] - bubbleW) * 0.5f;
        }
        if (f::UIAnimList* list = screenServices().animList()) {
            // The bubble is added to the list once, while its animation is started again on each
            // refresh.
            if (!list->contains(m_tipBase)) {
                list->add(m_tipBase, 0, true, 0.0f);
            }
            list->play(m_tipBase, true, 0.0f);
        }
    }
    const bool hasMode = mode() != nullptr;
    switch (m_view) {
        case Running:
            // A running view without a mode record was built as the waiting panel, so there are no
            // losses, wins or buttons to update.
            if (!hasMode) {
                break;
            }
            showLosses(progress->getLosses());
            showWins(wins);
            updateChest(wins);
            // Below the unlock level the lock set by build stays. A refresh after the level is
            // reached replaces it with Play or Claim, without a rebuild.
            if (expLevel() >= UnlockLevel) {
                setButtons(wins >= MaxWins && !progress->isChestCollected() ? Claim : Play);
            }
            break;
        case Waiting:
            // Before and after the event the chest is drawn as if full, whatever the run's own
            // count is.
            updateChest(MaxWins);
            break;
        case Finished:
            updateChest(wins);
            break;
        default:
            break;
    }
}

void ScreenChallenges::showLosses(int32_t losses)
{
    for (f::UINode* check : m_checks) {
        mainnodes::show(check, false);
    }
    // With 1 loss shown and 2 in the run, m_lossMark becomes 1: the first check is shown straight
    // away and animate brings in the second. The mark is capped at the last slot, so 5 losses
    // still give index 2.
    if (losses >= 1 && m_shownLosses < losses) {
        m_lossMark = std::min(losses, MaxLosses) - 1;
        m_progress = 0.0f;
    } else if (m_shownLosses > losses) {
        m_shownLosses = losses;
    }
    for (int32_t i = 0; i < MaxLosses && i < m_shownLosses; ++i) {
        mainnodes::show(m_checks[i], true);
    }
}

void ScreenChallenges::showWins(int32_t wins)
{
    mainnodes::show(m_bar, wins != 0 && expLevel() >= UnlockLevel);
    if (wins >= 1 && m_shownWins < wins) {
        // animate tests just the sign of this value; the bar's target comes from the run itself.
        m_winStep = wins - 1;
        m_progress = 0.0f;
    } else if (m_shownWins > wins) {
        m_shownWins = wins;
        // Going down, the bar jumps to its new width, since animate runs for gains alone.
        placeBar(std::min(wins, MaxWins) * 0.1f * m_barWidth);
    }
    mainnodes::setText(m_barValue, Localization::getText((std::to_string(wins) + "/" + std::to_string(MaxWins)).c_str()));
    challengesui::invalidate(m_barValue);
    // The header and the value side by side, 6 apart, centred on the bar:
    // each box hugs its text as drawn (the readable floor may grow it), so
    // a left-aligned text starts where its box does.
    const float header = mainnodes::drawnTextWidth(m_barHeader);
    const float value = mainnodes::drawnTextWidth(m_barValue);
    // With a header 60 wide and a value 30 wide, x becomes -18 and 33. Taken as centres, the
    // header spans -48 to 12 and the value 18 to 48: a gap of 6, and 96 in all around 0.
    if (m_barHeader != nullptr) {
        m_barHeader->w = header;
        m_barHeader->x = -(6.0f + value) * 0.5f;
    }
    if (m_barValue != nullptr) {
        m_barValue->w = value;
        m_barValue->x = (header + 6.0f) * 0.5f;
    }
}

void ScreenChallenges::animate(float dt)
{
    const LogicSurvivalProgress* progress = run();
    if (progress == nullptr) {
        return;
    }
    // The range test also guards the index into m_checks. At LossSpeed 4.5 the progress is full
    // after dt adds up to about 0.22.
    if (m_lossMark >= 0 && m_lossMark < MaxLosses) {
        m_progress = std::min(m_progress + dt * LossSpeed, 1.0f);
        f::UINode* mark = m_checks[m_lossMark];
        mainnodes::show(mark, true);
        if (mark != nullptr) {
            // The check shrinks from 40 times its size to its normal one while its alpha climbs
            // from 0.5 to 1.
            mark->setScale(challengesui::ease(challengesui::kEaseBackOut, m_progress, 40.0f, 1.0f));
            mark->a = challengesui::ease(challengesui::kEaseLinear, m_progress, 0.5f, 1.0f);
        }
        if (m_progress >= 1.0f) {
            screenServices().playSound(challengesui::kLossSound, 0.1f);
            m_progress = 0.0f;
            m_lossMark = -1;
            // Catching up here ends the difference that showLosses looks for; otherwise the next
            // refresh would start the same mark again.
            m_shownLosses = progress->getLosses();
        }
    }
    if (m_winStep >= 0) {
        m_progress = std::min(m_progress + dt * WinSpeed, 1.0f);
        // Wins past ten (a stray count) keep the bar full.
        const float from = std::min(m_shownWins, MaxWins) * 0.1f * m_barWidth;
        // m_shownWins stays put until the end, so the starting width holds still while the bar
        // grows. Going from 3 to 4 wins on a bar 200 wide runs from 60 to 80.
        const float to = std::min(progress->getWins(), MaxWins) * 0.1f * m_barWidth;
        placeBar(challengesui::ease(challengesui::kEaseLinear, m_progress, from, to));
        if (m_progress >= 1.0f) {
            screenServices().playSound(challengesui::kWinSound, 0.1f);
            m_progress = 0.0f;
            m_winStep = -1;
            m_shownWins = progress->getWins();
        }
    }
}

void ScreenChallenges::onPlay(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    const LogicSurvivalProgress* progress = run();
    if (progress == nullptr) {
        return;
    }
    const int32_t wins = progress->getWins();
    ScreenServices& services = screenServices();
    // The order matters. A full run with its chest still waiting ignores the click even if it also
    // has three losses, so the offer to buy tries never covers an unclaimed reward.
    if (wins >= MaxWins && !progress->isChestCollected()) {
        return;
    }
    if (progress->getLosses() >= MaxLosses) {
        // Only a run with a mode has tries to buy.
        if (mode() != nullptr) {
            services.pushState(BuyTriesState, 1);
        }
        return;
    }
    // A full run whose chest is already collected falls through to here and starts nothing.
    if (wins < MaxWins) {
        services.reportEvent("PVP Challenge Entered Matchmaking", "EventID=" + std::to_string(progress->getActiveId()));
        services.requestBattle(BattleCode);
    }
}

void ScreenChallenges::onClaim(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    ScreenServices& services = screenServices();
    ClientLogic* logic = services.clientLogic();
    // Until the tutorial is complete a click does nothing at all, not even the preview further
    // down.
    if (logic == nullptr || logic->getHome() == nullptr || !logic->isTutorialComplete()) {
        return;
    }
    // 1: the check passed and the command went out.
    if (logic->collectChallengeChest() != 0) {
        services.playSound(challengesui::kClaimSound, 1.0f);
        return;
    }
    // Refused: the chest's contents instead.
    const LogicSurvivalModeData* data = mode();
    if (data == nullptr) {
        return;
    }
    services.prepareChestPreview(10, data->m_rewardChest, 9, 0, screennodes::textByIndex(challengesui::kChestText));
    services.pushState(ShopConfirmState, 1);
}

void ScreenChallenges::onInfo(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    TooltipRequest tip;
    // The info button is part of the running panel, so m_panel is set when this is reached, and
    // the offsets are given relative to it.
    tip.at = m_panel;
    tip.text = screennodes::textByIndex(challengesui::kInfoText);
    tip.side = 2;
    tip.offset[0] = 20.0f;
    tip.offset[1] = -260.0f;
    tip.closing = 0;
    tip.minSeconds = 1.0f;
    screenServices().showTooltip(tip);
    screenServices().playSound(challengesui::kInfoSound, 1.0f);
}

}  // namespace kv
