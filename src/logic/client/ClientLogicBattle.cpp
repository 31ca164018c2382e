// The battle half of the client logic: creating the battle logic, the card
// play command and the battle events players exchange during a battle.
#include "logic/client/ClientLogic.h"

#include "battle/match/Match.h"

#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/LogicBattleEvent.h"
#include "logic/battle/KorvaneNativeLogic.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/battle/NativeLogic.h"
#include "logic/client/ClientAppFlow.h"
#include "logic/client/ClientBattleHome.h"
#include "logic/client/ClientBattleView.h"
#include "logic/client/ClientSession.h"
#include "logic/commands/battle/LogicDoSpellCommand.h"

namespace {

// Matches the state that ClientSession.h lists as running, above 0 (not initialised) and 1
// (initialised).
constexpr int32_t kSessionRunning = 2;
// The client always plays a card at the deck's level.
constexpr int32_t kDeckLevel = -1;
// An aim event carries the tick, the card and four aim numbers. The sender's loop and the
// receiver's length check both use this count, so the two sides stay in step.
constexpr int32_t kAimValues = 6;

// Logs the refusal and hands the code straight back, so a failed check is a single return
// statement. The value is whatever number failed the check: a player index, a parameter count, a
// card, a tick or an emoji.
int32_t refuseBattleEvent(int32_t code, const char* reason, int32_t player, int32_t value)
{
    Debugger::warning(String::format("battle event of player %d refused: %s (%d)", player, reason, value));
    return code;
}

// Falls back to 0 when there is no battle or no native logic, so the limit on how far ahead an aim
// may lie then counts from tick 0.
int32_t currentBattleTick(const LogicGameBattle* battle)
{
    Zenthar::NativeLogic* native = battle != nullptr ? battle->getNativeLogic() : nullptr;
    return native != nullptr ? native->getCurrentTick() : 0;
}

// The account put in here is what onBattleEventReceived later looks up through getId, so every
// outgoing event has to start from this helper or set the account itself.
LogicBattleEvent ownBattleEvent(const kv::ClientSession& session, int32_t type)
{
    LogicLong account;
    account.setInt64(session.getAccountId());
    LogicBattleEvent event(account);
    event.setType(type);
    return event;
}

} // namespace

