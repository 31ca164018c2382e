// The battle screen's input side: picking a card, aiming with a drag, and
// turning the lift into a launch paid now, held until the mana comes, or
// refused; plus the hand's slots and the cost shown on the mana bar.
#include "app/fight/StateProtoFootball.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/fight/FightNodes.h"
#include "audio/AudioDefs.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/tutorial/ChallengeIntroPanel.h"
#include "battle/match/Challenge.h"
#include "battle/match/GameEventDbgDropBox.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "logic/client/ClientLogic.h"
#include "protocol/session/Session.h"
#include "screens/UICard.h"
#include "visual/world/BattleViewState.h"

namespace kv {

using namespace fightui;

namespace {

// Ticks added to a local launch before its drop event is due: a launch at tick 600 carries 630.
constexpr int32_t kFightDropDelay = 30;

// Frames of the card atlas (the card widget's lookup by name) and the
// rarity backgrounds.
constexpr const char* kFightCardAtlas = "UI:Cards";
constexpr const char* kFightMenuAtlas = "UI:Menu";
int32_t fightCardFrame(int32_t unit) { return UICard::cardFrame(unit); }
// A unit number out of range counts as rarity 0. The clamp keeps the result within frames 256 to
// 259, so rarity 2 gives 258.
int32_t fightRarityFrame(int32_t unit)
{
    const int32_t rarity = unit >= 0 && unit < BattleConfig::UNIT_COUNT ? BattleConfig::getUnit(unit).m_rarity : 0;
    return 256 + std::clamp(rarity, 0, 3);
}

// A unit number out of range costs 0 slots, for which updateCostBar hides the cost mark.
int32_t fightCostSlots(int32_t unit)
{
    return unit >= 0 && unit < BattleConfig::UNIT_COUNT ? BattleConfig::getUnit(unit).m_manaCostSlots : 0;
}

void fightPlay(int32_t index, float volume = 1.0f) { playFightSound(index, 1.0f, volume); }

// Empty means that the audio's own unit table is used.
std::vector<int32_t> g_fightSelectionSounds;

// The per-unit selection sound (0: none): the audio's unit table unless a
// table was installed in its place.
int32_t fightSelectionSound(int32_t unit)
{
    if (g_fightSelectionSounds.empty()) {
        return AudioDefs::unitSound(unit, AudioDefs::ColumnSelect);
    }
    // Once a table is installed, a unit beyond its end is silent; it does not fall back to the
    // audio's table.
    return unit >= 0 && static_cast<size_t>(unit) < g_fightSelectionSounds.size()
               ? g_fightSelectionSounds[static_cast<size_t>(unit)]
               : 0;
}

}  // namespace

// Null without a match and also while the local player's index is out of range, as it may be for a
// match without a player of its own, so callers test the result before using it.
MatchPlayer* StateProtoFootball::getLocalMatchPlayer() const
{
    Match* m = match();
    if (m == nullptr || m->localPlayer < 0 || m->localPlayer >= Match::MAX_PLAYERS) {
        return nullptr;
    }
    return &m->players[m->localPlayer];
}

// Slots 0 to 3 are the playable hand and 4 is the next card. The result is 0 without a player and
// -1 for a slot out of range; callers that must tell a missing player from unit 0 test
// getLocalMatchPlayer themselves.
int32_t StateProtoFootball::handCard(int32_t slot) const
{
    const MatchPlayer* player = getLocalMatchPlayer();
    if (player == nullptr) {
        return 0;
    }
    return slot >= 0 && slot < 5 ? player->deck.hand[slot] : -1;
}

int32_t StateProtoFootball::selectedCard() const { return m_selectedSlot < 0 ? -1 : handCard(m_selectedSlot); }

void StateProtoFootball::hideSelectionFrames()
{
    for (int i = 0; i < 4; ++i) {
        show(m_slots[i].selection, false);
    }
}

// Looks up the nodes of the four hand slots and the next card. The next card gets no selection
// frame, limit mark or tap listener. It may run again on the same nodes: the listener and the rest
// position are set only the first time.
void StateProtoFootball::bindSlots()
{
    for (int i = 0; i < 5; ++i) {
        CardSlot& s = m_slots[i];
        char name[16];
        std::snprintf(name, sizeof name, "CARD%d", i);
        s.card = node(name);
        std::snprintf(name, sizeof name, "CARD_BG%d", i);
        s.background = node(name);
        std::snprintf(name, sizeof name, "SELECTION%d", i);
        // Searched under the deck node when there is one, otherwise under the whole screen.
        s.selection = i < 4 ? find(m_deck != nullptr ? m_deck : m_root, name) : nullptr;
        s.cost = find(s.background, "COST");
        s.limitBackground = i < 4 ? find(s.background, "LIMIT_BG") : nullptr;
        s.limit = find(s.limitBackground, "LIMIT");
        s.timer = find(s.background, "TIMER");
        std::snprintf(name, sizeof name, "CARD_TAP%d", i);
        s.tap = node(name);
        setText(s.cost, "");
        // An existing listener is kept, so binding again neither allocates a second one nor
        // replaces the first.
        if (i < 4 && s.tap != nullptr && s.tap->getListener() == nullptr) {
            s.tap->setListener(new f::UIFunctor<StateProtoFootball>(this, &StateProtoFootball::onCardTap));
        }
        // -1, -1 means not recorded yet. A later call must not record again, because
        // updateCardFlyIn may have moved the node away from its layout position by then.
        if (s.background != nullptr && s.rest[0] == -1.0f && s.rest[1] == -1.0f) {
            s.rest[0] = s.background->x;
            s.rest[1] = s.background->y;
        }
        setAtlasFrame(s.card, kFightMenuAtlas, NoCardFrame);
        setFlag(s.background, f::UINode::AnimatedScale, true);
        show(s.limitBackground, false);
        s.timerMana = 0;
    }
}

void StateProtoFootball::onCardTap(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    // The slot is the number after "CARD_TAP" (at most three digits).
    const char* name = sender->getName();
    const char* digits = name + 8;
    if (std::strncmp(name, "CARD_TAP", 8) != 0) {
        return;
    }
    int32_t slot = 0;
    int32_t count = 0;
    // Stops at the first character that is not a digit, so "CARD_TAP2" gives slot 2. "CARD_TAP4",
    // the next card, is turned away below because it cannot be played yet.
    while (count < 3 && digits[count] >= '0' && digits[count] <= '9') {
        slot = slot * 10 + (digits[count] - '0');
        ++count;
    }
    if (count == 0 || slot > 3) {
        return;
    }
    selectCardSlot(slot);
}

// Picks a hand slot for a tap and for AutoPlay alike. The slot is stored before the sling and the
// cost mark are refreshed, since both read the card through m_selectedSlot.
void StateProtoFootball::selectCardSlot(int32_t slot)
{
    if (slot < 0 || slot > 3) {
        return;
    }
    deselect(false);
    m_selectedSlot = slot;
    // Picking the highlighted slot again stops here, so its selection sound does not play a second
    // time.
    if (slot == m_highlightedSlot) {
        return;
    }
    hideSelectionFrames();
    m_highlightedSlot = slot;
    applySelectionToSling();
    updateCostBar();
}

// Drops the selection and hides the cost mark. Without force, a challenge that keeps its card
// selected turns the call into nothing. The frame of the highlighted slot is left showing, so
// callers that want no frame at all set m_highlightedSlot to -1 and call hideSelectionFrames
// first.
void StateProtoFootball::deselect(bool force)
{
    Match* m = match();
    if (!force && m != nullptr && m->challenge != nullptr && m->challenge->keepsCardSelected()) {
        return;
    }
    m_selectedSlot = -1;
    for (int i = 0; i < 4; ++i) {
        if (i != m_highlightedSlot) {
            show(m_slots[i].selection, false);
        }
    }
    show(m_manaConsume, false);
}

void StateProtoFootball::applySelectionToSling()
{
    const int32_t card = selectedCard();
    // Hand values of -2 and below stand for a card on its way, while -1 stands for no card and
    // goes on to the sling below, without a sound.
    if (card <= -2) {
        // Still being dealt: the update tries again each frame.
        m_waitingForCard = true;
        return;
    }
    m_waitingForCard = false;
    if (card >= 0) {
        const int32_t sound = fightSelectionSound(card);
        if (sound != 0) {
            fightPlay(sound, SelectionVolume);
        }
    }
    // The sling's own active state is passed back in, so changing the card during an aim does not
    // end the aim.
    fightSling().selectCard(card, fightSling().m_active);
}

void StateProtoFootball::updateCostBar()
{
    // The hand names the unit of the card held, which the sling shows.
    const int32_t held = m_selectedSlot >= 0 ? selectedCard() : -1;
    // The text is looked up only when the unit changes. Dropping the card stores -1, so picking
    // the same unit later sets the name again.
    if (held != m_cardNameUnit) {
        m_cardNameUnit = held;
        if (held >= 0) {
            setText(m_cardName, Localization::getText(BattleConfig::getUnit(held).m_name.c_str()));
        }
    }
    show(m_cardName, held >= 0);
    if (m_selectedSlot < 0 || m_manaConsume == nullptr) {
        show(m_manaConsume, false);
        return;
    }
    show(m_slots[m_selectedSlot].selection, true);
    show(m_manaConsume, true);
    const int32_t card = selectedCard();
    const int32_t slots = getLocalMatchPlayer() != nullptr && card >= 0 ? fightCostSlots(card) : 0;
    // The mark is drawn for costs of 1 to 10 slots; an empty slot, a missing player or a cost
    // outside that range hides it.
    if (slots <= 0 || slots > 10) {
        show(m_manaConsume, false);
        return;
    }
    // With a slot width of 20, a cost of 4 gives 10 + 80 = 90. The x below moves by half the
    // difference from the original width: for an original width of 30 that is 30 to the side.
    const float width = 10.0f + m_manaUnitWidth * static_cast<float>(slots);
    if (width != m_manaConsume->w) {
        m_manaConsume->w = width;
        m_manaConsume->x = (width - m_consumeWidth) * 0.5f + m_consumeX;
    }
}

// Returns 3 with no slot selected, 2 when the card can be paid now, 1 when it is close enough to
// wait for its mana, and 0 when the launch must be refused. releaseAim queues a launch on any
// result but 0.
int32_t StateProtoFootball::getSelectedCardAffordability() const
{
    if (m_selectedSlot < 0) {
        return 3;
    }
    const MatchPlayer* player = getLocalMatchPlayer();
    const Match* m = match();
    const int32_t card = selectedCard();
    if (player == nullptr || m == nullptr || card < 0) {
        return 0;
    }
    const int32_t unit = MatchPlayer::manaSlot();
    const int32_t addPerTick = BattleConfig::getManaAddPerTick();
    // Multiplied in 64 bits so that a large slot value cannot overflow.
    const int64_t cost = int64_t{fightCostSlots(card)} * unit;
    if (player->mana >= cost) {
        return 2;
    }
    // Rules whose slot or rate is 0 never let a launch wait.
    if (unit <= 0 || addPerTick == 0) {
        return 0;
    }
    const int64_t rate = int64_t{addPerTick} + m->getExtraManaRate();
    // The allowed gap is half a slot, multiplied by how many times the base rate the mana comes
    // in. With a slot of 1000, a base rate of 10 and a cost of 4000, 3500 is enough to wait; an
    // extra rate of 10 doubles the gap, and 3000 is enough. The rate division drops fractions, so
    // an extra rate of 5 changes nothing.
    const int64_t nearly = cost - int64_t{unit / 2} * (rate / addPerTick);
    return player->mana >= nearly ? 1 : 0;
}

// Turns a screen pixel into a point on the field. out is filled in both cases; the result only
// tells whether the world's camera gave the point, which is why the touch methods can ignore it.
bool StateProtoFootball::groundPoint(int32_t x, int32_t y, float out[3]) const
{
    const Match* m = match();
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    // A mirrored view is undone first: on a screen 1000 wide, x 200 is read as 800.
    const int32_t px = battleViewState().mirrored ? screen.pixelWidth - x : x;
    out[0] = out[1] = out[2] = 0.0f;
    if (m != nullptr && m->world != nullptr &&
        m->world->screenToGround(static_cast<float>(px), static_cast<float>(y), out)) {
        return true;
    }
    // Without a view (headless): the screen maps flat onto the field.
    const float w = screen.pixelWidthF > 0.0f ? screen.pixelWidthF : 1.0f;
    const float h = screen.pixelHeightF > 0.0f ? screen.pixelHeightF : 1.0f;
    // Left to right becomes -20 to 20 and top to bottom becomes 20 to 0, so the middle of the
    // screen is (0, 10).
    out[0] = (static_cast<float>(px) / w - 0.5f) * 40.0f;
    out[1] = (1.0f - static_cast<float>(y) / h) * 20.0f;
    return false;
}

// A touch goes to the challenge first, then to the interface, and starts an aim only if the
// interface did not take it. The challenge therefore sees touches that land on buttons too.
void StateProtoFootball::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    Match* m = match();
    if (m != nullptr && m->challenge != nullptr) {
        m->challenge->onTouchDown(id, static_cast<float>(x), static_cast<float>(y), pressure);
    }
    if (UIInput::touchDown(m_root, id, x, y, false, pressure)) {
        return;
    }
    if (m == nullptr || m->mode == 3) {
        return;
    }
    const float w = f::g_screenMetrics.pixelWidthF;
    const float h = f::g_screenMetrics.pixelHeightF;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Leaves out the borders of the screen. On 1000 x 600 an aim can start from about x 29 to 800
    // and y 20 to 560.
    if (fx < w * 0.0285714f || fx > 0.8f * w || fy < h * 0.0333333f || fy > 0.9333333f * h) {
        return;
    }
    FightSling& sling = fightSling();
    // One finger aims at a time; a second one is ignored until the first has given the sling back.
    if (sling.m_touchId != -1) {
        return;
    }
    const int32_t card = selectedCard();
    float ground[3];
    groundPoint(x, y, ground);
    sling.m_touchId = id;
    sling.selectCard(card, true);
    sling.beginAim(ground);
    sling.drag(ground, card);
}

