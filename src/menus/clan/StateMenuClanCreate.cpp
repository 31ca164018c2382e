/*
 * Runs the form that creates a clan or edits the settings of an existing one. setMode picks which,
 * and in edit mode setEditedClan supplies the starting values; both are read in onOpen, so they
 * must be set before the form opens. Name and description live in their text nodes, the other
 * settings in members, and request() gathers them all for the server call. Sending swaps the form
 * for a wait notice, and the alliance callbacks then close the menu or show why creation failed.
 * The region list is a second panel that trades places with the form, and its rows are drawn by
 * this class from one template.
 */
#include "menus/clan/StateMenuClanCreate.h"
#include "menus/clan/StateMenuPopupSelectClanIcon.h"
#include "menus/clan/StateMenuClanRegion.h"

#include <utf8.h>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "platform/analytics/Analytics.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/social/ScreenSocial.h"
#include "screens/social/SocialNodes.h"

namespace kv {

namespace {

// Indexes passed to socialnodes::textByIndex.
constexpr int32_t OpenText = 548;
constexpr int32_t ClosedText = 933;
constexpr int32_t CreatingText = 970;
constexpr int32_t SavingText = 974;
constexpr int32_t ShortNameText = 992;
constexpr int32_t WaitText = 1058;
constexpr int32_t CreateFailedText = 1798;
constexpr int32_t NameTakenText = 1799;

// The current form, set by the constructor and cleared by the destructor. The static functions
// reach the form through it and do nothing while it is null. It returns a reference so that both
// can assign to it.
StateMenuClanCreate*& clanForm()
{
    static StateMenuClanCreate* form = nullptr;
    return form;
}

// Kept outside the form, so the settings can be stored before a form exists; setUpEdit copies them
// in.
ClanSettingsRequest& editedClan()
{
    static ClanSettingsRequest clan;
    return clan;
}

void setTextColour(f::UINode* node, const char* name)
{
    // An unknown colour name or a null node leaves the colour as it was.
    const f::Ui::ColorDef* colour = f::Ui::findColor(name);
    if (node == nullptr || colour == nullptr) {
        return;
    }
    node->r = colour->r;
    node->g = colour->g;
    node->b = colour->b;
    node->a = colour->a;
}

void setBadgeFrame(f::UINode* node, int32_t frame)
{
    // The cast gives null for a null node as well as for another node type, so both are skipped.
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

// At most limit code points of valid UTF-8; invalid text gives false.
bool limitedText(const std::string& text, int32_t limit, std::string& bounded)
{
    // Checked first because utf8::next throws on a broken sequence.
    if (!utf8::is_valid(text.begin(), text.end())) {
        return false;
    }
    // Walks whole code points, so the cut never falls inside a character. With limit 2, "aéb" (4
    // bytes) ends after "é" and 3 bytes are copied. A text shorter than the limit is copied whole.
    auto end = text.begin();
    for (int32_t count = 0; count < limit && end != text.end(); ++count) {
        utf8::next(end, text.end());
    }
    bounded.assign(text.begin(), end);
    return true;
}

// Record i of the loaded region table (null outside it).
const LogicRegionData* loadedRegion(int32_t index)
{
    return index >= 0 && index < LogicStaticTables::getRegionCount() ? LogicStaticTables::getRegion(index) : nullptr;
}

}  // namespace

StateMenuClanCreate::StateMenuClanCreate() : MenuState(Id, "Clan Create", "/ui/menu/clan/clanCreate.txt")
{
    m_closeForm = CloseForm::None;
    m_dimming = Dimming::Transition;
    m_hubRuns = true;
    clanForm() = this;
}

StateMenuClanCreate::~StateMenuClanCreate()
{
    closeKeyboard();
    // Only its own registration is removed; a listener that has taken over since then stays.
    if (currentAllianceListener() == this) {
        setCurrentAllianceListener(nullptr);
    }
    m_rowRoot.removeAllChildren(true, true);
    // Likewise, a newer form that has registered itself is left in place.
    if (clanForm() == this) {
        clanForm() = nullptr;
    }
}

StateMenuClanCreate* StateMenuClanCreate::instance() { return clanForm(); }

void StateMenuClanCreate::setMode(int32_t mode)
{
    // Without a form the mode is dropped, so the form has to be constructed before this call.
    if (StateMenuClanCreate* form = clanForm()) {
        form->m_mode = mode;
    }
}

void StateMenuClanCreate::setEditedClan(const ClanSettingsRequest& clan) { editedClan() = clan; }

// The badge picker's answer. -1 means no new badge, so the old one stays, but the form is brought
// back either way because onIcon hid it.
void StateMenuClanCreate::setBadge(int32_t badge)
{
    StateMenuClanCreate* form = clanForm();
    if (form == nullptr) {
        return;
    }
    if (badge != -1) {
        form->m_badge = badge;
        setBadgeFrame(form->m_badgeSprite, badge);
    }
    form->showForm();
}

void StateMenuClanCreate::dismiss()
{
    // Hides the panel once; the guard is cleared on the next fresh enter.
    if (m_dismissing) {
        return;
    }
    m_dismissing = true;
    if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
        list->hideWithResult(panel(), Id);
    }
}

void StateMenuClanCreate::bindNodes()
{
    if (f::UINode* base = panel()) {
        base->flags |= 0x100;
    }
    bindUIFunctor(bind("BUTTON_CREATE", panel()), this, &StateMenuClanCreate::onCreate);
    bindUIFunctor(bind("BUTTON_CANCEL", panel()), this, &StateMenuClanCreate::onCancel);
    bindUIFunctor(bind("BUTTON_EDIT", panel()), this, &StateMenuClanCreate::onEdit);
    bindUIFunctor(bind("BUTTON_ICON", panel()), this, &StateMenuClanCreate::onIcon);
    f::UINode* trophies = bind("TROPHY_NODE");
    m_count = bind("COUNT", trophies);
    mainnodes::setText(m_count, "0");
    bindUIFunctor(bind("ADD", trophies), this, &StateMenuClanCreate::onAdd);
    bindUIFunctor(bind("DEC", trophies), this, &StateMenuClanCreate::onDec);
    m_joinButton = bind("BUTTON", bind("TYPE_NODE"));
    bindUIFunctor(m_joinButton, this, &StateMenuClanCreate::onJoinType);
    m_badgeSprite = bind("DATA", bind("ICON", bind("ICON_NODE")));
    m_editHeader = bind("EDIT_HEADER");
    m_createHeader = bind("CREATE_HEADER");
    m_form = bind("FORM");
    m_wait = bind("WAIT");
    f::UINode* name = bind("TF_NAME");
    f::UINode* description = bind("TF_DESC");
    f::UINode* location = bind("TF_LOCATION");
    m_nameText = bind("TEXT", name);
    m_descriptionText = bind("TEXT", description);
    m_locationText = bind("TEXT", location);
    bindUIFunctor(name, this, &StateMenuClanCreate::onName);
    bindUIFunctor(description, this, &StateMenuClanCreate::onDescription);
    bindUIFunctor(location, this, &StateMenuClanCreate::onLocation);

    std::string error;
    // The region list has its own layout, loaded under the same root, so REG_BASE can be bound
    // only after this.
    f::UILayoutLoader::loadFile("/ui/menu/region/region.txt", root(), true, &error);
    m_regionBase = bind("REG_BASE");
    m_regionList = bind("REG_MEMBERLIST", m_regionBase);
    // The row template hangs under a root of its own, apart from the menu's tree, because drawItem
    // renders it by hand once per row. Old children are removed first, so binding again does not
    // pile up templates.
    resetScreenRoot(m_rowRoot);
    m_rowRoot.removeAllChildren(true, true);
    f::UILayoutLoader::loadFile("/ui/menu/region/regionmember.txt", &m_rowRoot, true, &error);
    m_rowTemplate = m_rowRoot.findChild("REG_ITEM_MEMBER", true);
}

void StateMenuClanCreate::unload()
{
    closeKeyboard();
    m_rowRoot.removeAllChildren(true, true);
    // The template was a child of the row root just emptied. getItemHeight and drawItem test for
    // null, so a list that still asks gets height 0 and draws nothing.
    m_rowTemplate = nullptr;
    m_regionBase = nullptr;
    m_regionList = nullptr;
    MenuState::unload();
}

void StateMenuClanCreate::enter(bool resumed)
{
    // Only a fresh open registers the listener and the region panel. A return from the badge
    // picker or the missing gold popup finds both still in place, since exit undoes them only on
    // removal.
    if (!resumed) {
        m_dismissing = false;
        m_closePending = false;
        setCurrentAllianceListener(this);
        if (f::UIAnimList* list = anims(); list != nullptr && m_regionBase != nullptr) {
            // The region panel is separate from the menu's own panel, so it is added to the
            // animation list here and taken out in exit.
            list->add(m_regionBase, 0, true, 0.0f);
        }
        m_regionListOpen = 0;
    }
    MenuState::enter(resumed);
}

void StateMenuClanCreate::onOpen(bool resumed)
{
    // A resume must not run the setup again, or it would overwrite what the player has already
    // changed.
    if (resumed) {
        return;
    }
    if (auto* list = dynamic_cast<f::UINodeItemList*>(m_regionList)) {
        // The list holds no row nodes: it asks this class for heights and drawing, one row per
        // region record. Taps on rows come to onRegionRow.
        list->setProvider(this, LogicStaticTables::getRegionCount(), 1, false);
        list->gap = 2.0f;
        bindUIFunctor(list, this, &StateMenuClanCreate::onRegionRow);
    }
    mainnodes::show(m_form, true);
    mainnodes::show(m_wait, false);
    mainnodes::setText(bind("INFO", m_wait), socialnodes::textByIndex(WaitText));
    if (m_mode == EditMode) {
        setUpEdit();
    } else if (m_mode == CreateMode) {
        setUpCreate();
    }
    // Comes after the setup, because setUpEdit fills in the region shown here.
    showRegion();
}

// Prepares a new clan: open to join, with the price on the create button. Just one of the create
// and edit buttons is visible, and that choice decides which server call can be made.
void StateMenuClanCreate::setUpCreate()
{
    mainnodes::setText(bind("SUBJ", m_wait), socialnodes::textByIndex(CreatingText));
    m_joinType = OpenJoinType;
    showJoinType();
    mainnodes::setText(bind("COST", bind("BUTTON_CREATE")), std::to_string(LogicStaticData::getAllianceCreateCost()));
    mainnodes::show(m_createHeader, true);
    mainnodes::show(m_editHeader, false);
    mainnodes::show(bind("BUTTON_EDIT"), false);
    mainnodes::show(bind("BUTTON_CREATE"), true);
    setTextColour(m_nameText, "System:White");
}

void StateMenuClanCreate::setUpEdit()
{
    const ClanSettingsRequest& clan = editedClan();
    // Copied into members so that changes stay in the form until request() is sent; the stored
    // settings are not touched.
    m_badge = clan.badge;
    m_joinType = clan.joinType;
    m_requiredTrophies = clan.requiredTrophies;
    mainnodes::setText(m_nameText, clan.name);
    mainnodes::setText(m_descriptionText, clan.description);
    showTrophies();
    mainnodes::show(m_createHeader, false);
    mainnodes::show(m_editHeader, true);
    mainnodes::show(bind("BUTTON_CREATE"), false);
    mainnodes::show(bind("BUTTON_EDIT"), true);
    m_region = clan.region;
    // Grey marks the name as fixed; onName ignores taps in edit mode.
    setTextColour(m_nameText, "Gray:Light");
    f::UINode* headerText = bind("TEXT", m_editHeader);
    if (auto* text = dynamic_cast<f::UINodeItemText*>(headerText)) {
        text->outlineColour = f::Ui::findColor("Black");
    }
    // The header shows the clan as the player's avatar knows it, not the settings being edited.
    // Without an avatar it has no name and badge frame 0.
    const LogicClientAvatar* avatar = socialnodes::ownAvatar();
    mainnodes::setText(headerText, avatar != nullptr ? avatar->getAllianceName().c_str() : "");
    setBadgeFrame(bind("ICON", m_editHeader), avatar != nullptr ? avatar->getAllianceBadge() : 0);
    setBadgeFrame(m_badgeSprite, m_badge);
    mainnodes::setText(bind("SUBJ", m_wait), socialnodes::textByIndex(SavingText));
    showJoinType();
}

// m_region holds a region code, not a table index. A code below 1 counts as not chosen: the first
// record is shown and its code stored, so request() sends the region the player sees. With an
// empty table nothing changes.
void StateMenuClanCreate::showRegion()
{
    if (m_region >= 1) {
        mainnodes::setText(m_locationText, Localization::getText(LogicStaticData::getRegionTID(m_region)).c_str());
        return;
    }
    if (const LogicRegionData* first = loadedRegion(0)) {
        mainnodes::setText(m_locationText, Localization::getText(first->m_tid).c_str());
        m_region = first->m_code;
    }
}

void StateMenuClanCreate::showJoinType()
{
    // Any value other than OpenJoinType reads as closed, the same rule request() applies.
    mainnodes::setText(bind("TEXT", m_joinButton),
                       socialnodes::textByIndex(m_joinType == OpenJoinType ? OpenText : ClosedText));
}

void StateMenuClanCreate::showTrophies() { mainnodes::setText(m_count, formatGroupedNumber(m_requiredTrophies)); }

void StateMenuClanCreate::exit(bool removed)
{
    // When another state merely covers the form, the listener and the region panel stay, so
    // answers still arrive and the resumed form works.
    if (removed) {
        closeKeyboard();
        if (currentAllianceListener() == this) {
            setCurrentAllianceListener(nullptr);
        }
        if (f::UIAnimList* list = anims(); list != nullptr && m_regionBase != nullptr) {
            list->remove(m_regionBase, true);
        }
    }
    MenuState::exit(removed);
}

std::string StateMenuClanCreate::name() const { return mainnodes::textOf(m_nameText); }
std::string StateMenuClanCreate::description() const { return mainnodes::textOf(m_descriptionText); }

bool StateMenuClanCreate::nameValid() const
{
    // Counts bytes, not characters: two characters of three bytes each count as 6. A name that is
    // too short also shows a notice, so call this only when the player tries to send.
    if (name().size() >= static_cast<size_t>(NameMinBytes)) {
        return true;
    }
    socialnodes::toast(socialnodes::textByIndex(ShortNameText));
    return false;
}

ClanSettingsRequest StateMenuClanCreate::request() const
{
    ClanSettingsRequest request;
    request.name = name();
    request.description = description();
    // Everything but the open type is sent as ClosedJoinType, including the 0 that onJoinType
    // stores.
    request.joinType = m_joinType == OpenJoinType ? OpenJoinType : ClosedJoinType;
    request.requiredTrophies = m_requiredTrophies;
    request.region = m_region;
    request.badge = m_badge;
    return request;
}

void StateMenuClanCreate::onCreate(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    const int32_t cost = LogicStaticData::getAllianceCreateCost();
    const LogicClientAvatar* avatar = socialnodes::ownAvatar();
    // Gold is checked before the name, so a player who is short sees the popup first. It gets only
    // the missing part: with a cost of 1000 and 400 gold, 600. Without an avatar the check is
    // skipped.
    if (avatar != nullptr && avatar->getGold() < cost) {
        StateMenuPopupMissingGold::prepareAmount(cost - avatar->getGold());
        screenServices().pushState(MissingGoldId, 1);
        return;
    }
    if (!nameValid()) {
        return;
    }
    // The form gives way to the wait notice, which also takes the create button out of reach while
    // the answer is pending. The callbacks take over from here.
    mainnodes::show(m_form, false);
    mainnodes::show(m_wait, true);
    screenServices().reportEvent("Create Clan", Analytics::bucketHundreds(avatar != nullptr ? avatar->getScore() : 0));
    th::Alliance::createAlliance(request());
}

void StateMenuClanCreate::onEdit(f::UINode*, int32_t event, void*)
{
    // The event is tested first, so the short-name notice appears on release only and not for
    // other events.
    if (event != f::UIFunctorBase::Up || !nameValid()) {
        return;
    }
    mainnodes::show(m_form, false);
    mainnodes::show(m_wait, true);
    th::Alliance::changeAllianceSettings(request());
}

void StateMenuClanCreate::onCancel(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        closeMenu();
    }
}

