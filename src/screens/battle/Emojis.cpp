/*
 * Runs the emoji panel of a battle: its button, the popup with icons and texts, and a speech
 * bubble for each player slot. load finds the nodes and keeps their original sizes, enter lays
 * them out and makes the panel the top one, update ages and places the bubbles, and exit takes the
 * panel out again. Received messages, the mute choice and the popup's shared state are file-wide,
 * so a message begun in one panel can go on in the next. Taps are sent through the client logic
 * and also shown locally at once. load must come before enter, because the layout starts from the
 * sizes it keeps.
 */
#include "screens/battle/Emojis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "logic/client/ClientLogic.h"
#include "screens/ScreenNodes.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/VisualListener.h"

namespace kv {

namespace {

// Shared by the three panels of one battle.
Emojis::Received g_received[Emojis::Slots];
bool g_muted = false;
// Popup state handed from panel to panel: enter adds the popup to the animation list hidden unless
// this is set.
bool g_popupShared = false;
// The mode a running message was last carried over into; -1 means none yet.
int32_t g_lastMode = -1;
bool g_bannerPhase = false;
// The entered panels in the order they were entered: the last is the top
// state's (a state may enter before the one it replaces exits).
std::vector<Emojis*> g_entered;

// Removes the panel wherever it stands in the list; a panel that is not listed changes nothing.
void forget(Emojis* panel) { g_entered.erase(std::remove(g_entered.begin(), g_entered.end(), panel), g_entered.end()); }

// Indexed by emoji id, with frames running downward: id 0 is 125 and id 5 is 120.
constexpr int32_t kFrames[6] = {125, 124, 123, 122, 121, 120};
constexpr int32_t kSlideType = 3;
constexpr float kSlideDistance = 0.0f;
constexpr float kTextGap = 5.0f;
constexpr float kSecondRowGrowth = 60.0f;

f::UIAnimList* anims() { return screenServices().animList(); }

// The battle the panels belong to (the running battle's match).
Match* currentMatch() { return battleRunner().currentMatch(); }

// Nodes the list holds are animated; the others, or all of them when there is no list, just switch
// visibility. Callers therefore need not know whether animAdd took the node.
void animShow(f::UINode* node, bool show, float start)
{
    if (node == nullptr) {
        return;
    }
    if (f::UIAnimList* list = anims(); list != nullptr && list->contains(node)) {
        list->play(node, show, start);
    } else {
        mainnodes::show(node, show);
    }
}

void animAdd(f::UINode* node, bool hidden)
{
    if (f::UIAnimList* list = anims(); list != nullptr && node != nullptr) {
        // The list slides it out of sight; the layout may have hidden it.
        mainnodes::show(node, true);
        list->add(node, kSlideType, hidden, kSlideDistance);
    } else {
        mainnodes::show(node, !hidden);
    }
}

void animRemove(f::UINode* node)
{
    if (f::UIAnimList* list = anims(); list != nullptr && node != nullptr && list->contains(node)) {
        list->remove(node, true);
    }
}

void setIconFrame(f::UINode* button, int32_t frame)
{
    screennodes::setFrame(mainnodes::find(button, "ICON"), frame);
}

// Texts 16 and 17 keep the sounds of 11 and 12, which they replace late in a match. Text 18 takes
// the place of 13 but plays the sound of 12.
int32_t textSound(int32_t id)
{
    switch (id) {
        case 10: return 106;
        case 11: case 16: return 109;
        case 12: case 17: case 18: return 112;
        case 13: case 15: return 114;
        case 14: return 111;
        default: return -1;
    }
}

std::string playerLevel()
{
    const BarValues bars = screenServices().barValues();
    // -1 marks a level that was not available when the event was reported.
    const int32_t level = bars.present ? bars.expLevel : -1;
    return std::to_string(level);
}

}  // namespace

// A panel destroyed without exit must leave the list too, or top would return a dangling pointer.
Emojis::~Emojis() { forget(this); }

Emojis* Emojis::top() { return g_entered.empty() ? nullptr : g_entered.back(); }
bool Emojis::isMuted() { return g_muted; }
void Emojis::setMuted(bool muted) { g_muted = muted; }
void Emojis::setBannerPhase(bool on) { g_bannerPhase = on; }
bool Emojis::bannerPhase() { return g_bannerPhase; }
// The mask wraps the index into 0 to 3, so 5 reads slot 1.
const Emojis::Received& Emojis::received(int32_t slot) { return g_received[slot & 3]; }

void Emojis::clearReceived()
{
    for (Received& slot : g_received) {
        slot = Received{};
    }
    // The shared state goes back as a whole, so the next battle inherits no mute, open popup or
    // carried-over mode.
    g_popupShared = false;
    g_muted = false;
    g_lastMode = -1;
    g_bannerPhase = false;
}

int32_t Emojis::emojiFrame(int32_t id) { return id >= 0 && id <= 5 ? kFrames[id] : 0; }

std::string Emojis::emojiText(int32_t id)
{
    // Text ids start at 10 while the keys count from 0: id 10 reads the key ending in 0, id 18 the
    // one ending in 8.
    const std::string key = "TID_EMOJI_TEXT_" + std::to_string(id - 10);
    return Localization::getText(key.c_str());
}

int32_t Emojis::slotOf(int32_t player, int32_t localPlayer, int32_t playerCount, bool swapped)
{
    // With four players the index is the slot, and a swapped view exchanges neighbours: player 2
    // goes to slot 3. Either way slot % 2 stays the screen side placeBubble works from.
    if (playerCount == 4) {
        static constexpr int32_t kSwapped[4] = {1, 0, 3, 2};
        return swapped ? kSwapped[player & 3] : (player & 3);
    }
    // The local player lands in slot 0 and the opponent in slot 1, whichever index is local:
    // player 0 seen by local player 1 gives 0 ^ 1 = 1.
    return (player ^ localPlayer) & 1;
}

void Emojis::load(f::UINode* parent, int32_t mode)
{
    m_parent = parent;
    m_mode = mode;
    for (int32_t slot = 0; slot < Slots; ++slot) {
        const std::string name = "EMOJ" + std::to_string(slot);
        EmoteBubble& b = m_bubbles[slot];
        b.bubble = mainnodes::find(parent, name.c_str());
        b.image = mainnodes::find(b.bubble, "IMG");
        b.text = mainnodes::find(b.bubble, "TXT");
        mainnodes::show(b.bubble, false);
        b.captureSize();
        b.time = 0.0f;
    }
    m_button = mainnodes::find(parent, "BUTTON_EMOJI");
    screennodes::attach(m_button, this, &Emojis::onButton);
    m_popup = mainnodes::find(parent, "POPUP_EMOJI");
    // Kept from the untouched layout, because layoutTextEmojis changes the height and needs the
    // original to start from.
    if (m_popup != nullptr) {
        m_popupSize[0] = m_popup->w;
        m_popupSize[1] = m_popup->h;
    }
    m_iconRow = mainnodes::find(m_popup, "EMOICONNODE");
    m_textArea = mainnodes::find(m_popup, "EMOTEXTNODE");
    if (m_textArea != nullptr) {
        m_textAreaSize[0] = m_textArea->w;
        m_textAreaSize[1] = m_textArea->h;
        m_textAreaX = m_textArea->x;
    }
    if (f::UINode* first = mainnodes::find(m_textArea, "EMOTEXT0")) {
        m_textY = first->y;
    }
    for (int32_t n = 0; n < 6; ++n) {
        const std::string name = "EMO" + std::to_string(n);
        m_icons[n] = mainnodes::find(m_iconRow, name.c_str());
        screennodes::attach(m_icons[n], this, &Emojis::onIcon);
        // Cleared so that layoutTextEmojis looks the buttons up in the newly loaded tree and
        // attaches their handler there.
        m_textButtons[n] = nullptr;
    }
    m_mute = mainnodes::find(m_popup, "EMO_MUTE");
    screennodes::attach(m_mute, this, &Emojis::onMute);
}

void Emojis::enter()
{
    // Taking the panel out first keeps it in the list once and moves it to the top when it is
    // entered again.
    forget(this);
    g_entered.push_back(this);
    // The layout comes before the placing, since a second text row makes the popup taller and
    // placePopup works from its height.
    layoutTextEmojis();
    placePopup();
    mainnodes::show(m_button, true);
    for (f::UINode* node : {m_button, m_popup}) {
        if (node != nullptr) {
            node->anchorX = 0.0f;
            // The absolute value makes the step repeatable: a node at -80 goes to 80 and stays
            // there on the next enter.
            node->x = std::fabs(node->x);
        }
    }
    setIconFrame(m_button, ButtonFrame);
    screennodes::setFrame(m_mute, MutedFrame);
    const Match* match = currentMatch();
    // Only in these cases does the button start hidden in the animation list, waiting for
    // animateButton to slide it in. Otherwise it stays visible from the call above.
    if (m_mode == PreMatch ||
        (m_mode == Battle && match != nullptr && (match->getAiProfile() > 0 || match->mode == 2))) {
        animAdd(m_button, true);
    }
    for (EmoteBubble& b : m_bubbles) {
        b.time = 0.0f;
        mainnodes::show(b.bubble, false);
    }
    // A mute lasts through the battle and results panels and ends when the next pre-match panel is
    // entered.
    if (m_mode == PreMatch) {
        g_muted = false;
    }
    setIcons();
    // Must follow setIcons, which would otherwise overwrite the leave icon with the mute state.
    refreshButtonIcon();
    // placePopup has just added the popup as hidden; it is taken out and added again so that its
    // starting state follows g_popupShared.
    animRemove(m_popup);
    animAdd(m_popup, !g_popupShared);
    m_popupOpen = false;
    m_textFinal = false;
}

void Emojis::exit()
{
    animRemove(m_popup);
    animRemove(m_button);
    // The other panels leave the messages in place on exit, so the panel that follows can go on
    // showing them.
    if (m_mode == Results) {
        clearReceived();
    }
    hideBubbles();
    forget(this);
}

void Emojis::setIcons()
{
    // The two buttons carry opposite frames: the main one shows the present state, the mute button
    // the state a tap leads to.
    setIconFrame(m_button, g_muted ? MutedFrame : ButtonFrame);
    screennodes::setFrame(m_mute, g_muted ? ButtonFrame : MutedFrame);
}

void Emojis::hideBubbles()
{
    for (EmoteBubble& b : m_bubbles) {
        mainnodes::show(b.bubble, false);
    }
}

void Emojis::setButtonVisible(bool visible) { mainnodes::show(m_button, visible); }

void Emojis::animateButton(bool show, bool battleOnly)
{
    // The flag chooses between two panels rather than widening the choice: true reaches the battle
    // panel alone, false the pre-match panel alone.
    if ((battleOnly && m_mode == Battle) || (!battleOnly && m_mode == PreMatch)) {
        animShow(m_button, show, 0.0f);
    }
}

bool Emojis::replayPlayback() const
{
    const Match* match = currentMatch();
    return match != nullptr && match->mode == 3;
}

void Emojis::refreshButtonIcon()
{
    const Match* match = currentMatch();
    // For modes from 2 up this matches the case in which onButton leaves instead of opening the
    // popup, so icon and tap agree.
    if (match != nullptr && match->getAiProfile() < 0 && match->mode >= 2) {
        setIconFrame(m_button, LeaveFrame);
    }
}

void Emojis::refreshMuteIcon()
{
    const Match* match = currentMatch();
    // The reverse of the test in refreshButtonIcon: where the button means leaving, its icon is
    // not replaced by the mute state.
    if (match == nullptr || match->getAiProfile() >= 0 || match->mode < 2) {
        setIconFrame(m_button, g_muted ? MutedFrame : ButtonFrame);
    }
}

void Emojis::placePopup()
{
    if (m_popup == nullptr) {
        return;
    }
    animRemove(m_popup);
    // Depends on the current size: a popup 400 wide and 200 high goes to 300, 100, and with a
    // second text row, 260 high, to 300, 130.
    m_popup->x = m_popup->w * 0.5f + 100.0f;
    m_popup->y = m_popup->h * 0.5f;
    animAdd(m_popup, true);
}

void Emojis::layoutTextEmojis()
{
    if (m_popup == nullptr || m_textArea == nullptr) {
        return;
    }
    // Each pass starts from the loaded sizes; without this the growth for a second row would add
    // up with each call.
    m_popup->w = m_popupSize[0];
    m_popup->h = m_popupSize[1];
    m_textArea->w = m_textAreaSize[0];
    m_textArea->h = m_textAreaSize[1];
    m_textArea->x = m_textAreaX;
    const Match* match = currentMatch();
    const bool early = match == nullptr || match->tick < LateTick;
    float widths[6] = {};
    for (int32_t j = 0; j < 6; ++j) {
        if (m_textButtons[j] == nullptr) {
            const std::string name = "EMOTEXT" + std::to_string(j);
            m_textButtons[j] = mainnodes::find(m_textArea, name.c_str());
            screennodes::attach(m_textButtons[j], this, &Emojis::onText);
        }
        int32_t id = 10 + j;
        // Late in the match buttons 1 and 2 change to texts 16 and 17. Button 3 changes by panel,
        // not by time: it is 18 on the results panel and 13 elsewhere.
        if (j == 1 && !early) {
            id = 16;
        } else if (j == 2 && !early) {
            id = 17;
        } else if (j == 3 && m_mode == Results) {
            id = 18;
        }
        m_textIds[j] = id;
        f::UINode* button = m_textButtons[j];
        f::UINode* label = mainnodes::find(button, "TEXT");
        mainnodes::setText(label, emojiText(id));
        const auto* text = dynamic_cast<const f::UINodeItemText*>(label);
        widths[j] = (text != nullptr ? text->getTextWidth() : 0.0f) + 40.0f;
        if (button != nullptr) {
            button->w = widths[j];
            button->y = m_textY;
        }
    }
    // The first button that would pass the area's width starts a second row.
    int32_t split = 6;
    float running = 0.0f;
    for (int32_t j = 0; j < 6; ++j) {
        const float next = running + (j > 0 ? kTextGap : 0.0f) + widths[j];
        // With an area of 500 and six buttons of 95, the running width reaches 495 at button 4 and
        // 595 at button 5, so the split is 5. The test for j > 0 keeps a too wide first button
        // from leaving the first row empty, and split == 6 keeps the first break found.
        if (next > m_textArea->w && j > 0 && split == 6) {
            split = j;
        }
        running = next;
    }
    auto layoutRow = [&](int32_t from, int32_t to, float y, bool moveY) {
        float rowWidth = 0.0f;
        for (int32_t j = from; j < to; ++j) {
            rowWidth += widths[j] + (j > from ? kTextGap : 0.0f);
        }
        // Positions count from the area's centre. A row of 495 in an area of 500 starts at 2.5 -
        // 250 = -247.5, and its first button, 95 wide, is centred at -200.
        float start = (m_textArea->w - rowWidth) * 0.5f - m_textArea->w * 0.5f;
        for (int32_t j = from; j < to; ++j) {
            f::UINode* button = m_textButtons[j];
            if (button != nullptr) {
                button->x = start + widths[j] * 0.5f;
                if (moveY) {
                    button->y = y;
                }
                if (f::UINode* label = mainnodes::find(button, "TEXT")) {
                    label->x = 0.0f;
                }
            }
            start += widths[j] + kTextGap;
        }
    };
    if (split < 6) {
        const float h = m_textArea->h;
        // The rows lie 1.25 area heights apart around the loaded y: with a height of 40 they are
        // at -20 and +30 from it.
        layoutRow(0, split, m_textY - 0.5f * h, true);
        layoutRow(split, 6, m_textY + 0.75f * h, true);
        m_popup->h += kSecondRowGrowth;
    } else {
        layoutRow(0, 6, m_textY, false);
    }
    // Once the late texts are in, update has no reason to lay the buttons out again.
    if (!early) {
        m_textFinal = true;
    }
}

// Ages the shared messages and moves this panel's bubbles. Each call takes dt off the shared time,
// so two panels updated in one frame would run it down twice as fast.
void Emojis::update(int32_t mode, float dt)
{
    const Match* match = currentMatch();
    const int32_t slots = match != nullptr && match->settings.playerCount == 4 ? 4 : 2;
    for (int32_t k = 0; k < slots; ++k) {
        Received& slot = g_received[k];
        // State 2 is an empty slot, 0 holds an emoji frame and 1 a text.
        if (slot.state == 2) {
            continue;
        }
        EmoteBubble& b = m_bubbles[k];
        mainnodes::show(b.bubble, true);
        slot.time -= dt;
        if (slot.time <= 0.0f) {
            mainnodes::show(b.bubble, false);
            slot = Received{};
            continue;
        }
        // The first running message met in a new mode after pre-match gets ShowSeconds on top of
        // its remaining time and is drawn in this panel's own bubble. Storing the mode keeps the
        // time from being extended on each frame.
        if (mode != PreMatch && mode != g_lastMode) {
            slot.time += ShowSeconds;
            if (slot.state == 0) {
                b.showEmoji(slot.frame);
            } else {
                b.showText(slot.text, slot.time);
            }
            g_lastMode = mode;
        }
        placeBubble(k, match);
    }
    // Waits for the popup to close so that the texts do not change under the player's finger. The
    // layout then counts as late and sets m_textFinal, which ends the repeats.
    if (match != nullptr && match->tick > LateTick && !m_textFinal && !m_popupOpen) {
        layoutTextEmojis();
        placePopup();
    }
}

// Finds the bubble's place from the panel: the leader's node before the match, fixed spots during
// the banner phase, and otherwise the leader's projected position. Even slots belong to side 0 and
// use the flipped bubble.
void Emojis::placeBubble(int32_t k, const Match* match)
{
    EmoteBubble& b = m_bubbles[k];
    if (b.bubble == nullptr) {
        return;
    }
    const int32_t side = k % 2;
    const bool four = match != nullptr && match->settings.playerCount == 4;
    const float uiW = f::g_screenMetrics.uiWidth;
    const float uiH = f::g_screenMetrics.uiHeight;
    static constexpr float kFourX[4] = {20.0f, -20.0f, 20.0f, -20.0f};
    float x = 0.0f;
    float y = 0.0f;
    bool flipped = side == 0;
    if (m_mode == PreMatch) {
        f::UINode* base = mainnodes::find(m_parent, "BASE");
        f::UINode* pole = base != nullptr ? base->findChild(side == 0 ? "2" : "3", true) : nullptr;
        f::UINode* leader = mainnodes::find(mainnodes::find(pole, "POLENODE"), "LEADER");
        if (leader != nullptr) {
            const f::Vector3 at = leader->getWorldPosition();
            x = at.x + (side == 0 ? 100.0f : -100.0f);
            y = at.y;
        }
        const float half = b.bubble->w * 0.5f;
        // std::clamp needs its upper bound not below the lower one. For a bubble 300 wide on a
        // screen of 200, both bounds become 150.
        x = std::clamp(x, half, std::max(half, uiW - half));
        if (four) {
            static constexpr float kFourY[4] = {-20.0f, -20.0f, -80.0f, -80.0f};
            // Two players share a side, so their bubbles are spread after the clamp: slots 0 and 2
            // differ by 60 in height.
            x += kFourX[k];
            y += kFourY[k];
        } else {
            y -= 50.0f;
        }
    } else if (m_mode == Results && g_bannerPhase) {
        x = side == 0 ? 100.0f : uiW - 100.0f;
        if (four) {
            x += kFourX[k];
            y = k < 2 ? 130.0f : 70.0f;
        } else {
            y = 100.0f;
        }
    } else if (match != nullptr) {
        const bool swapped = battleViewState().mirrored;
        // In a mirrored view the left side shows the other team, so the team is swapped here and
        // its world x negated below.
        const int32_t team = swapped ? 1 - side : side;
        const GameObject* leader = match->teams[team].leaders.leader;
        if (leader == nullptr) {
            return;
        }
        const float* at = leader->transform.position;
        // Moves one world unit, then mirrors. On side 0, an unmirrored leader at -10 gives -9;
        // mirrored, the other team's leader at 10 gives 10 - 1 = 9, negated to -9, the same spot.
        float worldX = at[0] + (side == (swapped ? 1 : 0) ? 1.0f : -1.0f);
        if (swapped) {
            worldX = -worldX;
        }
        float sx = 0.0f;
        float sy = 0.0f;
        const float pw = f::g_screenMetrics.pixelWidthF;
        const float ph = f::g_screenMetrics.pixelHeightF;
        f::projectToScreen(f::Vector3{worldX, at[1], at[2]}, pw, ph, sx, sy);
        // Projection gives pixels while nodes use interface units: 960 of 1920 pixels on a 1024
        // wide interface is 512. The test avoids dividing by a zero screen size.
        x = pw > 0.0f ? sx * uiW / pw : sx;
        y = ph > 0.0f ? sy * uiH / ph : sy;
        y = std::clamp(y, b.bubble->h * 0.5f, std::max(b.bubble->h * 0.5f, uiH - b.bubble->h));
        // This camera frames the leaders at the screen's edges: the bubble
        // starts on the screen.
        x = std::clamp(x, 0.0f, std::max(0.0f, uiW));
        if (four) {
            static constexpr float kFourY[4] = {30.0f, 30.0f, -30.0f, -30.0f};
            x += kFourX[k];
            y += kFourY[k];
        }
    }
    b.place(flipped, x, y);
}

void Emojis::setPopupOpen(bool open, bool local)
{
    animShow(m_popup, open, 0.0f);
    m_popupOpen = open;
    // A local change leaves the shared state alone, so the next panel starts from the last shared
    // one.
    if (!local) {
        g_popupShared = open;
    }
}

void Emojis::showReceivedEmoji(int32_t player, int32_t id)
{
    const Match* match = currentMatch();
    const int32_t count = match != nullptr ? match->settings.playerCount : 2;
    const int32_t slot = slotOf(player, getLocalPlayerIndex(), count, battleViewState().mirrored);
    const int32_t frame = emojiFrame(id);
    // Drawn in this panel and also stored, so update can time it and a later panel can draw it
    // again. A newer message replaces the slot's old one and starts the time afresh. g_muted is
    // not read here.
    m_bubbles[slot].showEmoji(frame);
    g_received[slot] = Received{0, ShowSeconds, frame, {}};
}

void Emojis::showReceivedText(int32_t player, const std::string& text, float seconds)
{
    const Match* match = currentMatch();
    const int32_t count = match != nullptr ? match->settings.playerCount : 2;
    const int32_t slot = slotOf(player, getLocalPlayerIndex(), count, battleViewState().mirrored);
    m_bubbles[slot].showText(text, seconds);
    // The frame is unused for a text; update tells the two sorts apart by the state.
    g_received[slot] = Received{1, seconds, -1, text};
}

void Emojis::onButton(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    const Match* match = currentMatch();
    // Replays are not filtered out here as they are in the other handlers, so the button can still
    // leave one.
    if (match == nullptr || match->getAiProfile() >= 0 || match->mode == 0 || match->mode == 1) {
        setPopupOpen(!m_popupOpen, false);
    } else if (m_leave) {
        m_leave();
    }
}

void Emojis::onIcon(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr || replayPlayback()) {
        return;
    }
    const char* name = sender->getName();
    // The id is the number after the prefix in the node's name: EMO3 sends 3. A name without the
    // prefix gives -1 and only closes the popup.
    const int32_t n = std::strncmp(name, "EMO", 3) == 0 ? std::atoi(name + 3) : -1;
    if (n >= 0 && n <= 5) {
        if (ClientLogic* logic = screenServices().clientLogic()) {
            logic->sendEmojiBattleEvent(n);
        }
        // Sending an emoji lifts the player's own mute; sending a text does not.
        if (g_muted) {
            g_muted = false;
            setIcons();
        }
        showBattleEmoji(getLocalPlayerIndex(), n);
        screenServices().reportEvent("Emoji Image Used", "Emoji ID=" + std::to_string(n) + ";Player Level=" + playerLevel());
    }
    closePopup();
}