void StateProtoFootball::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    if (UIInput::touchMove(id, x, y, dx, dy, pressure)) {
        return;
    }
    Match* m = match();
    FightSling& sling = fightSling();
    // Only the touch that began the aim may move it, and only while the sling is still active.
    if (m == nullptr || id != sling.m_touchId || m->mode == 3 || !sling.m_active) {
        return;
    }
    float ground[3];
    groundPoint(x, y, ground);
    sling.drag(ground, m_selectedSlot < 0 ? -1 : selectedCard());
}

void StateProtoFootball::touchUp(int32_t id, int32_t x, int32_t y)
{
    FightSling& sling = fightSling();
    // Ownership is noted and the id cleared before the interface is asked. If the interface takes
    // the lift and the method returns early, the sling is still free for the next touch.
    const bool owner = id == sling.m_touchId;
    if (owner) {
        sling.m_touchId = -1;
    }
    if (UIInput::touchUp(id, x, y)) {
        return;
    }
    float ground[3];
    groundPoint(x, y, ground);
    releaseAim(owner, ground);
}

// Goes through a whole aim in one call, with the same sling steps a finger causes, for a caller
// that already knows its ground points. window holds start x, start y, end x and end y in 16.16,
// so 98304 means 1.5. The card must have been picked with selectCardSlot before. Refused while a
// touch is aiming.
bool StateProtoFootball::slingAtGround(int32_t touchId, const int32_t window[4])
{
    Match* m = match();
    FightSling& sling = fightSling();
    if (m == nullptr || m->mode == 3 || sling.m_touchId != -1) {
        return false;
    }
    // 16.16 values of the field convert to float and back exactly.
    const float from[3] = {static_cast<float>(window[0]) / 65536.0f, static_cast<float>(window[1]) / 65536.0f, 0.0f};
    const float to[3] = {static_cast<float>(window[2]) / 65536.0f, static_cast<float>(window[3]) / 65536.0f, 0.0f};
    const int32_t card = selectedCard();
    // Kept for the comparison at the end, because releaseAim reports nothing back.
    const int32_t manaBefore = getLocalMatchPlayer() != nullptr ? getLocalMatchPlayer()->mana : 0;
    const size_t pendingBefore = m_pendingPlays.size();
    sling.m_touchId = touchId;
    sling.selectCard(card, true);
    sling.beginAim(from);
    sling.drag(from, card);
    sling.drag(to, card);
    sling.m_touchId = -1;
    releaseAim(true, to, window);
    const MatchPlayer* player = getLocalMatchPlayer();
    // A launch shows itself by one of two traces: the mana has changed or a play has joined the
    // queue. A refused aim leaves both alone.
    return player != nullptr && (player->mana != manaBefore || m_pendingPlays.size() != pendingBefore);
}