void StateMenuClanCreate::onIcon(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // The panel makes room for the picker and returns through setBadge and showForm.
    if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
        list->play(panel(), false, 0.0f);
    }
    // The picker answers the form that opened it.
    StateMenuPopupSelectClanIcon::setBadgeSink(&StateMenuClanCreate::setBadge);
    screenServices().pushState(BadgePickerId, 1);
}

void StateMenuClanCreate::onAdd(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // True while a full step still fits. If the step were 200 and the maximum 1000, 800 would go
    // to 1000 with the step sound, while 900 would be set to 1000 with the limit sound.
    if (m_requiredTrophies < MaxRequiredTrophies - TrophyStep + 1) {
        m_requiredTrophies += TrophyStep;
        screenServices().playSound(StepSound, 1.0f);
    } else {
        m_requiredTrophies = MaxRequiredTrophies;
        screenServices().playSound(LimitSound, 1.0f);
    }
    showTrophies();
}

void StateMenuClanCreate::onDec(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // The mirror of onAdd: true from one full step upwards. With a step of 200, 200 goes to 0 with
    // the step sound, while 150 is set to 0 with the limit sound, so the number never turns
    // negative.
    if (m_requiredTrophies > TrophyStep - 1) {
        m_requiredTrophies -= TrophyStep;
        screenServices().playSound(StepSound, 1.0f);
    } else {
        m_requiredTrophies = 0;
        screenServices().playSound(LimitSound, 1.0f);
    }
    showTrophies();
}

