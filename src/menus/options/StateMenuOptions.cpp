/*
 * Runs the options menu: the sound and vibration switches, the login buttons, links to support
 * pages and other menus, and the player's details sent along to support. On a fresh opening, enter
 * builds that metadata from the avatar and login data, hands it to the platform's support layer
 * and then fills in the panel. Taps arrive in onButton, which changes the setting or login and
 * refreshes the buttons from the services, so the services hold the state and the panel only
 * mirrors it. The update step watches for changes that arrive later, such as a finished Facebook
 * login or new support messages. Leaving the menu saves the local data.
 */
#include "menus/options/StateMenuOptions.h"

#include <cstdio>
#include <ctime>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/Time.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "menus/misc/Support.h"
#include "online/social/LoginProviders.h"
#include "online/social/SocialReceivers.h"
#include "platform/analytics/Analytics.h"
#include "platform/services/Platform.h"
#include "platform/support/PlatformSupport.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceBarMain.h"

namespace kv {

namespace {

// Indexes into the localised texts, resolved through textByIndex.
constexpr int32_t kTextOn = 697;
constexpr int32_t kTextOff = 698;
constexpr int32_t kTextVersion = 703;
constexpr int32_t kTextConnected = 708;
constexpr int32_t kTextConnect = 709;
constexpr int32_t kTextPlayerId = 731;
constexpr int32_t kTextSync = 822;
constexpr int32_t kOptionsUnsupportedLanguage = 22;

// The Facebook state the options menus last saw (process-wide, taken the
// first time one updates).
bool g_facebookSeen = false;
// This starting value is not compared with anything: the first update overwrites it with the real
// state. Because it outlives the menu, a login that changes while the menu is closed is noticed at
// the next update.
int32_t g_facebookState = 0;

// Looks up in two steps: the index yields a string, and that string is what getText is asked for.
std::string textByIndex(int32_t index)
{
    return Localization::getText(Localization::getTextByIndex(index).c_str());
}

// Text sits in two unrelated widget classes, so both are tried. A null node or another kind of
// widget fails both casts and is left alone, which lets callers pass nodes the layout may lack.
void setOptionsText(f::UINode* node, const std::string& text)
{
    if (auto* label = dynamic_cast<f::UINodeItemText*>(node)) {
        label->setText(text);
    } else if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        area->setText(text);
    }
}

// Passes null through, so lookups can be chained to setOptionsText or setShown without a check in
// between.
f::UINode* optionsChild(f::UINode* node, const char* name)
{
    return node != nullptr ? node->findChild(name, true) : nullptr;
}

// Continues the search behind the inserted text, so a replacement that contains the searched text
// cannot loop. The searched text must not be empty: it would match at every position and the loop
// would not end.
std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// Gives support a readable word instead of a blank value.
std::string orNotSet(const std::string& text) { return text.empty() ? "Not set" : text; }

std::string languageCode(int32_t language)
{
    // Checked first because this index stands for a group of languages and has no single code.
    if (language == kOptionsUnsupportedLanguage) {
        return "unsupported languages";
    }
    const char* code = Localization::getLanguageCode(language);
    return code != nullptr ? code : "";
}

// The two halves of an id joined by a dash, such as "3-42" for high 3 and low 42; a missing id
// reads "0-0".
std::string idText(const LogicLong* id)
{
    return id == nullptr ? "0-0" : std::to_string(id->getHigherInt()) + "-" + std::to_string(id->getLowerInt());
}

// Milliseconds since the epoch as text, in local time "d.m.y hh.mm".
std::string creationDate(const std::string& millis)
{
    if (millis.empty()) {
        return "Not set";
    }
    char* end = nullptr;
    const long long value = std::strtoll(millis.c_str(), &end, 10);
    // Whole seconds only: "1999" gives 1, while "999" gives 0 and so counts as not set. Text that
    // is not a number parses as 0 and ends the same way.
    const time_t seconds = static_cast<time_t>(value / 1000);
    if (seconds == 0) {
        return "Not set";
    }
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return "Not set";
    }
    char text[64];
    // The C library counts months from 0 and years from 1900, hence the two additions; hours and
    // minutes are padded to two digits.
    std::snprintf(text, sizeof text, "%d.%d.%d %.2d.%.2d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  local.tm_hour, local.tm_min);
    return text[0] != '\0' ? text : "Not set";
}

// Role 2 is the leader, the same value buildSupportMetadata tests for its "Leader" tag; the two
// must stay in step.
const char* roleName(int32_t role)
{
    switch (role) {
        case 0: return "No Clan";
        case 1: return "Member";
        case 2: return "Leader";
        case 3: return "Elder";
        case 4: return "Co-Leader";
        default: return "Unknown";
    }
}

// Null when the client logic, the home or the avatar is missing; callers take that as being
// offline.
const LogicClientAvatar* currentAvatar()
{
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
    return home != nullptr ? home->getAvatar() : nullptr;
}

}  // namespace

