/*
 * Counts end turns and, when a client's home logic stops, runs a whole battle inside that
 * message's handler. The client first gets the starting state, then checksums of a battle the
 * server computes from the same seed. The counters are atomic because connections on different
 * threads share one host.
 */
#include "server/PeerBattleHost.h"

#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/HomeLogicStoppedMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "server/BattleScript.h"
#include "server/PeerConnection.h"
#include "server/PeerFrame.h"
#include "server/PeerMessages.h"
#include "server/GamePeer.h"

PeerBattleHost::PeerBattleHost(GamePeer& peer, const Options& options) : m_peer(peer), m_options(options)
{
    // Both handlers capture this, so the host must outlive the peer's dispatching.
    m_peer.onType(EndClientTurnMessage::MESSAGE_TYPE, [this](PeerConnection&, const PeerFrame&) { ++m_turns; });
    m_peer.onType(HomeLogicStoppedMessage::MESSAGE_TYPE,
                  [this](PeerConnection& connection, const PeerFrame&) { onHomeLogicStopped(connection); });
}

void PeerBattleHost::onHomeLogicStopped(PeerConnection& connection)
{
    ++m_battlesStarted;
    // With the default seed 7, connection 2 plays seed 9.
    const int32_t seed = m_options.seed + connection.getIndex();
    const std::vector<uint8_t> record = PeerMatch::setUpRecord(seed);
    if (!connection.sendFrame(SectorStateMessage::MESSAGE_TYPE, 0, BattleScript::sectorStatePayload(record, false)))
        return;
    const bool finished = runBattle(seed, m_options.ticks, m_options.computerPlays, [&](int32_t turn, int32_t checksum) {
        // Counted per heartbeat: 600 ticks make 40 heartbeats, while 610 would still count 600.
        m_ticks += HEARTBEAT_INTERVAL;
        SectorHeartbeatMessage heartbeat;
        heartbeat.setTurn(turn);
        heartbeat.setChecksum(checksum);
        return PeerMessages::send(connection, heartbeat) && !connection.isClosed();
    });
    if (finished)
        ++m_battlesFinished;
}
