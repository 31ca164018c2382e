/*
 * Turns a list of donation records into a popup with one row per donor, a card and a progress bar.
 * load must run before enter, because fill, called on a fresh enter, writes into the nodes that
 * load has bound. The list widget then asks this object for heights and drawings, and drawItem
 * dresses one shared row template again for each row. Back and taps that no widget took both end
 * in closeDonations, which refuses until update has seen some time pass.
 */
#include "menus/clan/StateMenuReceivedDonations.h"

#include <algorithm>

#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/hub/StateMain.h"
#include "online/web/AvatarStreamStores.h"
#include "platform/analytics/Analytics.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"

namespace kv {

StateMenuReceivedDonations::StateMenuReceivedDonations()
    : MenuState(Id, "Received Donations", "/ui/menu/popup/popupReceivedDonations.txt")
{
    m_animType = 0;
    // The dim follows the state machine's fade here, not the panel's visibility, and form A asks
    // for the pop directly on close.
    m_dimming = Dimming::Transition;
    m_closeForm = CloseForm::A;
    m_closeSound = false;
}

// The row template hangs under a root of its own, outside the screen's tree, so the base
// destructor would not reach it.
StateMenuReceivedDonations::~StateMenuReceivedDonations() { m_templateRoot.removeAllChildren(true, true); }

void StateMenuReceivedDonations::load()
{
    // The base call builds the tree and finds the panel, so the binds have to come after it. If
    // panel() is null, bind searches the whole root instead.
    MenuState::load();
    m_bar = bind("BAR", panel());
    m_barValue = bind("BAR_VALUE", panel());
    m_cardSlot = bind("CARD_SLOT", panel());
    m_members = bind("MEMBERLIST");
    std::string error;
    if (m_cardSlot != nullptr) {
        f::UILayoutLoader::loadFile("/ui/menu/card/card.txt", m_cardSlot, true, &error);
        if (f::UINode* card = m_cardSlot->findChild("CARD", false)) {
            card->scale = 1.0f;
            bindUIFunctor(card, this, &StateMenuReceivedDonations::onCard);
        }
    }
    // Emptied first, so that a repeated load does not put a second template beside the old one.
    m_templateRoot.removeAllChildren(true, true);
    f::UILayoutLoader::loadFile("/ui/menu/popup/popupReceivedDonations_itemmember.txt", &m_templateRoot, true, &error);
    m_item = m_templateRoot.findChild("ITEM_MEMBER", true);
}

void StateMenuReceivedDonations::unload()
{
    m_rows.clear();
    if (m_cardSlot != nullptr) {
        m_cardSlot->removeAllChildren(true, true);
    }
    m_templateRoot.removeAllChildren(true, true);
    // All of these point into trees that are emptied here. Once m_item is null, getItemHeight
    // returns 0 and drawItem draws nothing.
    m_item = m_bar = m_barValue = m_cardSlot = m_members = nullptr;
    MenuState::unload();
}

void StateMenuReceivedDonations::enter(bool resumed)
{
    // A resumed entry keeps the rows, the card and the ready flag it had before.
    if (!resumed) {
        screenServices().playSound(OpenSound, 1.0f);
        m_ready = false;
        m_time = 0.0f;
        fill(ReceivedDonations::records());
    }
    MenuState::enter(resumed);
}

void StateMenuReceivedDonations::exit(bool removed) { MenuState::exit(removed); }

// The division drops the remainder: a request size of 10 with a capacity of 4 gives 2, and a size
// below the capacity gives 0.
int32_t StateMenuReceivedDonations::requestLimit(int32_t arena, int32_t card)
{
    const int32_t capacity = LogicStaticData::getUnitDonateCapacity(card);
    return capacity > 0 ? LogicStaticData::getArenaDonateRequestSize(arena) / capacity : 0;
}

void StateMenuReceivedDonations::fill(const std::vector<ReceivedDonation>& donations)
{
    m_card = -1;
    m_rows.clear();
    // A negative count adds nothing to the sum, though its row keeps it: 3, -2 and 4 sum to 7.
    int32_t sum = 0;
    for (const ReceivedDonation& donation : donations) {
        m_rows.push_back(Row{donation.senderName, donation.count});
        // Each record overwrites the card, so the last one decides. An empty list leaves -1, and
        // the method returns before it touches the bar.
        m_card = donation.spellId;
        // Counts come from the server: the sum saturates.
        sum = static_cast<int32_t>(std::min<int64_t>(int64_t{sum} + std::max(donation.count, 0), INT32_MAX));
    }
    if (auto* list = dynamic_cast<f::UINodeItemList*>(m_members); list != nullptr && !m_rows.empty()) {
        // The list gets only this provider and a row count; the names and counts stay in m_rows
        // and are looked up when a row is drawn.
        list->setProvider(this, static_cast<int32_t>(m_rows.size()), 1, false);
        list->gap = 2.0f;
    }
    // Card ids come from the server: one outside the table shows no card.
    if (m_card < 0 || m_card >= BattleConfig::UNIT_COUNT) {
        // With -1 stored, onCard ignores taps too. The bar is left untouched.
        m_card = -1;
        return;
    }
    UICard::Options options;
    options.flags = CardFlags;
    if (f::UINode* card = m_cardSlot != nullptr ? m_cardSlot->findChild("CARD", false) : nullptr) {
        UICard::setupCard(m_card, card, &m_progress, options);
        if (f::UINode* progress = card->findChild("PROGRESS", true)) {
            // The node receives the address of m_progress, which is why the renderer is a member
            // and not a local.
            progress->setCustomRenderer(&m_progress);
        }
    }
    const LogicClientAvatar* avatar = socialnodes::ownAvatar();
    if (avatar == nullptr) {
        return;
    }
    const int32_t limit = requestLimit(avatar->getArena(), m_card);
    // The received part is capped: a sum of 12 with a limit of 10 shows "10/10", and a limit of 0
    // shows "0/0".
    const int32_t shown = std::min(limit, sum);
    mainnodes::setText(m_barValue, std::to_string(shown) + "/" + std::to_string(limit));
    if (auto* bar = dynamic_cast<f::UINodeItemProgressBar*>(m_bar)) {
        bar->value = static_cast<float>(shown);
        bar->maximum = static_cast<float>(limit);
    }
}

// A null node or row ends the call with a logged assert, while a missing child is logged and the
// other one is still filled.
void StateMenuReceivedDonations::setupMemberUi(f::UINode* out, const Row* row)
{
    if (out == nullptr) {
        Analytics::logAssert("StateMenuReceivedDonations::setupMemberUi out is NULL");
        return;
    }
    if (row == nullptr) {
        Analytics::logAssert("StateMenuReceivedDonations::setupMemberUi member is NULL");
        return;
    }
    if (f::UINode* name = out->findChild("NAME", true)) {
        mainnodes::setText(name, row->name);
    } else {
        Analytics::logAssert("StateMenuReceivedDonations::setupMemberUi name is NULL");
    }
    if (f::UINode* count = out->findChild("COUNT", true)) {
        ResourceBarMain::setTextInt(count, row->count);
    } else {
        Analytics::logAssert("StateMenuReceivedDonations::setupMemberUi count is NULL");
    }
}

float StateMenuReceivedDonations::getItemHeight(int32_t) { return m_item != nullptr ? m_item->h : 0.0f; }

void StateMenuReceivedDonations::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float colour[4],
                                          bool, float scale)
{
    if (index < 0 || index >= static_cast<int32_t>(m_rows.size()) || m_item == nullptr) {
        return;
    }
    // The same node serves every row, so whatever differs between rows must be set again before
    // each render, or it would carry over from the row drawn before.
    setupMemberUi(m_item, &m_rows[static_cast<size_t>(index)]);
    socialnodes::setGrid(m_item, index % 2 == 0 ? "AchievementBG:0" : "AchievementBG:1");
    // Only the alpha of the list's colour is used; without a colour the row is opaque.
    m_item->a = colour != nullptr ? colour[3] : 1.0f;
    m_item->x = position.x;
    m_item->y = position.y;
    m_item->scale = scale;
    f::UINode::render(m_item, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

void StateMenuReceivedDonations::onCard(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || m_card < 0) {
        return;
    }
    // The card is set before the push is requested, so that it is in place when the state opens.
    StateMenuCardInfo::prepare(m_card, true);
    f::StateMachine::requestPush(CardInfoId, 1);
}

void StateMenuReceivedDonations::update(float dt)
{
    MenuState::update(dt);
    if (!m_ready) {
        m_time += dt;
        // The first update with a positive dt sets the flag; a dt of 0 leaves the popup not ready.
        m_ready = m_time > 0.0f;
    }
}

void StateMenuReceivedDonations::closeDonations()
{
    // A tap on the first frame (the one that opened it) does not close it.
    if (!m_ready) {
        return;
    }
    hubflags::clear(ShownFlag);
    close();
}

void StateMenuReceivedDonations::touchUp(int32_t id, int32_t x, int32_t y)
{
    // Goes straight to UIInput and not through the base method, so an outside tap passes the ready
    // check and clears the flag as back does.
    if (!UIInput::touchUp(id, x, y)) {
        closeDonations();
    }
}

}  // namespace kv