// These section names are what onButton hands to openSupport for the PRIVACY, PARENTS and TOS
// buttons.
const char* const StateMenuOptions::PrivacyFaq = "71";
const char* const StateMenuOptions::ParentsFaq = SupportContactSection;
const char* const StateMenuOptions::TermsFaq = "72";
const char* const StateMenuOptions::CommunityInvite = "https://discord.example.invalid/korvane";

StateMenuOptions::StateMenuOptions() : MenuState(Id, "Options", "/ui/menu/options.txt")
{
    m_closeForm = CloseForm::B;
    m_touchesStopWhenClosing = true;
    m_closeOnOutsideTap = true;
    m_hubRuns = true;
}

// Works only from its arguments and touches neither the panel nor the support layer; enter passes
// the result on. The pairs keep the order in which they are added here.
SupportMetadata StateMenuOptions::buildSupportMetadata(const LogicClientAvatar* avatar,
                                                       const ScreenServices::SupportLoginData& login, int32_t language,
                                                       const std::string& version)
{
    SupportMetadata out;
    out.tags.push_back("zpq");
    // Without an avatar the result is just the first tag and "offline". The user id stays empty,
    // which enter takes as a sign not to set one.
    if (avatar == nullptr) {
        out.tags.push_back("offline");
        return out;
    }
    const auto add = [&out](const char* key, const std::string& value) { out.pairs.emplace_back(key, value); };
    const auto number = [](int64_t value) { return std::to_string(value); };
    out.userId = idText(avatar->getAccountId());
    add("GameVersion", version);
    add("GameLanguage", languageCode(language));
    add("Username", avatar->getName().c_str());
    add("AccountID", out.userId);
    add("AccountCreateDate", creationDate(login.createdMillis));
    add("DaysSinceStartedPlaying", orNotSet(login.daysPlaying));
    // Seconds become whole hours, rounded down: "7199" gives 1. Empty, unreadable and negative
    // values give 0.
    const int64_t playSeconds = login.playSeconds.empty() ? 0 : std::strtoll(login.playSeconds.c_str(), nullptr, 10);
    add("PlayTimeInHours", number(playSeconds >= 1 ? playSeconds / 3600 : 0));
    add("SessionCount", orNotSet(login.sessionCount));
    add("FacebookId", orNotSet(login.facebookId));
    add("GameCenterId", orNotSet(login.gameCenterId));
    add("GoogleServiceId", orNotSet(login.googleServiceId));
    add("LoginCountry", orNotSet(login.country));
    add("IP", orNotSet(login.ip));
    // A null alliance id means no clan; the three clan entries are then filled with "No tribe", so
    // the set of keys is the same for players with and without one.
    const LogicLong* clan = avatar->getAllianceId();
    const bool inClan = clan != nullptr;
    add("TribeID", inClan ? idText(clan) : "No tribe");
    add("TribeName", inClan ? avatar->getAllianceName().c_str() : "No tribe");
    add("TribeRole", inClan ? roleName(avatar->getAllianceRole()) : "No tribe");
    add("GemsCumulativePurchased", number(avatar->getDiamondsPurchased()));
    add("Gold", number(avatar->getGold()));
    add("Gems", number(avatar->getDiamonds()));
    add("UserExperience", number(avatar->getExpPoints()));
    add("UserExperienceLevel", number(avatar->getExpLevel()));
    add("Trophies", number(avatar->getScore()));
    add("TrophiesMax", number(avatar->getMaxScore()));
    add("DonationsPerWeek", number(avatar->getDonationsPerWeek()));
    add("TotalDonations", number(avatar->getTotalDonations()));
    add("BattleThreeCrownWins", number(avatar->getThreeCrownWinCount()));
    add("BattleWinCount", number(avatar->getBattleWinCount()));
    add("BattleLoseCount", number(avatar->getBattleLoseCount()));
    add("BattleTotalCount", number(avatar->getBattleCount()));

    // The limit itself still counts as new: a player with exactly NewPlayerBattles battles gets
    // the tag.
    out.newPlayer = avatar->getBattleCount() <= NewPlayerBattles;
    if (out.newPlayer) {
        out.tags.push_back("new player");
    }
    out.tags.push_back("ios");
    out.tags.push_back(languageCode(language));
    // Tiers 1 to 3 are tagged with their number, so tier 2 gives "t2" and "spender". Other values,
    // including those above 3, give "t0" and "non spender".
    const int32_t tier = avatar->getSpenderTier();
    if (tier >= 1 && tier <= 3) {
        out.tags.push_back("t" + std::to_string(tier));
        out.tags.push_back("spender");
        out.spender = true;
    } else {
        out.tags.push_back("t0");
        out.tags.push_back("non spender");
    }
    if (inClan && avatar->getAllianceRole() == 2) {
        out.tags.push_back("Leader");
    }
    return out;
}

