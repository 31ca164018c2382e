#pragma once

#include <memory>

namespace f {
class Texture;
}

namespace kv {

class ParticleManager;

// The reward tokens' particle manager while the hub shows (a battle brings
// its own): tokens fly from a gain's source to the bar's icons in a flight
// space over the screen (20 units tall, y up, centred) and are drawn as
// their 3-D models in their materials over the UI drawn so far.
class HubFlights {
public:
    static constexpr float SpaceHeight = 20.0f;

    HubFlights();
    ~HubFlights();
    HubFlights(const HubFlights&) = delete;
    HubFlights& operator=(const HubFlights&) = delete;

    // The flights use this manager from now on, unless a battle's runs.
    void start();
    // Tokens still flying land at once.
    void stop();
    bool active() const;
    void update(float dt);
    void draw();

    // UI units to the flight space and back.
    static void toFlightSpace(const float ui[3], float out[3]);
    static void toUi(const float flight[3], float out[3]);

private:
    std::unique_ptr<ParticleManager> m_manager;
    // Gems' and the other tokens' materials, held while started.
    f::Texture* m_gemMaterial = nullptr;
    f::Texture* m_coinMaterial = nullptr;
};

// The hub's flights while one is started (null otherwise).
HubFlights* activeHubFlights();

}  // namespace kv