// Ends an aim in one of three ways: paid and sent now, paid in advance and queued, or refused,
// where the sling is released with false and the card stays selected. ground is where the aim was
// let go. exactWindow, when given, replaces the window the sling worked out.
void StateProtoFootball::releaseAim(bool owner, const float ground[3], const int32_t* exactWindow)
{
    FightSling& sling = fightSling();
    Match* m = match();
    if (m == nullptr || m->mode == 3) {
        return;
    }
    if (!owner || !sling.m_active) {
        return;
    }
    if (m->state != Match::RUNNING) {
        sling.release(false, 0);
        return;
    }
    const int32_t card = selectedCard();
    // Comes before launchValid and before m_dragFixed is read, so both reflect the final point.
    sling.endDrag(ground, card);
    if (!sling.launchValid() || m_selectedSlot < 0) {
        sling.release(false, 0);
        return;
    }
    MatchPlayer* player = getLocalMatchPlayer();
    if (player == nullptr || card < 0) {
        sling.release(false, 0);
        return;
    }
    const int32_t cost = MatchPlayer::unitManaCost(card);
    const int32_t tick = m->tick;
    const int32_t index = m->localPlayer;
    PendingPlay play;
    play.unitType = card;
    // A program's aim goes out as it chose it; a finger's as the sling fitted it.
    const int32_t* window = exactWindow != nullptr ? exactWindow : sling.m_dragFixed;
    std::copy(window, window + 4, play.dragFixed);
    if (tick >= 0 && player->mana >= cost) {
        // A result other than 0 is a refusal. It is tested before the selection is cleared or
        // anything is sent, so the player keeps the card in hand.
        if (m->playCard(index, card, 0) != 0) {
            sling.release(false, 0);
            return;
        }
        // Set first, because deselect would otherwise spare the frame of this slot.
        m_highlightedSlot = -1;
        hideSelectionFrames();
        deselect(false);
        launchQueued(play, tick);
        updateCardSlots(false);
        sling.release(true, tick);
        return;
    }
    // Reached when the mana is short, and also before tick 0 even if the card could be paid; such
    // an early launch is queued as well.
    if (getSelectedCardAffordability() == 0) {
        sling.release(false, 0);
        return;
    }
    const int32_t before = player->mana;
    // The full cost is taken at once, which may push the mana below zero: 3600 less 4000 leaves
    // -400. processPendingPlays holds the queue until the mana is back at zero, and the amount is
    // also added to manaCommitted so that a refused play can be undone.
    player->manaCommitted += cost;
    player->mana -= cost;
    play.unitType = handCard(m_selectedSlot);
    m_pendingPlays.push_back(play);
    const int32_t rate = BattleConfig::getManaAddPerTick() + m->getExtraManaRate();
    // An estimate in whole ticks for the sling: 400 missing at a rate of 20 is 20 ticks, so a
    // launch at tick 600 is announced for 620. A rate of 0 gives no wait, which also avoids
    // dividing by it.
    const int32_t wait = rate > 0 ? (cost - before) / rate : 0;
    const int32_t slot = m_selectedSlot;
    // Marks the slot as played while the launch still waits, so the same card cannot be launched
    // from it twice.
    if (player->deck.hand[slot] >= 0) {
        player->deck.markPlayed(slot);
    }
    m_highlightedSlot = -1;
    hideSelectionFrames();
    deselect(false);
    updateCardSlots(false);
    sling.release(true, tick + wait);
}