void StateMenuOptions::bindNodes()
{
    f::UINode* base = panel();
    // The two button backgrounds are looked up once and kept for setSwitch, which swaps between
    // them.
    m_red = f::Ui::findGrid9("But:RedSmall");
    m_green = f::Ui::findGrid9("But:GreenSmall");
    m_playerId = bind("PLAYER_ID", base);
    m_language = bind("LANGUAGE", base);
    m_music = bind("MUSIC", base);
    m_sfx = bind("SFX", base);
    m_ambient = bind("AMBIENT", base);
    m_vibration = bind("VIBRATION", base);
    m_version = bind("VERSION_NUMBER", base);
    m_facebook = bind("FACEBOOK", base);
    m_googlePlay = bind("GOOGLEPLAY", base);
    m_discord = bind("DISCORD", base);
    m_support = bind("SUPPORT", base);
    // The badge and its number live inside the support button, so they are searched for there and
    // stay null when the layout has no such button.
    m_badge = m_support != nullptr ? m_support->findChild("OPT_NOTIFICATI", true) : nullptr;
    m_badgeNumber = m_support != nullptr ? m_support->findChild("OPT_NUMBER", true) : nullptr;
    setOptionsText(bind("SYNC_TEXT", base), textByIndex(kTextSync));
    for (const char* hidden : {"RECOVERY", "RECOVERY_TXT", "GOOGLE_TXT"}) {
        f::UINode::setShown(bind(hidden, base), false);
    }
    // The button is hidden, but it stays bound and refreshLogin keeps its label current, so
    // showing it again needs only this line changed.
    f::UINode::setShown(m_googlePlay, false);
    // Every name in this list has a branch in onButton, which decides by node name.
    for (const char* name : {"LANGUAGE", "MUSIC", "SFX", "AMBIENT", "VIBRATION", "FACEBOOK", "GOOGLEPLAY", "DISCORD",
                             "SUPPORT", "PRIVACY", "PARENTS", "TOS"}) {
        bindUIFunctor(bind(name, base), this, &StateMenuOptions::onButton);
    }
    // Has a handler of its own because it measures the time between press and release, while
    // onButton ignores presses.
    bindUIFunctor(bind("DEBUG", base), this, &StateMenuOptions::onDebug);
    f::PlatformSupport::supportCheckConversation();
}

