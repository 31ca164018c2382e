#include "protocol/session/GameMode.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/commands/LogicCommandManager.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"
#include "protocol/session/SessionServices.h"

namespace Zenthar {

GameMode::GameMode()
    : m_tick(0)
    , m_maxTick(0)
    , m_heartbeatTime(0)
    , m_targetTick(0)
    , m_ticksAhead(0)
    , m_stepFlag(0)
    , m_sectorStateRequested(false)
    , m_fullUpdateWait(false)
    , m_listener(nullptr)
    , m_commandManager(std::make_unique<LogicCommandManager>(this))
    , m_revertTick(0)
{
    m_clientCheckpointTicks.reserve(CLIENT_CHECKPOINT_CAPACITY);
    m_clientCheckpointChecksums.reserve(CLIENT_CHECKPOINT_CAPACITY);
}

GameMode::~GameMode()
{
    // The manager's queued commands may point back at the listener through
    // their executions: release the manager first.
    m_commandManager.reset();
    if (m_ownedListener)
        m_ownedListener->destruct();
}

void GameMode::setRealtimeListener(std::unique_ptr<LogicRealtimeListener> listener)
{
    if (m_ownedListener)
        m_ownedListener->destruct();
    m_ownedListener = std::move(listener);
    m_listener = m_ownedListener.get();
}

int32_t GameMode::getChecksum() const
{
    return m_listener ? m_listener->getChecksum() : LogicRealtimeListener::DEFAULT_CHECKSUM;
}

int32_t GameMode::getLogicType() const
{
    return m_listener ? m_listener->getLogicType() : 0;
}

void GameMode::resetClock()
{
    m_tick = 0;
    m_targetTick = 0;
    m_heartbeatTime = nowMilliseconds();
}

void GameMode::clearBattleState()
{
    m_maxTick = 0;
    m_ticksAhead = 0;
    m_sectorStateRequested = false;
    m_fullUpdateWait = false;
    m_serverCheckpoints.clear();
    m_clientCheckpointTicks.clear();
    m_clientCheckpointChecksums.clear();
    m_revertTick = 0;
    m_confirmedTick = 0;
    m_revertState.reset();
}

void GameMode::pushStepFlag(uint8_t value)
{
    m_stepFlagStack.push_back(m_stepFlag);
    m_stepFlag = value;
}

void GameMode::popStepFlag()
{
    if (m_stepFlagStack.empty())
        return;
    m_stepFlag = m_stepFlagStack.back();
    m_stepFlagStack.pop_back();
}

void GameMode::stepTick()
{
    pushStepFlag(1);
    m_commandManager->executeCommands();
    if (m_listener)
        m_listener->tick();
    ++m_tick;
    ++m_targetTick;
    popStepFlag();
}

float GameMode::scaleFrameTime(float dt) const
{
    if (m_ticksAhead == 0)
        return dt;
    const int32_t speed = std::clamp(1000 - 11 * m_ticksAhead, 750, 2500);
    float scaled = static_cast<float>(speed) * dt / 1000.0f;
    if (m_ticksAhead < 0)
        scaled = std::min(scaled, static_cast<float>(-m_ticksAhead * BATTLE_TICK_MILLIS) / 1000.0f);
    return scaled;
}

int32_t GameMode::countBattleTicks(float accumulator) const
{
    // A frame time from a stalled or hostile clock may be anything: convert
    // only what fits (NaN and below one tick give none).
    const float ticks = accumulator * 1000.0f * 0.0625f;
    if (!(ticks >= 1.0f))
        return 0;
    int32_t n = ticks < 2147483520.0f ? static_cast<int32_t>(ticks) : INT32_MAX;
    if (m_maxTick == 0)
        return 0;
    if (static_cast<int64_t>(m_tick) + n >= static_cast<int64_t>(m_maxTick) + OUT_OF_SYNC_TOLERANCE)
        n = std::max(0, m_maxTick + OUT_OF_SYNC_TOLERANCE - m_tick);
    return n;
}

int32_t GameMode::stepBattle(float accumulator)
{
    m_stepFlag = 1;
    const int32_t n = countBattleTicks(accumulator);
    if (m_tick > m_maxTick + OUT_OF_SYNC_TOLERANCE) {
        logText(SessionLogLevel::Print, String("OUT-OF-SYNC"));
        setOutOfSync(true);
    }
    for (int32_t i = 0; i < n; ++i)
        stepBattleTick();
    m_stepFlag = 0;
    return n;
}

void GameMode::stepBattleTick()
{
    if (m_fullUpdateWait)
        return;
    if (m_tick == m_maxTick) {
        logText(SessionLogLevel::Print, String::format("Save revert tick %d / %d\n", m_tick, m_maxTick));
        m_revertTick = m_tick;
        ByteStream written(64);
        writeState(written, false);
        m_revertState = std::make_unique<ByteStream>(written.getByteArray(), written.getLength());
    }
    stepTick();
    if (m_tick % CHECKPOINT_INTERVAL != 0 || m_tick > m_maxTick)
        return;
    auto found = std::find_if(m_serverCheckpoints.begin(), m_serverCheckpoints.end(),
                              [&](const ServerCheckpoint& checkpoint) { return checkpoint.tick == m_tick; });
    const int32_t checksum = getChecksum();
    m_clientCheckpointTicks.push_back(m_tick);
    m_clientCheckpointChecksums.push_back(checksum);
    if (found == m_serverCheckpoints.end())
        return;
    const bool mismatch = found->checksum != checksum;
    m_serverCheckpoints.erase(found);
    if (mismatch)
        setOutOfSync(true);
    else
        m_confirmedTick = std::max(m_confirmedTick, m_tick);
}

void GameMode::setOutOfSync(bool on)
{
    if (!on) {
        m_sectorStateRequested = false;
        return;
    }
    if (m_fullUpdateWait)
        return;
    m_sectorStateRequested = true;
    m_fullUpdateWait = true;
    m_serverCheckpoints.clear();
}

void GameMode::requireFullState()
{
    m_fullUpdateWait = false;
    setOutOfSync(true);
}

void GameMode::onHeartbeatTiming(int32_t serverTick, bool full)
{
    const int64_t now = nowMilliseconds();
    const int64_t interval = full ? 0 : now - m_heartbeatTime;
    m_heartbeatTime = now;
    m_maxTick = serverTick + MAX_TICK_LEAD;
    const int32_t spread = interval >= 120 && interval <= 480 ? 1 : 5;
    m_targetTick = std::clamp(m_targetTick, serverTick - spread, serverTick + spread);
    m_ticksAhead = m_tick - m_targetTick - 1;
}

void GameMode::recordHeartbeat(int32_t serverTick, int32_t checksum, std::vector<uint8_t> stateBytes)
{
    m_serverCheckpoints.push_back({serverTick, checksum, std::move(stateBytes)});
    auto found = std::find(m_clientCheckpointTicks.begin(), m_clientCheckpointTicks.end(), serverTick);
    if (found != m_clientCheckpointTicks.end()) {
        const auto index = found - m_clientCheckpointTicks.begin();
        if (m_clientCheckpointChecksums[static_cast<size_t>(index)] == checksum) {
            m_confirmedTick = std::max(m_confirmedTick, serverTick);
            m_clientCheckpointTicks.erase(m_clientCheckpointTicks.begin(), found + 1);
            m_clientCheckpointChecksums.erase(m_clientCheckpointChecksums.begin(),
                                              m_clientCheckpointChecksums.begin() + index + 1);
        } else {
            setOutOfSync(true);
        }
    }
    if (static_cast<int32_t>(m_serverCheckpoints.size()) > MAX_SERVER_CHECKPOINTS)
        m_serverCheckpoints.erase(m_serverCheckpoints.begin());
}

bool GameMode::revertFor(int32_t dueTick, int32_t serverTick)
{
    if (!m_revertState) {
        logText(SessionLogLevel::Warning,
                String("Client has gone over maxTick but unable to find a state for reverting"));
        return false;
    }
    if (m_revertTick < dueTick - REVERT_WINDOW || m_revertTick > dueTick) {
        logText(SessionLogLevel::Warning,
                String::format("Client has gone over maxTick but restore point tick is not in valid range "
                               "(Restore point tick %d Server tick %d)",
                               m_revertTick, serverTick));
        return false;
    }
    m_revertState->resetOffset();
    if (!readState(*m_revertState, false))
        return false;
    // The ticks after the revert point run again and take their checkpoints anew.
    while (!m_clientCheckpointTicks.empty() && m_clientCheckpointTicks.back() > m_tick) {
        m_clientCheckpointTicks.pop_back();
        m_clientCheckpointChecksums.pop_back();
    }
    return true;
}

void GameMode::writeStateHead(ChecksumEncoder& encoder)
{
    encoder.writeVInt(m_tick);
    encoder.writeVInt(encoder.getCheckSum());
    encoder.writeVInt(STATE_MARKER_START);
    encoder.writeVInt(m_tick);
}

void GameMode::writeState(ChecksumEncoder& encoder, bool withCommands)
{
    writeStateHead(encoder);
    if (m_listener)
        m_listener->writeState(encoder, nullptr);
    encoder.writeVInt(STATE_MARKER_END);
    encoder.writeVInt(encoder.getCheckSum());
    if (withCommands)
        m_commandManager->encodeCommands(encoder);
}

bool GameMode::readState(ByteStream& stream, bool full)
{
    const int32_t recordTick = stream.readVInt();
    stream.readVInt();
    const int32_t marker = stream.readVInt();
    const int32_t tick = stream.readVInt();
    if (stream.hasReadError() || marker != STATE_MARKER_START || tick < 0) {
        logText(SessionLogLevel::Error, String("State record refused: bad head"));
        return false;
    }
    m_tick = tick;
    if (full) {
        m_maxTick = tick + MAX_TICK_LEAD;
        m_targetTick = tick;
        m_ticksAhead = 0;
        m_heartbeatTime = nowMilliseconds();
    }
    if (m_listener)
        m_listener->readState(stream, full);
    const int32_t endMarker = stream.readVInt();
    const int32_t checksum = stream.readVInt();
    if (stream.hasReadError() || endMarker != STATE_MARKER_END) {
        logText(SessionLogLevel::Error, String("State record refused: bad body"));
        return false;
    }
    if (!full)
        return true;
    // What the state restored to must give the record's own checksum.
    if (m_listener) {
        ChecksumEncoder check;
        writeStateHead(check);
        if (m_listener->writeState(check, nullptr) != 0) {
            check.writeVInt(STATE_MARKER_END);
            if (check.getCheckSum() != checksum) {
                logText(SessionLogLevel::Error, String::format("State record refused: checksum %d, restored %d",
                                                               checksum, check.getCheckSum()));
                return false;
            }
        }
    }
    if (!m_commandManager->decodeCommands(stream)) {
        logText(SessionLogLevel::Error, String("State record refused: bad commands"));
        return false;
    }
    m_clientCheckpointTicks.clear();
    m_clientCheckpointChecksums.clear();
    m_serverCheckpoints.clear();
    m_revertState.reset();
    m_revertTick = 0;
    m_confirmedTick = recordTick;
    m_fullUpdateWait = false;
    onHeartbeatTiming(recordTick, true);
    setOutOfSync(false);
    return true;
}

} // namespace Zenthar