namespace {
void (*g_battleCommandSentHook)(int32_t, bool) = nullptr;
}  // namespace

// Holds one hook; a later call replaces it and null turns it off. The hook hears true just before
// a command is sent, and false with the same tick if sending then fails.
void setBattleCommandSentHook(void (*hook)(int32_t tick, bool sent)) { g_battleCommandSentHook = hook; }

// A paid launch goes out: a spell command online, a drop event locally.
void StateProtoFootball::launchQueued(const PendingPlay& play, int32_t tick)
{
    // Used without a null test: both callers have checked the match before they get here.
    Match* m = match();
    // Modes 0 and 1 send a command, provided there is a client logic; mode 2 adds the event to the
    // match directly. Other modes launch nothing.
    if (m->mode == 0 || m->mode == 1) {
        if (ClientLogic* logic = fightClientLogic()) {
            // Told before it goes: a reader on another thread may have it
            // before the send returns.
            const int32_t issued = Zenthar::getCurrentTick();
            if (g_battleCommandSentHook != nullptr) {
                g_battleCommandSentHook(issued, true);
            }
            // Any result but 0 means the command did not go out, so the announcement made above is
            // taken back.
            if (logic->sendDoSpellCommand(play.unitType, play.dragFixed[0], play.dragFixed[1], play.dragFixed[2],
                                          play.dragFixed[3]) != 0 &&
                g_battleCommandSentHook != nullptr) {
                g_battleCommandSentHook(issued, false);
            }
        }
    } else if (m->mode == 2) {
        const int32_t index = m->localPlayer;
        const int32_t level = m->players[index].getCardLevel(play.unitType);
        m->events.add(new GameEventDbgDropBox(index, play.unitType, level, play.dragFixed[0], play.dragFixed[1],
                                              play.dragFixed[2], play.dragFixed[3], tick + kFightDropDelay));
        // The world hears the own drop the way it hears the built-in
        // opponent's: its launch preview flies until the unit lands.
        m->listener().onLaunchScheduled(tick, index, play.unitType, level, play.dragFixed);
    }
}