void StateMenuOptions::enter(bool resumed)
{
    // Returning from a menu pushed on top, such as the reminder, skips this setup, so neither the
    // metadata nor the panel's texts are rebuilt then.
    if (!resumed) {
        const SupportMetadata metadata =
            buildSupportMetadata(currentAvatar(), screenServices().loginData(), screenServices().languageIndex(),
                                 screenServices().versionString());
        m_newPlayer = metadata.newPlayer;
        m_spender = metadata.spender;
        // The old metadata is cleared before the new pairs go in, so details from an earlier
        // opening, perhaps of another account, do not mix with the current ones.
        f::PlatformSupport::supportClearMetadata();
        for (const auto& [key, value] : metadata.pairs) {
            f::PlatformSupport::supportAddMetadata(key, value);
        }
        if (!metadata.userId.empty()) {
            f::PlatformSupport::supportSetUserId(metadata.userId);
        }
        f::PlatformSupport::supportSetTags(metadata.tags);
        f::PlatformSupport::supportCheckConversation();
        // The form is built after the metadata, user id and tags have been handed over.
        f::PlatformSupport::supportBuildForm();
        refreshTexts();
        refreshRewardIcons();
        refreshSwitches();
        refreshLogin();
        refreshSupportBadge(false);
    }
    MenuState::enter(resumed);
}

void StateMenuOptions::onOpen(bool resumed)
{
    if (!resumed) {
        screenServices().playSound(OpenSound, 1.0f);
        // Starts each fresh opening with the normal dimming; the flag may still be set from the
        // last switch to the language menu.
        m_languageRequested = false;
    }
}

void StateMenuOptions::exit(bool removed)
{
    MenuState::exit(removed);
    // The audio and vibration switches change their values without saving, so this is where the
    // menu writes them out. A menu that is merely covered does not save.
    if (removed) {
        screenServices().saveLocalData();
        f::PlatformSupport::supportCheckConversation();
    }
}

void StateMenuOptions::refreshTexts()
{
    setOptionsText(m_version, textByIndex(kTextVersion) + ": " + screenServices().versionString());
    const LogicClientAvatar* avatar = currentAvatar();
    const LogicLong* id = avatar != nullptr ? avatar->getAccountId() : nullptr;
    // The text carries placeholders for both halves of the id: "<HIGH>-<LOW>" with high 3 and low
    // 42 becomes "3-42". Without an avatar both become 0.
    std::string player = textByIndex(kTextPlayerId);
    player = replaced(player, "<HIGH>", std::to_string(id != nullptr ? id->getHigherInt() : 0));
    player = replaced(player, "<LOW>", std::to_string(id != nullptr ? id->getLowerInt() : 0));
    setOptionsText(m_playerId, player);
    const int32_t language = screenServices().languageIndex();
    // The unsupported index has no native name to look up, so the button keeps the text it had.
    if (language != kOptionsUnsupportedLanguage) {
        const char* code = Localization::getLanguageCode(language);
        const String& native = LogicStaticData::getLanguageNativeName(String(code != nullptr ? code : ""));
        setOptionsText(optionsChild(m_language, "TEXT"), Localization::getText(native.c_str()));
    }
}

// The icons use the same reminder checks as the taps in onButton, so a gem on a button means that
// tapping it leads to the reminder, except on a Facebook button that is already connected. The
// amounts are hidden in either case.
void StateMenuOptions::refreshRewardIcons()
{
    f::UINode::setShown(optionsChild(m_facebook, "GEM_ICON"), StateMenuPopupReminder::prepareFacebook(true));
    f::UINode::setShown(optionsChild(m_discord, "GEM_ICON"), StateMenuPopupReminder::prepareDiscord(true));
    f::UINode::setShown(optionsChild(m_facebook, "GEM_AMOUNT"), false);
    f::UINode::setShown(optionsChild(m_discord, "GEM_AMOUNT"), false);
}