void StateMenuClanCreate::onJoinType(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(StepSound, 1.0f);
    // Whatever is not open turns open, so a closed clan's stored value need not be 0 for the
    // switch to work.
    m_joinType = m_joinType == OpenJoinType ? 0 : OpenJoinType;
    showJoinType();
}

void StateMenuClanCreate::onName(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && m_mode != EditMode) {
        openKeyboard(NameField, m_nameText, NameMaxLength);
    }
}

void StateMenuClanCreate::onDescription(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        openKeyboard(DescriptionField, m_descriptionText, DescriptionMaxLength);
    }
}

void StateMenuClanCreate::onLocation(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // Any value but 0 makes touchUp close the list instead of the whole form; showForm sets it
    // back to 0.
    m_regionListOpen = 2;
    if (f::UIAnimList* list = anims()) {
        if (panel() != nullptr) {
            list->play(panel(), false, 0.0f);
        }
        if (m_regionBase != nullptr) {
            list->play(m_regionBase, true, 0.0f);
        }
    }
}

void StateMenuClanCreate::openKeyboard(int32_t field, f::UINode* text, int32_t maxLength)
{
    // One keyboard at a time; a second tap on a field is ignored until the first keyboard is
    // closed.
    if (m_keyboard != nullptr) {
        return;
    }
    // The name is typed in place; the description goes through the send bar.
    const int32_t flags = field == NameField ? f::UILayerKeyboard::Platform | f::UILayerKeyboard::NoAccessoryBar
                                             : f::UILayerKeyboard::Platform;
    // The field number goes along as the keyboard's id and returns in onTextEdited, which uses it
    // to pick the node to write.
    m_keyboard = f::UILayerKeyboard::create(root(), anims(), mainnodes::textOf(text), maxLength, this, field, flags);
}