// Walks the queue in the order the launches were made and sends each one whose mana has come in.
// The cost was already taken by releaseAim, so a play is either launched or refunded here, never
// charged again.
void StateProtoFootball::processPendingPlays()
{
    ClientLogic* logic = fightClientLogic();
    Match* m = match();
    MatchPlayer* player = getLocalMatchPlayer();
    // With a client logic whose battle is gone, nothing more may be sent, so the queue is left as
    // it is.
    if ((logic != nullptr && logic->getBattle() == nullptr) || m == nullptr || player == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_pendingPlays.size();) {
        const int32_t tick = m->tick;
        const PendingPlay play = m_pendingPlays[i];
        // Negative mana means the queued launches are not yet paid off, and that holds back all of
        // them. notBefore is exclusive: a play with notBefore 600 goes at tick 601 at the
        // earliest.
        if (player->mana < 0 || play.notBefore >= tick) {
            ++i;
            continue;
        }
        // A refusal reverses both changes releaseAim made, with the cost from the same function,
        // so the two sums must stay in step.
        if (m->playCard(m->localPlayer, play.unitType, 1) != 0) {
            const int32_t cost = MatchPlayer::unitManaCost(play.unitType);
            player->manaCommitted -= cost;
            player->mana += cost;
        } else {
            launchQueued(play, tick);
        }
        // Removed whether launched or refunded. i is not advanced, because the next play has just
        // moved into this place.
        m_pendingPlays.erase(m_pendingPlays.begin() + static_cast<std::ptrdiff_t>(i));
    }
    updateEventProgress();
}

