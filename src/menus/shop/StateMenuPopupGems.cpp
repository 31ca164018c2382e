/*
 * Shows received gems or gold one popup at a time and hands each amount over to the resource bar.
 * Receipts pass from enqueue through a queue shared by all the static methods; updateQueue moves
 * the front one into the queue's next slot and pushes the state, and enter copies it from there.
 * The popup then steps through its phases on one timer until it starts the flight and asks to be
 * popped. Leaving early skips the flight but still credits the bar, and either way exit sets the
 * wait before the next popup.
 */
#include "menus/shop/StateMenuPopupGems.h"

#include "battle/common/BattleStats.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/hub/StateMain.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceFlyIn.h"

namespace kv {

namespace {

constexpr int32_t kGemsOpenSound[2] = {125, 126};
constexpr int32_t kToastSound = 124;
constexpr int32_t kFlightSound[2] = {128, 129};
constexpr int32_t kLeaveSound = 127;
constexpr int32_t kToastIcon[2] = {211, 208};
constexpr float kFlightLift = 60.0f;
constexpr float kFlightDelay = 1.0f;

struct Queue {
    std::vector<StateMenuPopupGems::Receipt> receipts;
    float startDelay = 0.0f;
    float holdDelay = 0.0f;
    bool hold = false;
    // The popup's receipt, taken when it is pushed.
    StateMenuPopupGems::Receipt next;
};

Queue& queue()
{
    static Queue q;
    return q;
}

// Guards the two-entry sound and icon tables, which are indexed by kind.
bool knownKind(int32_t kind) { return kind == 0 || kind == 1; }

}  // namespace

StateMenuPopupGems::StateMenuPopupGems() : MenuState(Id, "Popup Gems", "/ui/menu/popup/popupGems.txt")
{
    m_closeForm = CloseForm::A;
    // The base close sound is off because exit plays kLeaveSound itself.
    m_closeSound = false;
    m_backgroundUpdate = true;
}

StateMenuPopupGems::~StateMenuPopupGems() { m_renderer.release(); }

void StateMenuPopupGems::enqueue(int32_t kind, int32_t amount)
{
    std::vector<Receipt>& receipts = queue().receipts;
    if (static_cast<int32_t>(receipts.size()) >= MaxWaiting) {
        // Searches from the back so the newest receipt of the kind takes the amount. If all 64
        // waiting receipts are of the other kind, the loop finds nothing and the list grows to 65,
        // so no receipt is lost.
        for (auto it = receipts.rbegin(); it != receipts.rend(); ++it) {
            if (it->kind == kind) {
                it->amount = addCounts(it->amount, amount);
                return;
            }
        }
    }
    receipts.push_back(Receipt{kind, amount});
}

void StateMenuPopupGems::holdQueue(bool hold)
{
    queue().hold = hold;
    if (hold) {
        // Set when the hold begins but counted down only after it ends, because updateQueue
        // returns early while held. Releasing the hold therefore still leaves a wait of 1 s.
        queue().holdDelay = HoldDelay;
    }
}

// This is the live list, so references to its elements do not survive a later enqueue or
// updateQueue.
const std::vector<StateMenuPopupGems::Receipt>& StateMenuPopupGems::waiting() { return queue().receipts; }

void StateMenuPopupGems::resetQueue() { queue() = Queue(); }

void StateMenuPopupGems::prepareNext(int32_t kind, int32_t amount) { queue().next = Receipt{kind, amount}; }

void StateMenuPopupGems::updateQueue(float dt)
{
    Queue& q = queue();
    if (f::StateMachine::topStateId() != StateMain::Id || q.hold) {
        return;
    }
    // The two waits run one after the other, and only over the free hub: 2.2 s after a popup and 1
    // s after a hold make at least 3.2 s together. The frame that uses up a wait returns too, so
    // the push comes on a later one.
    if (q.startDelay > 0.0f) {
        q.startDelay -= dt;
        return;
    }
    if (q.holdDelay > 0.0f) {
        q.holdDelay -= dt;
        return;
    }
    // A push during a transition would be lost with the receipt.
    if (q.receipts.empty() || f::StateMachine::isTransitioning()) {
        return;
    }
    // Must come before the erase, which destroys the front receipt, and before the push, since
    // enter reads the receipt from the queue.
    prepareNext(q.receipts.front().kind, q.receipts.front().amount);
    q.receipts.erase(q.receipts.begin());
    f::StateMachine::push(Id, 1);
}

bool StateMenuPopupGems::spawnResourceFlight(int32_t kind, int32_t amount, const float point[3], float delay)
{
    // The amount is released from the popup first, whether or not a flight starts. The kv:: prefix
    // below then selects the free function; without it this method would be the one found.
    resourceFlyIn().releaseFromPopup(kind, amount);
    if (kv::spawnResourceFlight(kind, amount, point, delay)) {
        return true;
    }
    if (amount > 0) {
        resourceFlyIn().addToShown(kind, amount);
    }
    return false;
}

void StateMenuPopupGems::bindNodes()
{
    m_gem = bind("GEM");
    if (m_gem != nullptr) {
        m_gem->setCustomRenderer(&m_renderer);
    }
}

void StateMenuPopupGems::enter(bool resumed)
{
    MenuState::enter(resumed);
    // A resume keeps the receipt, timer and phase, so the popup goes on where it was.
    if (resumed) {
        return;
    }
    m_kind = queue().next.kind;
    m_amount = queue().next.amount;
    m_timer = 0.0f;
    m_phase = Showing;
    m_backedOut = false;
    m_renderer.prepare(m_kind);
    if (knownKind(m_kind)) {
        screenServices().playSound(kGemsOpenSound[m_kind], 1.0f);
    }
}

void StateMenuPopupGems::exit(bool removed)
{
    // While the popup stays in the stack its renderer is kept and no wait is started.
    if (!removed) {
        return;
    }
    m_renderer.release();
    MenuState::exit(removed);
    screenServices().playSound(kLeaveSound, 1.0f);
    queue().startDelay = NextDelay;
}

void StateMenuPopupGems::update(float dt)
{
    MenuState::update(dt);
    m_timer += dt;
    if (m_backedOut) {
        return;
    }
    switch (m_phase) {
        case Showing:
            if (m_timer >= ToastAt) {
                screenServices().playSound(kToastSound, 1.0f);
                if (knownKind(m_kind)) {
                    ToastRequest toast;
                    toast.style = 3;
                    toast.text = formatGroupedNumber(m_amount);
                    toast.icon = kToastIcon[m_kind];
                    toast.yOffset = 100.0f;
                    screenServices().showToast(toast);
                }
                // Each phase restarts the timer and drops any excess, so one long frame cannot
                // skip a phase: a 5 s frame shows the toast, and the flight still waits another
                // 0.65 s.
                m_timer = 0.0f;
                m_phase = Toasted;
            }
            break;
        case Toasted:
            if (m_timer >= FlightAfter) {
                if (knownKind(m_kind)) {
                    screenServices().playSound(kFlightSound[m_kind], 1.0f);
                }
                m_timer = 0.0f;
                // Flying has no case of its own, so the pop and the flight happen once even if
                // updates continue while the popup fades.
                m_phase = Flying;
                if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
                    list->play(panel(), false, 0.0f);
                }
                f::StateMachine::requestPop();
                const float* at = m_renderer.lastPosition();
                // Starts from where the gem was last drawn, with 60 added to y and z set to 0.
                const float from[3] = {at[0], at[1] + kFlightLift, 0.0f};
                spawnResourceFlight(m_kind, m_amount, from, kFlightDelay);
            }
            break;
        default:
            break;
    }
}