void StateMenuClanCreate::onTextEdited(const std::string& text, int32_t fieldId)
{
    // The form keeps its limits whatever the platform lets through; invalid
    // UTF-8 never reaches a field.
    std::string bounded;
    // Text over the limit is cut, not refused, while invalid text leaves the field as it was.
    if (fieldId == NameField && limitedText(text, NameMaxLength, bounded)) {
        mainnodes::setText(m_nameText, bounded);
    } else if (fieldId == DescriptionField && limitedText(text, DescriptionMaxLength, bounded)) {
        mainnodes::setText(m_descriptionText, bounded);
    }
}

// The text is not used here, since onTextEdited is what writes the fields; this only ends the
// input.
void StateMenuClanCreate::onTextEntered(const std::string&, int32_t) { closeKeyboard(); }

void StateMenuClanCreate::closeKeyboard() { releaseKeyboard(m_keyboard); }

// Brings the form back and hides the region list, the reverse of onLocation. It serves both a
// finished region choice and the badge picker's answer.
void StateMenuClanCreate::showForm()
{
    m_regionListOpen = 0;
    if (f::UIAnimList* list = anims()) {
        if (panel() != nullptr) {
            list->play(panel(), true, 0.0f);
        }
        if (m_regionBase != nullptr) {
            list->play(m_regionBase, false, 0.0f);
        }
    }
}

