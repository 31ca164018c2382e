#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class TestPeer;

// One generated clan of the peer's world.
struct PeerClan {
    int32_t idLow = 0;
    std::string name;
    int32_t badge = 0;
    int32_t score = 0;
    std::vector<std::string> members;
};

// The peer's answers to the client services: clan search and data, chat
// echoed into the clan stream, the global player ranking, and purchase
// validation. Its world (clans with members, ranked players) comes from a
// seed, so a test knows what to expect. Handlers run on the peer's reader
// threads; the world is read-only after construction.
class PeerServices {
public:
    static constexpr int32_t CLAN_COUNT = 100;
    static constexpr int32_t RANKED_PLAYERS = 200;
    static constexpr int32_t MAX_SEARCH_RESULTS = 64;
    static constexpr int32_t RANKING_TIMER_SECONDS = 3600;

    PeerServices(TestPeer& peer, uint32_t seed);

    const std::vector<PeerClan>& clans() const { return m_clans; }
    // Store products the validation accepts.
    void addKnownProduct(const std::string& productId);
    // Transactions processed so far (a replay of one is refused).
    std::vector<std::string> processedTransactions();

private:
    void install(TestPeer& peer);

    std::vector<PeerClan> m_clans;
    std::mutex m_mutex;
    std::set<std::string> m_products;
    std::set<std::string> m_processed;
};