void StateMenuPopupGems::render()
{
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    // Drawn before the nodes so that the dimming lies behind them.
    f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h}, dimming());
    f::UINode::render(root(), f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

f::Color StateMenuPopupGems::dimming() const
{
    const f::UIAnimList* list = anims();
    const float visible = list != nullptr && panel() != nullptr ? list->getVisibility(panel()) : 0.0f;
    // The alpha follows the panel's fade: at visibility 0.5 it is 0.375 white while flying and
    // 0.25 black otherwise. Without a panel it is 0.
    return m_phase == Flying ? f::Color{1.0f, 1.0f, 1.0f, 0.75f * visible} : f::Color{0.0f, 0.0f, 0.0f, 0.5f * visible};
}

void StateMenuPopupGems::onBack()
{
    // A back during a transition is dropped by the close; the popup goes on.
    if (m_phase == Flying || m_backedOut || f::StateMachine::isTransitioning()) {
        return;
    }
    // Leaves without its toast or flight (the phase stays, so the dimming
    // fades out black); the bar shows the amount at once.
    m_backedOut = true;
    MenuState::close();
    resourceFlyIn().releaseFromPopup(m_kind, m_amount);
    if (m_amount > 0) {
        resourceFlyIn().addToShown(m_kind, m_amount);
    }
}

}  // namespace kv