namespace kv {

// Only a mode above 1 uses the seed from the settings and leaves the client state alone. Mode 2
// with seed 99 gives the battle 99; mode 1 with the same seed gives it 0 and switches to
// STATE_BATTLE. The new battle is registered through setBattle before it is returned, so the
// result is the same object the logic holds.
LogicGameBattle* ClientLogic::createBattle(const BattleSettings& settings)
{
    int32_t seed = 0;
    if (settings.mode > 1) {
        seed = settings.seed;
    } else {
        // The session's ticks now go to the battle.
        m_clientState = STATE_BATTLE;
    }
    m_session->setState(kSessionRunning);
    // The battle's native logic drives the match of this set-up; the match
    // asks this logic's home for cards, challenge tiers and bot names.
    KorvaneNativeLogic::setCurrentMatch(settings.match);
    ClientBattleHome::instance().setLogic(this);
    // A set-up may come without a match. The null is still passed to setCurrentMatch above, and
    // just the link to the home is skipped.
    if (settings.match != nullptr) {
        settings.match->setHome(&ClientBattleHome::instance());
    }
    auto* battle = new LogicGameBattle(settings.playerCount, true);
    battle->setSeed(seed);
    setBattle(battle);
    return battle;
}

// Gives null both when there is no battle and when m_battle is some other kind of logic, so
// callers need one null check. The type is compared before the cast is tried.
LogicGameBattle* ClientLogic::getGameBattle() const
{
    if (m_battle == nullptr || m_battle->getLogicType() != LogicRealtimeListener::LOGIC_TYPE_BATTLE) {
        return nullptr;
    }
    return dynamic_cast<LogicGameBattle*>(m_battle);
}

// The command lives on the stack for this call only, and the result is whatever submitCommand
// returns.
int32_t ClientLogic::sendDoSpellCommand(int32_t spell, int32_t px, int32_t py, int32_t ex, int32_t ey)
{
    LogicDoSpellCommand command;
    command.setSpell(spell, kDeckLevel, px, py, ex, ey);
    return submitCommand(command);
}

// The emoji goes in parameter 0, the slot applyBattleEvent reads; the range 0 to MAX_EMOJI is
// checked on that receiving side.
void ClientLogic::sendEmojiBattleEvent(int32_t emoji)
{
    LogicBattleEvent event = ownBattleEvent(*m_session, EVENT_TYPE_EMOJI);
    event.setParam(0, emoji);
    m_appFlow->sendBattleEvent(event, true);
}

// The order of the values is fixed by applyBattleEvent: tick, card, then the four aim numbers. A
// tick of 0 asks the receiver to remove the preview instead of showing one.
void ClientLogic::sendAimBattleEvent(const int32_t values[6])
{
    // The own account goes with the aim too: a receiver finds the sender by it.
    LogicBattleEvent event = ownBattleEvent(*m_session, EVENT_TYPE_AIM);
    for (int32_t i = 0; i < kAimValues; ++i) {
        event.setParam(i, values[i]);
    }
    m_appFlow->sendBattleEvent(event, false);
}

// Turns the sender's account into a player index of the running battle and leaves the checks to
// applyBattleEvent, where an index of -1 is ignored without a warning.
int32_t ClientLogic::onBattleEventReceived(const LogicBattleEvent& event)
{
    const LogicGameBattle* battle = getGameBattle();
    if (battle == nullptr) {
        return EVENT_IGNORED;
    }
    return applyBattleEvent(battle->findPlayer(event.getId()), event);
}

// Each value is checked before the battle view is called, so a refused event changes nothing on
// screen. EVENT_IGNORED means there was nothing to act on, while the other failure codes come with
// a logged reason.
int32_t ClientLogic::applyBattleEvent(int32_t player, const LogicBattleEvent& event)
{
    if (player == -1) {
        return EVENT_IGNORED;
    }
    const LogicGameBattle* battle = getGameBattle();
    // Without a battle the bound is the largest player count a battle can have, so a caller that
    // passes an index directly still gets a range check.
    const int32_t players = battle != nullptr ? battle->getPlayerCount() : LogicGameBattle::MAX_PLAYERS;
    if (player < 0 || player >= players) {
        return refuseBattleEvent(EVENT_BAD_PLAYER, "no such player", player, player);
    }
    const int32_t count = event.getParams().size();
    switch (event.getType()) {
    case EVENT_TYPE_AIM: {
        const int32_t tick = event.getParam(0);
        const int32_t unit = event.getParam(1);
        // Removing a preview needs tick 0 and the card; showing one all six.
        if (count < 2 || (tick != 0 && count < kAimValues)) {
            return refuseBattleEvent(EVENT_MISSING_VALUES, "aim values missing", player, count);
        }
        if (LogicStaticTables::getUnit(unit) == nullptr) {
            return refuseBattleEvent(EVENT_BAD_CARD, "no such card", player, unit);
        }
        // The subtraction is done in 64 bits because a large tick minus a negative one could
        // overflow 32. Ticks already past are accepted: with the battle at tick 100, an aim for
        // tick 30 passes, and only those too far ahead are refused.
        if (tick < 0 || int64_t{tick} - currentBattleTick(battle) > MAX_AIM_TICKS_AHEAD) {
            return refuseBattleEvent(EVENT_BAD_TICK, "tick out of range", player, tick);
        }
        if (tick == 0) {
            m_battleView->removeLaunchPreview(player, unit);
            return EVENT_APPLIED;
        }
        const int32_t aim[4] = {event.getParam(2), event.getParam(3), event.getParam(4), event.getParam(5)};
        m_battleView->updateLaunchPreview(player, unit, 0, tick, aim, 0);
        return EVENT_APPLIED;
    }
    case EVENT_TYPE_EMOJI: {
        if (count < 1) {
            return refuseBattleEvent(EVENT_MISSING_VALUES, "emoji missing", player, count);
        }
        const int32_t emoji = event.getParam(0);
        if (emoji < 0 || emoji > MAX_EMOJI) {
            return refuseBattleEvent(EVENT_BAD_EMOJI, "no such emoji", player, emoji);
        }
        m_battleView->showBattleEmoji(player, emoji);
        return EVENT_APPLIED;
    }
    default:
        return EVENT_IGNORED;
    }
}

} // namespace kv