// Shows a state as colour plus label: green with the first text when on, red with the second when
// off. The login buttons use it too, with the connect texts in place of on and off.
void StateMenuOptions::setSwitch(f::UINode* button, bool on, int32_t onText, int32_t offText)
{
    if (auto* grid = dynamic_cast<f::UINodeItem9Grid*>(button)) {
        grid->grid = on ? m_green : m_red;
    }
    setOptionsText(optionsChild(button, "TEXT"), textByIndex(on ? onText : offText));
}

void StateMenuOptions::refreshSwitches()
{
    ScreenServices& services = screenServices();
    // A level counts as on from 1.0 upwards, so 0.5 shows as off. onButton uses the same test
    // before flipping, which keeps what the player sees and what a tap does in agreement.
    setSwitch(m_music, services.audioLevel(ScreenServices::SwitchMusic) >= 1.0f, kTextOn, kTextOff);
    setSwitch(m_sfx, services.audioLevel(ScreenServices::SwitchEffects) >= 1.0f, kTextOn, kTextOff);
    setSwitch(m_ambient, services.audioLevel(ScreenServices::SwitchAmbience) >= 1.0f, kTextOn, kTextOff);
    setSwitch(m_vibration, services.hapticsOn(), kTextOn, kTextOff);
}

void StateMenuOptions::refreshLogin()
{
    // A provider that is not there leaves its button as the layout drew it.
    if (LoginProviders::get(LoginProviders::kFacebook) != nullptr) {
        setSwitch(m_facebook, LoginProviders::getState(LoginProviders::kFacebook) == Login::Provider::StateConnected,
                  kTextConnected, kTextConnect);
    }
    if (LoginProviders::get(LoginProviders::kGameCenter) != nullptr) {
        setSwitch(m_googlePlay,
                  LoginProviders::getState(LoginProviders::kGameCenter) == Login::Provider::StateConnected,
                  kTextConnected, kTextConnect);
    }
}

// With hide set the badge goes away even if messages are unread; onButton uses that right after
// opening support, and update calls it without hide to show the real count.
void StateMenuOptions::refreshSupportBadge(bool hide)
{
    const int32_t unread = f::PlatformSupport::supportUnreadCount;
    if (!hide && unread > 0) {
        setOptionsText(m_badgeNumber, ResourceBarMain::badgeText(unread));
        f::UINode::setShown(m_badge, true);
    } else {
        f::UINode::setShown(m_badge, false);
    }
}

void StateMenuOptions::onButton(f::UINode* sender, int32_t event, void*)
{
    // Acts on release, and drops taps that land while the menu is already closing, so a second tap
    // cannot start another change of menu.
    if (event != f::UIFunctorBase::Up || sender == nullptr || closing()) {
        return;
    }
    ScreenServices& services = screenServices();
    const std::string name = sender->getName();
    if (name == "DISCORD") {
        Analytics::logSocialMediaButton("Discord", "Options");
    }
    services.playSound(ClickSound, 1.0f);
    if (name == "LANGUAGE") {
        // Set before the panel starts to leave, because render uses it to hold the dimming at full
        // strength until the language menu takes over.
        m_languageRequested = true;
        if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
            list->play(panel(), false, 0.0f);
        }
        f::StateMachine::requestReplace(LanguageMenuId, 1);
    } else if (name == "MUSIC" || name == "SFX" || name == "AMBIENT") {
        const int32_t which = name == "MUSIC"  ? ScreenServices::SwitchMusic
                              : name == "SFX" ? ScreenServices::SwitchEffects
                                              : ScreenServices::SwitchAmbience;
        // Flips between silent and full only; a level of 0.5 counts as off and goes to 1.0.
        services.setAudioLevel(which, services.audioLevel(which) >= 1.0f ? 0.0f : 1.0f);
        refreshSwitches();
    } else if (name == "VIBRATION") {
        services.setVibration(!services.hapticsOn());
        refreshSwitches();
    } else if (name == "FACEBOOK" || name == "GOOGLEPLAY") {
        const int32_t provider = name == "FACEBOOK" ? LoginProviders::kFacebook : LoginProviders::kGameCenter;
        const bool connected = LoginProviders::getState(provider) == Login::Provider::StateConnected;
        // A player who is not connected and has a reminder to see gets that first, and the login
        // is not started from here. Logging out skips this check.
        if (provider == LoginProviders::kFacebook && !connected && StateMenuPopupReminder::prepareFacebook(true)) {
            services.pushState(ReminderId, 1);
            return;
        }
        if (connected) {
            LoginProviders::logout(provider);
            services.saveLocalData();
        } else {
            // The refresh below shows the state as it stands at this moment; a login that finishes
            // later is picked up by update.
            LoginProviders::connect(provider, true);
        }
        refreshLogin();
    } else if (name == "DISCORD") {
        if (StateMenuPopupReminder::prepareDiscord(true)) {
            services.pushState(ReminderId, 1);
        } else {
            f::Platform::openUrl(CommunityInvite);
        }
    } else if (name == "SUPPORT") {
        openSupport("", this);
        // Opening support deals with the notice, so the badge is hidden at once instead of waiting
        // for a new count.
        if (f::PlatformSupport::supportUnreadChanged) {
            refreshSupportBadge(true);
        }
    } else if (name == "PRIVACY") {
        openSupport(PrivacyFaq, this);
    } else if (name == "PARENTS") {
        openSupport(ParentsFaq, this);
    } else if (name == "TOS") {
        openSupport(TermsFaq, this);
    }
}

