// The hub's half that reads the refresh words: tutorial checks, start-up
// requests, the popup order, the battle request, the arena show and the
// home's hooks.
#include <algorithm>
#include <string>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIText.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "menus/account/StateMenuAccountAlreadyBound.h"
#include "menus/hub/StateMain.h"
#include "menus/options/StateUserCollision.h"
#include "menus/shop/PurchasePopups.h"
#include "screens/progress/UINodeItemProgress.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/ScreenServices.h"
#include "screens/social/UISocialFriendlyBattle.h"

namespace kv {

namespace {

constexpr int32_t kLoadingStateId = 29;
constexpr int32_t kLoginStateId = 34;
constexpr int32_t kCollisionStateId = 36;
constexpr int32_t kAlreadyBoundId = 60;
constexpr int32_t kDonationsId = 12;
constexpr int32_t kFriendlyChallengeId = 59;
constexpr int32_t kLevelUpId = 11;
constexpr int32_t kReminderId = 61;
constexpr int32_t kProfileId = 4;
constexpr int32_t kChestRewardId = 5;
constexpr int32_t kSeasonEndId = 63;
constexpr int32_t kFreeGemsId = 54;
constexpr int32_t kArenaInfoId = 9;
constexpr int32_t kSpecialOfferId = 62;
constexpr int32_t kTooFewCardsText = 1784;
constexpr float kStreamReportSeconds = 0.5f;

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again: "a" to "aa" turns "ba" into "baa" and ends. The pattern must not be empty, since
// an empty one matches at every position and the loop would not finish.
void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

ToastRequest noticeToast(std::string text)
{
    ToastRequest toast;
    toast.style = 1;
    toast.text = std::move(text);
    return toast;
}

// A social toast from a text whose markup is converted already: the names go
// in afterwards (a player's name is not ours and may not bring colour or icon
// codes).
ToastRequest socialToast(std::string text, const std::string& name, float seconds)
{
    replaceAll(text, "<name>", name);
    ToastRequest toast;
    toast.style = 7;
    toast.text = std::move(text);
    toast.seconds = seconds;
    return toast;
}

}  // namespace

// Works through the pending requests from top to bottom, and each return leaves what follows to a
// later frame. The battle countdown sits in the very last branch, so it advances only on frames
// where nothing above returned and neither popup flag branch was taken.
void StateMain::runFlagSteps(float dt)
{
    ScreenServices& services = screenServices();
    const bool home = services.hasHome();
    if (home) {
        const int32_t expected = services.expectedTutorialStep();
        const int32_t step = services.tutorialStep();
        // An expected step of 0 sets no condition; with any other value the whole routine waits
        // until the home's step agrees.
        if (expected != 0 && expected != step) {
            return;
        }
        services.runTutorialStep(services.tutorialNextStep());
        if (services.nextStepIsBattle()) {
            services.startTutorialBattle();
            f::StateMachine::push(kLoadingStateId, 0);
            return;
        }
        // With five battles played, the remaining tutorial steps are completed one per frame, and
        // everything below waits until the tutorial counts as complete.
        if (!services.tutorialComplete() && services.battleCount() >= 5) {
            services.completeTutorialStep();
            return;
        }
    }
    checkAccountCollision();
    const uint32_t bits = hubflags::refresh();
    if ((bits & hubflags::ClanLeaderboards) != 0) {
        services.requestClanLeaderboards();
        hubflags::clear(hubflags::ClanLeaderboards);
    }
    if ((hubflags::refresh() & hubflags::AvatarStream) != 0) {
        // The arrival bit is cleared before asking, so an answer that raises it during the request
        // is not wiped. The takeReceivedBytes call below drops its result; the number reported
        // comes from the later call, half a second after the arrival bit is seen.
        hubflags::clear(hubflags::StreamArrived);
        services.askForAvatarStream();
        hubflags::clear(hubflags::AvatarStream);
        m_streamReport = true;
        m_streamTimer = 0.0f;
        services.takeReceivedBytes();
    }
    if ((hubflags::refresh() & hubflags::StreamArrived) != 0 && m_streamReport) {
        m_streamTimer += dt;
        if (m_streamTimer >= kStreamReportSeconds) {
            services.reportEvent("Data Received On Main Enter", std::to_string(services.takeReceivedBytes()));
            m_streamReport = false;
            m_streamTimer = 0.0f;
        }
    }

    // One popup a frame, in this order; none over a popup that is showing
    // (the hub keeps running beneath some): their bits wait for the hub.
    const bool covered = f::StateMachine::topStateId() != Id;
    if (!covered) {
        // While the collision check is pending the bit stays raised and the popups below get their
        // turn. Otherwise the bit is cleared even if the question was already asked elsewhere, and
        // in that case the frame also goes on to them.
        if ((hubflags::refresh() & hubflags::AlreadyBound) != 0 && !services.collisionCheckPending()) {
            hubflags::clear(hubflags::AlreadyBound);
            // One conflict, one question: when the user API found the same
            // account, the conflict screen asks (or asked) instead.
            const std::string held = StateMenuAccountAlreadyBound::heldAccountId();
            const bool asked = !held.empty() && (held == services.collisionRecord().userId ||
                                                 held == StateUserCollision::lastAccount());
            if (!asked) {
                f::StateMachine::requestPush(kAlreadyBoundId, 1);
                return;
            }
        }
        // Uses up the frame's popup turn even with no donation received, in which case nothing
        // opens.
        if ((hubflags::refresh() & hubflags::Donations) != 0) {
            if (services.receivedDonations() >= 1) {
                f::StateMachine::requestPush(kDonationsId, 1);
            }
            hubflags::clear(hubflags::Donations);
            return;
        }
        if ((hubflags::refresh() & hubflags::FriendlyChallenge) != 0) {
            f::StateMachine::requestPush(kFriendlyChallengeId, 1);
            hubflags::clear(hubflags::FriendlyChallenge);
            return;
        }
        // Keeps its bit while rewards are still flying. The popup's data is prepared before the
        // push is requested.
        if ((hubflags::refresh() & hubflags::LevelUp) != 0 && !services.hasFlyingRewards()) {
            services.prepareLevelUp(services.experienceLevel());
            f::StateMachine::requestPush(kLevelUpId, 1);
            hubflags::clear(hubflags::LevelUp);
            return;
        }
        // Dropped, not postponed: the bit is cleared even when a transition, a reminder already in
        // the stack or one that is not due prevents the push.
        if ((hubflags::refresh() & hubflags::Reminder) != 0) {
            if (!f::StateMachine::isTransitioning() && f::StateMachine::findInStack(kReminderId) < 0 &&
                services.reminderDue()) {
                f::StateMachine::requestPush(kReminderId, 1);
            }
            hubflags::clear(hubflags::Reminder);
            return;
        }
    }

    if (services.takeRatingEvent()) {
        services.reportSignificantEvent();
    }
    if ((hubflags::refresh() & hubflags::NewsFeeds) != 0) {
        services.requestNewsFeeds();
        hubflags::clear(hubflags::NewsFeeds);
    }
    if ((hubflags::refresh() & hubflags::BestValue) != 0) {
        hubflags::clear(hubflags::BestValue);
        m_bar->raiseShownBest();
    }
    if ((hubflags::refresh() & hubflags::ResourceCounters) != 0 && m_bar->updateCounters(true) == 0) {
        hubflags::clear(hubflags::ResourceCounters);
    }
    if ((hubflags::refresh() & hubflags::ClanChanged) != 0) {
        services.setClanRefresh();
        hubflags::clear(hubflags::ClanChanged);
    }

    // From step 32 on, an empty avatar name requests the profile on each pass with the hub on top,
    // and holds back the chest reward, season end, free gems and battle below.
    if (!covered && home && services.tutorialStep() >= 32 && services.avatarNameEmpty()) {
        f::StateMachine::requestPush(kProfileId, 1);
        return;
    }
    // Unlike the popups above, this one does not wait for the hub to be uncovered: it closes
    // whatever lies over it.
    if (services.chestRewardPending()) {
        // Pops down to the hub only when the hub is in the stack at all.
        if (f::StateMachine::findInStack(Id) >= 0) {
            while (f::StateMachine::topStateId() != Id) {
                f::StateMachine::pop();
            }
        }
        f::StateMachine::requestPush(kChestRewardId, 0);
        return;
    }
    const uint32_t popups = services.popupFlags();
    if ((popups & hubflags::PopupSeasonEnd) != 0) {
        // A season end screen already in the stack is closed first with the flag left raised, so a
        // later pass with the hub on top pushes a new one and clears the flag. While the flag
        // waits under another state, free gems and the battle countdown wait too.
        if (f::StateMachine::findInStack(kSeasonEndId) >= 0) {
            f::StateMachine::popUntil(Id, 0);
            return;
        }
        if (!covered) {
            f::StateMachine::requestPush(kSeasonEndId, 1);
            services.clearPopupFlags(hubflags::PopupSeasonEnd);
        }
    } else if ((popups & hubflags::PopupFreeGems) != 0 && !covered) {
        if (const int32_t gems = services.takeFreeGems(); gems != 0) {
            StateMenuPopupReceivedFreeGems::prepare(gems);
            f::StateMachine::requestPush(kFreeGemsId, 1);
        }
        services.clearPopupFlags(hubflags::PopupFreeGems);
    } else {
        updatePendingBattle(dt);
        services.sendDeviceToken();
    }
}

void StateMain::checkAccountCollision()
{
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    ScreenServices& services = screenServices();
    const int32_t state = services.collisionState();
    if (state == 0) {
        return;
    }
    // State 6 goes to the login screen and is cleared here. The other states are left as they are,
    // so the collision screen is requested again whenever the hub is on top and the state still
    // stands.
    if (state == 6) {
        f::StateMachine::requestReplace(kLoginStateId, 2);
        services.clearCollisionState();
    } else if (f::StateMachine::topStateId() == Id) {
        f::StateMachine::requestPush(kCollisionStateId, 1);
    }
}

// Arms a delay that updatePendingBattle counts down; nothing starts here. The first code wins:
// another tap during the delay plays the sound again but neither changes the code nor restarts the
// timer. With too few cards a toast is the only result.
void StateMain::requestBattle(int32_t code)
{
    ScreenServices& services = screenServices();
    if (!services.hasHome()) {
        return;
    }
    if (services.deckCardCount() >= DeckCardsNeeded) {
        services.playSound(PlaySound, 1.0f);
        UISocialFriendlyBattle::stopListening();
        if (m_pendingBattle < 0) {
            hideChrome(false);
            m_pendingBattle = code;
            m_battleTimer = 0.0f;
        }
        return;
    }
    services.showToast(noticeToast(Localization::getTextByIndex(kTooFewCardsText).c_str()));
}

void StateMain::updatePendingBattle(float dt)
{
    if (m_pendingBattle < 0) {
        return;
    }
    m_battleTimer += dt;
    if (m_battleTimer < BattleDelay) {
        return;
    }
    // Taken out of the member before anything opens, so one request starts one search. Codes above
    // 5 have no row in the table and end here.
    const int32_t code = m_pendingBattle;
    m_pendingBattle = -1;
    if (code > 5) {
        return;
    }
    // By code: the hub's battle type, the search's mode and game type,
    // whether the chest slots refresh first and whether the search is
    // cancelled at once (the social timeline's).
    static const struct {
        int32_t battleType, mode, gameType;
        bool chests, cancel;
    } kCodes[] = {{0, 0, 0, true, false}, {1, 1, 4, false, false}, {1, 1, 5, false, false},
                  {1, 1, 5, false, true}, {1, 1, 5, false, false}, {2, 2, 2, true, false}};
    // Code 3, for example, sets battle type 1, opens the search with mode 1 and game type 5 and
    // cancels it at once; codes 2 and 4 do the same without the cancel. Codes 0 and 5 refresh the
    // chest slots before the search opens.
    const auto& action = kCodes[code];
    ScreenServices& services = screenServices();
    services.setBattleType(action.battleType);
    showChrome(true);
    hubKeepsBackground() = true;
    if (action.chests) {
        services.refreshChestSlots();
    }
    services.setNextBattleMode(0);
    services.openMatchmaking(action.mode, action.gameType);
    if (action.cancel) {
        services.cancelMatchmaking();
    }
}

// Records the rise and raises a bit, without starting the show. Both arenas are clamped to 0 to
// LastArena, so the -1 that updateArenaSequence treats specially cannot come from here.
void StateMain::noteArenaRise(int32_t from, int32_t to)
{
    m_previousArena = std::clamp(from, 0, LastArena);
    m_newArena = std::clamp(to, 0, LastArena);
    hubflags::raise(hubflags::ArenaRose);
}

// Both counters restart, so each limit in updateArenaSequence is measured from the start of its
// own phase. A caller that wants another start time must set it after this call, as phase 1 does
// for a previous arena of -1.
void StateMain::setArenaPhase(int32_t phase)
{
    m_arenaPhase = phase;
    m_arenaTimer = 0.0f;
    m_phaseFrames = 0;
}

// Advances the arena show by one frame and returns the phase it is in afterwards, 0 when idle or
// just finished. With a previous arena, the timed phases last 1, 3, 2, 1, 3, 1.5 and 0.5 s, 12 s
// together; phase 5 has no time limit and holds until the hub is on top.
int32_t StateMain::updateArenaSequence(float dt)
{
    if (m_arenaPhase == 0) {
        return 0;
    }
    ScreenServices& services = screenServices();
    m_arenaTimer += dt;
    ++m_phaseFrames;
    switch (m_arenaPhase) {
        case 1:
            if (m_arenaTimer >= (m_previousArena == -1 ? 0.1f : 1.0f)) {
                services.playSound(140, 1.0f);
                setArenaPhase(2);
                // With no previous arena the pause of phase 2 is marked as already over, so that
                // phase ends on the next frame, and neither sound 176 nor the toast comes.
                if (m_previousArena == -1) {
                    m_arenaTimer = 3.0f;
                } else {
                    services.playSound(176, 1.0f);
                    // Arena 12 has its own text, the arenas above it share 1782 and those below
                    // share 957.
                    const int32_t text = m_newArena == 12 ? 1781 : (m_newArena > 12 ? 1782 : 957);
                    ToastRequest toast;
                    toast.style = 3;
                    toast.text = Localization::getTextByIndex(text).c_str();
                    toast.colour[0] = 0.5f;
                    toast.colour[1] = 0.7f;
                    toast.seconds = 3.0f;
                    services.showToast(toast);
                }
            }
            break;
        case 2:
            if (m_arenaTimer >= 3.0f) {
                services.setArenaFade(true, 1.0f);
                services.loadMenuBackground(m_newArena);
                m_background.loadLevel(m_newArena, "menu");
                setArenaPhase(3);
                services.playSound(175, 1.0f);
            }
            break;
        case 3:
            if (m_arenaTimer >= 2.0f) {
                services.setArenaFade(false, 1.0f);
                setArenaPhase(4);
            } else {
                // Falls evenly from the full value set before the new background was loaded: 0.5
                // after one second, and at two seconds the branch above switches it off.
                services.setArenaFade(true, 1.0f - 0.5f * m_arenaTimer);
            }
            break;
        case 4:
            if (m_arenaTimer >= 1.0f) {
                if (m_previousArena >= 0) {
                    services.prepareArenaInfo(m_newArena);
                    f::StateMachine::push(kArenaInfoId, 1);
                }
                setArenaPhase(5);
            }
            break;
        case 5:
            if (f::StateMachine::topStateId() == Id) {
                if (f::UIAnimList* list = services.animList(); list != nullptr && m_road != nullptr) {
                    list->remove(m_road, true);
                }
                if (m_roadWidget != nullptr) {
                    m_roadWidget->scrollToCurrentNode();
                    m_roadWidget->startReveal();
                }
                setArenaPhase(6);
            }
            break;
        case 6:
            if (m_arenaTimer >= 3.0f) {
                showChrome(false);
                setArenaPhase(7);
            } else if (m_phaseFrames % 7 == 6) {
                // Plays on frames 6, 13, 20 and so on of the phase, quieter each time: half volume
                // is left after 1.5 s.
                services.playSound(149, (3.0f - m_arenaTimer) / 3.0f);
            }
            break;
        case 7:
            if (m_arenaTimer >= 1.5f) {
                if (f::UIAnimList* list = services.animList()) {
                    for (f::UINode* node : {m_tabs[MainTab].page, m_navRoot.findChild("NAVBAR", false), m_road}) {
                        if (node != nullptr) {
                            list->remove(node, true);
                        }
                    }
                }
                setArenaPhase(8);
            }
            break;
        case 8:
            if (m_arenaTimer >= 0.5f) {
                if (services.starterPackOfferReady()) {
                    f::StateMachine::push(kSpecialOfferId, 1);
                }
                if (f::UIAnimList* list = services.animList()) {
                    for (f::UINode* node : {m_root.findChild("RESOURCEBAR", false), m_root.findChild("SIDEBAR", false),
                                            mainTopNode()}) {
                        if (node != nullptr) {
                            list->remove(node, true);
                        }
                    }
                }
                setArenaPhase(0);
            }
            break;
        default:
            setArenaPhase(0);
            break;
    }
    return m_arenaPhase;
}

void StateMain::onCardsReceived(const std::string& sender, int32_t card, int32_t count)
{
    const int32_t rarity = screenServices().cardRarity(card);
    if (rarity < 0 || count <= 0 || f::StateMachine::topStateId() != Id) {
        return;
    }
    // Both flags go up before showCardsToast applies its stricter tests, so a rarity above 3 or a
    // stream that has not arrived suppresses the toast but not the flags.
    hubflags::raise(0x4);
    screenServices().raisePopupFlags(0x2);
    showCardsToast(sender, card, count, rarity);
}

void StateMain::showCardsToast(const std::string& sender, int32_t card, int32_t count, int32_t rarity)
{
    const uint32_t bits = hubflags::refresh();
    if (rarity < 0 || rarity > 3 || count <= 0 || f::StateMachine::topStateId() != Id ||
        (bits & hubflags::StreamArrived) == 0 || (bits & hubflags::DonationsShown) != 0) {
        return;
    }
    ScreenServices& services = screenServices();
    static const char* const kRarityColours[] = {"[C2]", "[C3]", "[C4]", "[C1]"};
    std::string text = Localization::getTextByIndex(777).c_str();
    replaceAll(text, "<count>", std::to_string(count));
    replaceAll(text, "<spellcolor>", kRarityColours[rarity]);
    // The order matters: the colour code is markup and has to be in the text before it is parsed,
    // while the card name goes in afterwards so that its characters are not read as markup. Rarity
    // 0 gives [C2] and rarity 3 gives [C1].
    text = f::Ui::parseRichText(text);
    replaceAll(text, "<spell>", services.cardName(card));
    services.showToast(socialToast(text, sender.empty() ? "No name" : sender, 4.0f));
    if (services.hapticsOn()) {
        services.haptic(1);
    }
}

void StateMain::showSocialNameToast(const std::string& name)
{
    // An empty name shows nothing here, whereas showCardsToast puts a placeholder in its place.
    if (name.empty() || f::StateMachine::topStateId() != Id) {
        return;
    }
    screenServices().showToast(socialToast(f::Ui::parseRichText(Localization::getTextByIndex(1807).c_str()), name, 3.0f));
}

}  // namespace kv