void Emojis::onText(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr || replayPlayback()) {
        return;
    }
    int32_t id = -1;
    for (int32_t j = 0; j < 6; ++j) {
        if (m_textButtons[j] == sender) {
            // Looked up in the ids of the last layout, since one button sends different texts over
            // a match: button 1 sends 11 early and 16 late.
            id = m_textIds[j];
        }
    }
    // Each id in this range has a case in textSound, so its -1 is not reached from here.
    if (id >= 10 && id <= 18) {
        if (ClientLogic* logic = screenServices().clientLogic()) {
            logic->sendEmojiBattleEvent(id);
        }
        screenServices().playSound(textSound(id), 1.0f);
        const std::string text = emojiText(id);
        showBattleEmojiText(getLocalPlayerIndex(), text.c_str(), ShowSeconds);
        screenServices().reportEvent("Emoji Text Used", "Emoji Text ID=" + std::to_string(id) + ";Player Level=" + playerLevel());
    }
    closePopup();
}

void Emojis::onMute(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || replayPlayback()) {
        return;
    }
    // The choice is shared by the panels, so it still holds after a change from battle to results.
    g_muted = !g_muted;
    setIcons();
    closePopup();
    screenServices().reportEvent("Emojis Muted", "Player Level=" + playerLevel());
}

}  // namespace kv