// Brings the slot nodes in line with the hand: starts the deal animation of an arriving card,
// shrinks away an emptied slot and refreshes cost, rarity and limit. The Circular flag on a
// background doubles as the sign that the slot holds a card.
void StateProtoFootball::updateCardSlots(bool withTeammate)
{
    MatchPlayer* player = getLocalMatchPlayer();
    if (player == nullptr) {
        return;
    }
    show(m_slots[4].card, player->deck.count >= 5);
    const int32_t unit = MatchPlayer::manaSlot();
    for (int i = 0; i < 5; ++i) {
        CardSlot& s = m_slots[i];
        const int32_t card = player->deck.hand[i];
        if (card >= 0) {
            setAtlasFrame(s.card, kFightCardAtlas, fightCardFrame(card));
            f::UINode* bg = s.background;
            if (bg != nullptr && (hidden(bg) || bg->scale < 1.0f)) {
                // Without the flag the slot was empty until now, so its flight starts over at 0. A
                // negative phase is kept, as it still has a delay to run in updateCardFlyIn.
                if (s.phase > 0.0f && (bg->flags & f::UINode::Circular) == 0) {
                    s.phase = 0.0f;
                }
                show(bg, true);
                bg->flags |= f::UINode::Circular;
                bg->scale = 0.0f;
                bg->startScaleAnimation(1, 17, 0, 0.2f, 0.2f, 1.3f, 0.5f, 2.0f * s.phase);
            }
            setFrame(bg, fightRarityFrame(card));
            const int32_t slots = fightCostSlots(card);
            setText(s.cost, std::to_string(slots));
            s.timerMana = unit * slots;
            const MatchDeck::Card* entry = player->deck.findCard(card);
            // A negative usesLeft means the card has no limit to show.
            if (entry != nullptr && entry->usesLeft >= 0 && s.limitBackground != nullptr) {
                show(s.limitBackground, true);
                setText(s.limit, std::to_string(entry->usesLeft));
            }
        } else {
            // Clearing the flag lets the next card dealt here start its flight from the beginning.
            if (!hidden(s.background)) {
                s.background->flags &= ~static_cast<uint32_t>(f::UINode::Circular);
                s.background->startScaleTo(2, 0.1f, 0.0f, s.background->scale);
            }
            s.timerMana = 0;
        }
    }
    Match* m = match();
    // With a single card that the challenge keeps selected, no new tap follows a launch, so the
    // sling is given the card again here.
    if (player->deck.count == 1 && m->challenge != nullptr && m->challenge->keepsCardSelected() &&
        m_selectedSlot >= 0 && selectedCard() >= 0) {
        fightSling().selectCard(selectedCard(), fightSling().m_active);
    }
    if (withTeammate) {
        updateTeammateCards();
    }
}