void StateMenuClanCreate::closeRegionList() { showForm(); }

void StateMenuClanCreate::closeMenu()
{
    // The pop is refused while a transition runs: an answer arriving then
    // closes the form once the transition ends.
    if (f::StateMachine::isTransitioning()) {
        m_closePending = true;
        return;
    }
    // Cleared before the pop, so update does not close the menu a second time.
    m_closePending = false;
    // Both panels are hidden because either may be the one on screen.
    if (f::UIAnimList* list = anims()) {
        if (panel() != nullptr) {
            list->play(panel(), false, 0.0f);
        }
        if (m_regionBase != nullptr) {
            list->play(m_regionBase, false, 0.0f);
        }
    }
    f::StateMachine::requestPop();
}

void StateMenuClanCreate::update(float dt)
{
    MenuState::update(dt);
    // requestPop names no state, so a delayed close also waits until this form is on top;
    // otherwise it could hit a picker or popup lying over it.
    if (m_closePending && !f::StateMachine::isTransitioning() && f::StateMachine::topStateId() == Id) {
        closeMenu();
    }
}

// For the list, the second argument is the row index instead of an event, so there is no test for
// Up here. A row outside the region table is ignored.
void StateMenuClanCreate::onRegionRow(f::UINode*, int32_t row, void*)
{
    const LogicRegionData* region = loadedRegion(row);
    if (region == nullptr) {
        return;
    }
    mainnodes::setText(m_locationText, StateMenuClanRegion::regionName(*region));
    // The name is only for display; the code is what request() sends.
    m_region = region->m_code;
    closeRegionList();
    screenServices().playSound(RegionSound, 1.0f);
}