void StateMenuOptions::onDebug(f::UINode*, int32_t event, void*)
{
    // The hidden hold is the players' way to the device link (moving an
    // account) in every build; the debug commands stay in their own builds.
    if (event == f::UIFunctorBase::Down) {
        m_debugPress = f::Time::getMilliseconds();
        return;
    }
    // A zero press time means no press is being measured, so a release without one does nothing.
    if (event != f::UIFunctorBase::Up || closing() || m_debugPress == 0) {
        return;
    }
    // The time is checked on release, so holding longer does nothing until the finger lifts.
    // Clearing the press time first keeps a further release from opening the device link again.
    if (f::Time::getMilliseconds() - m_debugPress >= DebugHoldMs) {
        m_debugPress = 0;
        screenServices().playSound(ClickSound, 1.0f);
        f::StateMachine::push(DeviceLinkId, 1);
    }
}

void StateMenuOptions::update(float dt)
{
    const int32_t state = LoginProviders::getState(LoginProviders::kFacebook);
    // The first update only records the state, so a player who was already connected at that point
    // is not logged as newly connected.
    if (!g_facebookSeen) {
        g_facebookSeen = true;
        g_facebookState = state;
    }
    if (state != g_facebookState) {
        refreshLogin();
        // Stored before the friends are loaded and the event is logged, so each change is handled
        // once and not again on the next frame.
        g_facebookState = state;
        if (state == Login::Provider::StateConnected) {
            LoginProviders::loadAllFriends();
            Analytics::logFacebookConnected("Options");
        }
    }
    // The count is read from the support layer at this moment, so the badge follows messages that
    // arrive while the menu is open.
    if (f::PlatformSupport::supportUnreadChanged) {
        refreshSupportBadge(false);
    }
    refreshSocialPlayers();
    MenuState::update(dt);
}

void StateMenuOptions::render()
{
    const f::UIAnimList* list = anims();
    const float visibility = list != nullptr ? list->getVisibility(panel()) : 0.0f;
    // A fully visible panel means the menu is settled, so the dimming goes back to following the
    // panel.
    if (visibility >= 1.0f) {
        m_languageRequested = false;
    }
    // The dimming normally fades with the panel: at visibility 0.5 it is half of DimmingAlpha.
    // During a switch to the language menu it stays at DimmingAlpha, so the background does not
    // brighten between the two menus.
    const float alpha = m_languageRequested ? DimmingAlpha : DimmingAlpha * visibility;
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    // The rectangle is placed by its centre, hence the halves, and covers the whole screen. It
    // must be drawn before the nodes, or it would darken the panel as well.
    f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h}, f::Color{0.0f, 0.0f, 0.0f, alpha});
    f::UINode::render(root(), f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

}  // namespace kv