void StateProtoFootball::updateTeammateCards()
{
    Match* m = match();
    if (m == nullptr || m->settings.playerCount != 4 || m->localPlayer < 0) {
        return;
    }
    // The teammate sits two places further on, wrapping at four: players 0 and 2 belong together,
    // as do 1 and 3.
    const MatchPlayer& mate = m->players[(m->localPlayer + 2) & 3];
    for (int i = 0; i < 4; ++i) {
        const int32_t card = mate.deck.hand[i];
        show(m_teammateCards[i][2], false);
        if (card < 0) {
            setAtlasFrame(m_teammateCards[i][1], kFightMenuAtlas, NoCardFrame);
            continue;
        }
        setAtlasFrame(m_teammateCards[i][1], kFightCardAtlas, fightCardFrame(card));
        setFrame(m_teammateCards[i][0], fightRarityFrame(card));
        // An empty slot has already been skipped, so a negative m_teammateAimCard marks none of
        // the cards.
        show(m_teammateCards[i][2], card == m_teammateAimCard);
    }
}

void StateProtoFootball::setTeammateAimCard(int32_t unitType)
{
    m_teammateAimCard = unitType;
    updateTeammateCards();
}

// Moves each dealt card from the next-card spot to its slot. A phase below 0 waits at the spot, 0
// to 1 is the flight, and 1 or more is at rest. The phase grows by 2.5 a second, so a flight lasts
// 0.4 seconds and a phase of -0.5 delays it by 0.2.
void StateProtoFootball::updateCardFlyIn(float dt)
{
    Match* m = match();
    if (challengeIntroPanel().active()) {
        return;  // the intro panel moves the cards
    }
    // The slots are marked as arrived and their nodes stay where they are.
    if (m->challenge != nullptr && !m->challenge->animatesCardDeal()) {
        for (int i = 0; i < 4; ++i) {
            m_slots[i].phase = 1.0f;
        }
        return;
    }
    const f::UINode* next = m_slots[4].background;
    const float spot[2] = {next != nullptr ? next->x : 0.0f, next != nullptr ? next->y : 0.0f};
    for (int i = 0; i < 4; ++i) {
        CardSlot& s = m_slots[i];
        f::UINode* bg = s.background;
        if (bg == nullptr) {
            continue;
        }
        if (s.phase >= 1.0f) {
            bg->x = s.rest[0];
            bg->y = s.rest[1];
            // A slot can be tapped only once its card has landed, and an empty slot is not made
            // tappable here.
            if ((bg->flags & f::UINode::Circular) != 0 && s.tap != nullptr) {
                s.tap->flags |= f::UINode::Touchable;
                bg->targetScale = s.tap->scale;
            }
        } else if (s.phase < 0.0f) {
            bg->x = spot[0];
            bg->y = spot[1];
            s.phase += 2.5f * dt;
        } else {
            // Quadratic ease-in from the next-card spot to the slot.
            const float e = s.phase * s.phase;
            // At phase 0.5, e is 0.25: a card flying from x 100 to 300 is at 150 halfway through
            // its time.
            bg->x = spot[0] + (s.rest[0] - spot[0]) * e;
            bg->y = spot[1] + (s.rest[1] - spot[1]) * e;
            s.phase += 2.5f * dt;
        }
    }
}

