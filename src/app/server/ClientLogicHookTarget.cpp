/*
 * Carries the session's calls into the client logic and answers with plain numbers. Ticks and
 * checksums go to the current home or battle; without one, a tick does nothing and a checksum is
 * 0. State and commands arrive as raw bytes, which are decoded first and then act on the battle or
 * the home. Two counters record how raw messages fared, while the battle tick hook is shared by
 * all instances.
 */
#include "app/server/ClientLogicHookTarget.h"
#include "app/platform/AppClientSeams.h"

#include "battle/match/Match.h"
#include "logic/battle/KorvaneNativeLogic.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/client/ClientBattleView.h"
#include "logic/client/ClientLogic.h"
#include "logic/commands/battle/LogicDoEventCommand.h"
#include "logic/commands/battle/LogicDoSpellCommand.h"
#include "codec/ByteStream.h"
#include "logic/home/LogicGameHome.h"
#include "protocol/client/ServerMessageReceiver.h"
#include "protocol/transport/RawMessage.h"
#include "screens/ToastQueue.h"
#include "visual/world/BattleWorld.h"

#include <memory>

namespace kv {

namespace {

constexpr int32_t kLastBattleCommandType = 199;
constexpr int32_t kNotHandled = 1;

// The match a battle logic drives, null without one.
Match* hookTargetMatchOf(LogicGameBattle& battle)
{
    // The cast also gives null when the battle has no native logic or runs on another kind, so
    // callers test the match before they use it.
    auto* native = dynamic_cast<KorvaneNativeLogic*>(battle.getNativeLogic());
    return native != nullptr ? native->getHolder().match : nullptr;
}

// Builds an empty command for the caller to decode. Types from 1 to 199 other than these two come
// back null, which executeCommand turns into kNotHandled.
std::unique_ptr<LogicCommand> hookTargetBattleCommand(int32_t type)
{
    switch (type) {
        case LogicDoSpellCommand::TYPE:
            return std::make_unique<LogicDoSpellCommand>();
        case LogicDoEventCommand::TYPE:
            return std::make_unique<LogicDoEventCommand>();
        default:
            return nullptr;
    }
}

// Calls destruct() on every way out of the scope. Declare it after the unique_ptr that owns the
// command: locals are destroyed in reverse order, so destruct() runs while the object still exists
// and the delete follows.
struct HookCommandDestruct {
    LogicCommand& command;
    ~HookCommandDestruct() { command.destruct(); }
};

}  // namespace

int32_t ClientLogicHookTarget::clientState() { return m_logic.getClientState(); }

void ClientLogicHookTarget::setClientState(int32_t state) { m_logic.setClientState(state); }

void ClientLogicHookTarget::tickHome()
{
    if (LogicGameHome* home = m_logic.getHome()) {
        home->tick();
    }
}

namespace {
void (*g_battleTickHook)() = nullptr;
}  // namespace

void ClientLogicHookTarget::setBattleTickHook(void (*hook)()) { g_battleTickHook = hook; }

void ClientLogicHookTarget::tickBattle()
{
    if (LogicGameBattle* battle = m_logic.getGameBattle()) {
        // Between two ticks, where a frame's input falls: the session's tick
        // and the battle's checksum still agree.
        if (g_battleTickHook != nullptr) {
            g_battleTickHook();
        }
        battle->tick();
    }
}

int32_t ClientLogicHookTarget::homeChecksum()
{
    LogicGameHome* home = m_logic.getHome();
    return home != nullptr ? home->getChecksum() : 0;
}

int32_t ClientLogicHookTarget::battleChecksum()
{
    LogicGameBattle* battle = m_logic.getGameBattle();
    return battle != nullptr ? battle->getChecksum() : 0;
}

void ClientLogicHookTarget::onRawMessage(std::unique_ptr<RawMessage> raw)
{
    if (ServerMessageReceiver::receive(m_logic, std::move(raw))) {
        ++m_dispatched;
    } else {
        ++m_dropped;
    }
}

int32_t ClientLogicHookTarget::decodeState(const uint8_t* bytes, int32_t count, int32_t flags)
{
    if (bytes == nullptr || count <= 0) {
        return -1;
    }
    // The resume hook is called only outside a battle, and an unset hook counts as a refusal. This
    // must come before the battle is fetched below, because a resumed battle exists only once the
    // hook has started it.
    if (m_logic.getClientState() != ClientLogic::STATE_BATTLE && (!m_resume || !m_resume())) {
        return -1;
    }
    LogicGameBattle* battle = m_logic.getGameBattle();
    if (battle == nullptr) {
        return -1;
    }
    const Match* match = hookTargetMatchOf(*battle);
    // Returning the full count reports all bytes as consumed although none were read, so the
    // caller doesn't get the -1 of a refusal.
    if (match != nullptr && match->state > Match::ENDED_LOCALLY) {
        // The battle is over here: nothing to bring up to date.
        return count;
    }
    ByteStream stream(bytes, count);
    // Only bit 0 of flags counts here: 1 and 3 pass true, 0 and 2 pass false.
    battle->readState(stream, (flags & 1) != 0);
    if (stream.hasReadError()) {
        return -1;
    }
    // The server's built-in opponents came with the state: they think here
    // as they do there, or our battle leaves theirs at their first card.
    if (Match* restored = hookTargetMatchOf(*battle)) {
        // The flag is only ever raised here: one non-null entry sets it, and a list of nulls
        // leaves it as it was.
        for (const AiPlayer* ai : restored->aiPlayers) {
            restored->aiPlaysAll = restored->aiPlaysAll || ai != nullptr;
        }
    }
    // The bytes actually read, which can be fewer than count.
    return stream.getOffset();
}

int32_t ClientLogicHookTarget::executeCommand(int32_t type, const uint8_t* payload, int32_t length,
                                              int32_t issueTick, int32_t flags)
{
    // Type 199 is still a battle command; 200 and above go to the home, without the issue tick.
    if (type > kLastBattleCommandType) {
        return executeHomeCommand(type, payload, length, flags);
    }
    if (type < 1 || type > kLastBattleCommandType || payload == nullptr || length <= 0) {
        return kNotHandled;
    }
    std::unique_ptr<LogicCommand> command = hookTargetBattleCommand(type);
    if (command == nullptr) {
        return kNotHandled;
    }
    const HookCommandDestruct release{*command};
    ByteStream stream(payload, length);
    if (!command->decodeChecked(stream)) {
        return kNotHandled;
    }
    LogicGameBattle* battle = m_logic.getGameBattle();
    // An applied command answers with execute()'s own result. One ahead of its tick is only
    // decoded, and the 0 at the end means handled even when no preview was shown.
    if (LogicCommand::isApplying(flags)) {
        return command->execute(battle, flags);
    }
    // Ahead of its tick a card play is a decided launch: it shows where the
    // battle will put it, beside whatever else that player is still aiming.
    if (battle != nullptr && type == LogicDoSpellCommand::TYPE) {
        const int32_t player = battle->findPlayer(command->getExecutorAccountId());
        const Match* match = hookTargetMatchOf(*battle);
        // The player number indexes match->players, so both of its bounds are checked first; an
        // account not in this battle shows nothing.
        if (player >= 0 && match != nullptr && player < Match::MAX_PLAYERS) {
            const int32_t* values = static_cast<LogicDoSpellCommand&>(*command).getValues();
            const int32_t slot = match->players[player].deck.findVisibleHandSlot(values[0]);
            announceCardCommand(issueTick, type, player, values[0], slot, values[2], values[3], values[4], values[5]);
        }
    }
    return 0;
}

void ClientLogicHookTarget::connectionLost() { m_logic.handleConnectionLost(); }

void ClientLogicHookTarget::showToast(const char* text, int32_t style)
{
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    constexpr uint32_t kRed = 0xFF0000FFu;
    appClientPlatform().showTextToast(text != nullptr ? text : "", style, style == 1 ? kRed : kWhite, 0,
                                      style == 1 ? 5.0f : 2.0f);
}

int32_t ClientLogicHookTarget::executeHomeCommand(int32_t type, const uint8_t* payload, int32_t length, int32_t flags)
{
    // What the session's table lacks and the game's has: the player's home
    // commands and the server's reward commands, run on the home.
    LogicGameHome* home = m_logic.getHome();
    if (home == nullptr || payload == nullptr || length <= 0) {
        return kNotHandled;
    }
    // The unique_ptr takes over the raw pointer from the decoder, so each return below frees the
    // command.
    std::unique_ptr<LogicCommand> command(ClientLogic::decodeCommand(type, payload, length));
    if (command == nullptr) {
        return kNotHandled;
    }
    const HookCommandDestruct release{*command};
    return command->execute(home, flags);
}

}  // namespace kv