void StateMenuClanCreate::touchUp(int32_t id, int32_t x, int32_t y)
{
    // A tap no widget took steps back one level: it closes the region list if that is open, else
    // the menu. No transition test is needed, as closeMenu puts off the pop itself.
    if (UIInput::touchUp(id, x, y)) {
        return;
    }
    if (m_regionListOpen != 0) {
        closeRegionList();
    } else {
        closeMenu();
    }
}

void StateMenuClanCreate::allianceDataReceived(int32_t code, const void*, const void*)
{
    // Only the settings answer matters here; other alliance data leaves the form open.
    if (code != th::Alliance::DATA_SETTINGS) {
        return;
    }
    mainnodes::setText(bind("INFO", m_wait), "");
    if (ScreenSocial* social = ScreenSocial::instance()) {
        social->setPage(ScreenSocial::PageClan);
    }
    closeMenu();
}

void StateMenuClanCreate::allianceDirectCallback(int32_t code, int32_t a, int32_t)
{
    // Code 0 shows the clan page and closes the menu. Code 1 keeps it open and puts the reason
    // where the wait text was: a == 1 means the name is taken, any other value gives the general
    // failure text. Other codes are ignored.
    if (code == 0) {
        mainnodes::setText(bind("INFO", m_wait), "");
        if (ScreenSocial* social = ScreenSocial::instance()) {
            social->setPage(ScreenSocial::PageClan);
        }
        closeMenu();
    } else if (code == 1) {
        mainnodes::setText(bind("INFO", m_wait), socialnodes::textByIndex(a == 1 ? NameTakenText : CreateFailedText));
    }
}

// All rows share the template's height, whatever the index.
float StateMenuClanCreate::getItemHeight(int32_t) { return m_rowTemplate != nullptr ? m_rowTemplate->h : 0.0f; }

// One template serves every row, so text, ground, alpha, position and scale are set anew on each
// call; a value left out would carry over from the row drawn before.
void StateMenuClanCreate::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float colour[4],
                                   bool pressed, float scale)
{
    const LogicRegionData* region = loadedRegion(index);
    if (region == nullptr || m_rowTemplate == nullptr) {
        return;
    }
    // Alternates the two grounds: rows 0, 2, 4 get the first, rows 1, 3, 5 the second.
    const bool light = index % 2 == 0;
    f::UINode* name = m_rowTemplate->findChild("NAME", true);
    mainnodes::setText(name, StateMenuClanRegion::regionName(*region));
    if (name != nullptr) {
        // Both row grounds are dark blues: white reads on either.
        name->r = name->g = name->b = 1.0f;
    }
    socialnodes::setGrid(m_rowTemplate, light ? "AchievementBG:0" : "AchievementBG:1");
    // Only the alpha of the list's colour is used, so rows can fade with the list; a null colour
    // means fully opaque.
    m_rowTemplate->a = colour != nullptr ? colour[3] : 1.0f;
    m_rowTemplate->x = position.x;
    m_rowTemplate->y = position.y;
    // A pressed row shrinks slightly: at list scale 1 it is drawn at 0.98.
    m_rowTemplate->scale = scale * (pressed ? 0.98f : 1.0f);
    // The template has no parent in the menu's tree, so it is rendered directly, with an identity
    // matrix and the position set above.
    f::UINode::render(m_rowTemplate, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, m_rowTemplate->a);
}

}  // namespace kv