// Drops both the aim and the card, where a refused aim in releaseAim keeps the card. The touch id
// is cleared too, so a finger still down can no longer move or release the sling.
void StateProtoFootball::cancelCardSelection()
{
    FightSling& sling = fightSling();
    sling.release(false, 0);
    sling.selectCard(-1, false);
    sling.m_touchId = -1;
    m_highlightedSlot = -1;
    hideSelectionFrames();
    deselect(false);
}

void StateProtoFootball::onLeaveClicked()
{
    fightPlay(166);
    Match* m = match();
    ClientLogic* logic = fightClientLogic();
    if (logic != nullptr) {
        // A negative challengeParam means there is no challenge to report. The report goes out
        // before destroyBattle ends the battle it belongs to.
        if (m != nullptr && m->settings.challengeParam >= 0) {
            // Outcome 2: the player left the challenge.
            logic->completeChallenge(m->settings.challengeParam, 2);
        }
        logic->destroyBattle();
    }
    // Asked for without a client logic as well, so local battles leave the screen the same way.
    f::StateMachine::requestPop();
}

// Copies the table, so the caller's array may go away afterwards. A count of zero or less empties
// it, which brings back the audio's own sounds.
void setFightSelectionSounds(const int32_t* sounds, int32_t count)
{
    g_fightSelectionSounds.assign(sounds, sounds + std::max(count, 0));
}

}  // namespace kv
