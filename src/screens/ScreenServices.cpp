/*
 * Holds the pointer through which screens reach the application, and implements the recording form
 * of those services. Callers go through screenServices(), which gives the null form until
 * setScreenServices installs another. The recording form turns calls into text lines with note, in
 * call order, and keeps data that does not fit a line in its own fields, such as toasts, confirms
 * and trainingOptions. Its answers come from public fields that a test sets beforehand. called and
 * count compare whole lines, so the wording and spacing built here are a contract with the tests.
 */
#include "screens/ScreenServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/match/MatchSettings.h"
#include "engine/ui/UINode.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "logic/shop/LogicShopCycleItem.h"

namespace kv {

namespace {

ScreenServices g_nullScreenServices;
// Starts at the null form, so screenServices() has an object to return before anything is
// installed.
ScreenServices* g_screenServices = &g_nullScreenServices;

}  // namespace

ScreenServices& screenServices() { return *g_screenServices; }

// The pointer is not owned: the caller keeps the object alive while it is installed and passes
// null before destroying it.
void setScreenServices(ScreenServices* services)
{
    g_screenServices = services != nullptr ? services : &g_nullScreenServices;
}

void showNotice(int32_t textIndex)
{
    ToastRequest toast;
    toast.text = Localization::getTextByIndex(textIndex).c_str();
    screenServices().showToast(toast);
}

// Needs an exact match: "push 12" does not find "push 12 1".
bool RecordingScreenServices::called(const std::string& line) const
{
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

int32_t RecordingScreenServices::count(const std::string& line) const
{
    return static_cast<int32_t>(std::count(calls.begin(), calls.end(), line));
}

void RecordingScreenServices::reportActiveState(const char* name) { note(std::string("state ") + name); }
void RecordingScreenServices::reportEvent(const std::string& name, const std::string& detail)
{
    // The space is added only with a detail, so an event without one leaves no trailing blank.
    note("event " + name + (detail.empty() ? "" : " " + detail));
}
void RecordingScreenServices::playSound(int32_t index, float) { note("sound " + std::to_string(index)); }
// Index 12 with parameter 0.5 notes "sound 12 p 0.50". The volume is not recorded.
SoundEvent RecordingScreenServices::playSoundEvent(int32_t index, float parameter, float)
{
    char text[48];
    std::snprintf(text, sizeof text, "sound %d p %.2f", index, static_cast<double>(parameter));
    note(text);
    // The counter starts at 1 because instance 0 means not playing; each call gets a new number,
    // so two sounds of the same index stay distinct.
    return SoundEvent{nextSoundInstance++, index};
}
// Values go to soundParameters and not to calls; a handle that is empty or already stopped records
// nothing.
void RecordingScreenServices::setSoundParameter(const SoundEvent& sound, float value)
{
    if (sound.playing()) {
        soundParameters.emplace_back(sound.index, value);
    }
}
void RecordingScreenServices::stopSoundEvent(SoundEvent& sound)
{
    if (sound.playing()) {
        note("stop sound " + std::to_string(sound.index));
    }
    // Empties the caller's handle, so stopping it a second time notes nothing.
    sound = SoundEvent{};
}
void RecordingScreenServices::showToast(const ToastRequest& toast)
{
    // The whole request is kept because the line holds only its text; style, colour and times are
    // checked through toasts.
    toasts.push_back(toast);
    note("toast " + toast.text);
}
void RecordingScreenServices::haptic(int32_t kind) { note("haptic " + std::to_string(kind)); }
void RecordingScreenServices::requestBattle(int32_t code) { note("battle " + std::to_string(code)); }
void RecordingScreenServices::selectTab(int32_t value)
{
    // Stored so that currentTab answers with the tab last selected.
    tab = value;
    note("tab " + std::to_string(value));
}
void RecordingScreenServices::pushState(int32_t id, int32_t flag)
{
    note("push " + std::to_string(id) + " " + std::to_string(flag));
}
void RecordingScreenServices::runTutorialStep(int32_t value) { note("guide " + std::to_string(value)); }
void RecordingScreenServices::completeTutorialStep() { note("complete step"); }
void RecordingScreenServices::startTutorialBattle() { note("tutorial battle"); }
void RecordingScreenServices::openMatchmaking(int32_t mode, int32_t gameType)
{
    note("matchmaking " + std::to_string(mode) + " " + std::to_string(gameType));
}
void RecordingScreenServices::cancelMatchmaking() { note("cancel matchmaking"); }
void RecordingScreenServices::setNextBattleMode(int32_t mode) { note("next mode " + std::to_string(mode)); }
void RecordingScreenServices::setBattleType(int32_t type) { note("battle type " + std::to_string(type)); }
void RecordingScreenServices::refreshChestSlots() { note("chest slots"); }
void RecordingScreenServices::sendDeviceToken() { note("device token"); }
void RecordingScreenServices::clearCollisionState()
{
    // Resets what collisionState returns; the record behind collisionRecord is separate and keeps
    // its state.
    collision = 0;
    note("collision cleared");
}
void RecordingScreenServices::requestClanLeaderboards() { note("clan leaderboards"); }
void RecordingScreenServices::askForAvatarStream() { note("avatar stream"); }
void RecordingScreenServices::requestNewsFeeds() { note("news feeds"); }
void RecordingScreenServices::changeName(const std::string& name) { note("change name " + name); }
void RecordingScreenServices::setClanRefresh() { note("clan refresh"); }
int32_t RecordingScreenServices::takeFreeGems()
{
    // Copied before the reset: with freeGems at 5 the first call returns 5 and the next returns 0.
    const int32_t gems = freeGems;
    freeGems = 0;
    return gems;
}
bool RecordingScreenServices::takeRatingEvent()
{
    // Taken once in the same way: the flag is down again after the call that reports it.
    const bool on = ratingEvent;
    ratingEvent = false;
    return on;
}
void RecordingScreenServices::reportSignificantEvent() { note("significant event"); }
void RecordingScreenServices::setReminderState(int32_t which, int32_t state)
{
    // reminderStates has two entries, so another index is neither stored nor noted.
    if (which == 0 || which == 1) {
        reminderStates[which] = state;
        note("reminder " + std::to_string(which) + " " + std::to_string(state));
    }
}
void RecordingScreenServices::setArenaFade(bool on, float alpha)
{
    // Only the switch is a line: the alpha changes every frame.
    if (on != fade) {
        note(on ? "fade on" : "fade off");
    }
    // Updated after the comparison above, which needs the previous value to detect a switch. The
    // alpha is stored on every call.
    fade = on;
    fadeAlpha = alpha;
}
void RecordingScreenServices::loadMenuBackground(int32_t arena) { note("background " + std::to_string(arena)); }
// openArenaInfo notes the same text, so a recorded line does not tell which of the two was called.
void RecordingScreenServices::prepareArenaInfo(int32_t arena) { note("arena info " + std::to_string(arena)); }

void RecordingScreenServices::startTrainingBattle(bool swapped, const MatchSettings& options)
{
    note(std::string("training ") + (swapped ? "1" : "0"));
    // The options are kept as raw 32-bit words in the order of the struct's memory. The division
    // rounds down while the copy takes the full size, so MatchSettings must stay a multiple of
    // four bytes and plain enough for memcpy.
    trainingOptions.assign(sizeof(MatchSettings) / sizeof(int32_t), 0);
    std::memcpy(trainingOptions.data(), &options, sizeof(MatchSettings));
}
void RecordingScreenServices::openChestConfirm(const ChestConfirmRequest& request)
{
    confirms.push_back(request);
    // A request left at its defaults notes "push 26 1 mode 101 slot -1"; the other fields are read
    // from confirms.
    note("push 26 1 mode " + std::to_string(request.mode) + " slot " + std::to_string(request.slot));
}
void RecordingScreenServices::showTooltip(const TooltipRequest& tooltip)
{
    tooltips.push_back(tooltip);
    // A tooltip without a node is noted as "tooltip -".
    note(std::string("tooltip ") + (tooltip.at != nullptr ? tooltip.at->getName() : "-"));
}

namespace {

// Scans products in order and takes the first entry with this id, so a later duplicate is ignored.
// An unknown id gives an empty text, the same answer the null form gives.
std::string productText(const RecordingScreenServices& services, const std::string& id, bool title)
{
    for (const auto& [name, texts] : services.products) {
        if (name == id) {
            return title ? texts.first : texts.second;
        }
    }
    return {};
}

// A cycle item as the records name it: its slot index.
std::string cycleLine(int32_t mode, const LogicShopCycleItem* item)
{
    // A null item becomes slot -1, so cycleLine(200, nullptr) ends in "mode 200 slot -1".
    return "prepare 26 mode " + std::to_string(mode) + " slot " +
           std::to_string(item != nullptr ? item->getSlotIndex() : -1);
}

}  // namespace

std::string RecordingScreenServices::productTitle(const std::string& id) { return productText(*this, id, true); }
std::string RecordingScreenServices::productPrice(const std::string& id) { return productText(*this, id, false); }
void RecordingScreenServices::prepareShopItem(int32_t mode, const LogicShopItemData* item)
{
    // The item is noted by its id, with -1 standing for null.
    note("prepare 26 mode " + std::to_string(mode) + " item " + std::to_string(item != nullptr ? item->m_id : -1));
}
void RecordingScreenServices::prepareOfferChest(int32_t mode, const LogicShopItemData* chest, int32_t offer,
                                                int32_t card, int32_t low, int32_t high, const std::string& header)
{
    // The bounds are joined by a dash, so 10 and 20 give "10-20". The blank before the header is
    // always written, so an empty header leaves the line ending in a space.
    note("prepare 26 mode " + std::to_string(mode) + " chest " + std::to_string(chest != nullptr ? chest->m_id : -1) +
         " offer " + std::to_string(offer) + " card " + std::to_string(card) + " " + std::to_string(low) + "-" +
         std::to_string(high) + " " + header);
}
// The five cycle calls differ only in the mode number, 200 to 204, which is how a recorded line
// tells them apart.
void RecordingScreenServices::prepareCycleCard(const LogicShopCycleItem* item) { note(cycleLine(200, item)); }
void RecordingScreenServices::prepareCycleEpicDayGift(const LogicShopCycleItem* item) { note(cycleLine(201, item)); }
void RecordingScreenServices::prepareCycleGold(const LogicShopCycleItem* item) { note(cycleLine(202, item)); }
void RecordingScreenServices::prepareCycleGems(const LogicShopCycleItem* item) { note(cycleLine(203, item)); }
void RecordingScreenServices::prepareCycleChest(const LogicShopCycleItem* item) { note(cycleLine(204, item)); }
void RecordingScreenServices::prepareChestPreview(int32_t kind, int32_t type, int32_t arena, int32_t boost,
                                                  const std::string& about)
{
    // The mode is fixed at 102, and the text about the chest is added only when there is one.
    note("prepare 26 mode 102 kind " + std::to_string(kind) + " type " + std::to_string(type) + " arena " +
         std::to_string(arena) + " boost " + std::to_string(boost) + (about.empty() ? "" : " " + about));
}

// Tutorial guide.

// Chest scene and chest rewards.

// Clan stream replays.

// Profiles, clan menus and friendly battles.

// Challenges, replays and battle widgets.

// Card information and purchase popups.
void RecordingScreenServices::requestCards(int32_t card) { note("card request " + std::to_string(card)); }

// Device link and account binding.
void RecordingScreenServices::storeAccount(int32_t idHigh, int32_t idLow, const std::string& passToken)
{
    // The token's length only: recorded calls reach test logs.
    note("store account " + std::to_string(idHigh) + "-" + std::to_string(idLow) + " token " +
         std::to_string(passToken.size()));
}

void RecordingScreenServices::reconnectAsStoredAccount(bool switching)
{
    // The plain form is exactly "reconnect"; the suffix appears only when switching.
    note(std::string("reconnect") + (switching ? " switching" : ""));
}

// Progress road and information menus.

// Options, language, news and story.
void RecordingScreenServices::setAudioLevel(int32_t which, float level)
{
    // Guards the three-entry levels array. The line below is noted even for an index outside it,
    // so index 3 leaves a line but changes no level.
    if (which >= 0 && which < 3) {
        levels[which] = level;
    }
    // Only a level of 1 or more counts as on: 0.5 is stored as 0.5 but noted as "off".
    note("audio " + std::to_string(which) + (level >= 1.0f ? " on" : " off"));
}
void RecordingScreenServices::setVibration(bool on)
{
    // hapticsOn returns this same field, so the switch takes effect for later reads.
    vibration = on;
    note(std::string("vibration ") + (on ? "on" : "off"));
}

// Clans and leaderboards.
// Leaderboards, clan popup and donations.

}  // namespace kv
